#ifndef WORDS_BOOLEAN_CONGRUENCE_H
#define WORDS_BOOLEAN_CONGRUENCE_H

// Equalities of words that follow from others by congruence alone: equality is an equivalence,
// and a concatenation of equal words is equal. The Boolean core uses it to see, before any word
// method runs, that an assignment wants an equation false which its true equations already make
// true (x = y, y = z against x != z), and to learn the theorem that says so in one clause
// instead of refuting the disequality's reduction letter by letter.

#include <cstddef>
#include <optional>
#include <vector>

#include "smtlib/query.h"

namespace Words {
namespace Boolean {

// Indices of a few of the equations whose congruence closure holds goal, no one of them
// superfluous; none when the closure of all of them does not. Constants are numbered below
// strings.
std::optional<std::vector<std::size_t>> congruentBy(const std::vector<Smtlib::Equation>& equations,
                                                    const Smtlib::Equation& goal,
                                                    std::size_t strings);

} // namespace Boolean
} // namespace Words

#endif
