#ifndef WORDS_BOOLEAN_CONGRUENCE_H
#define WORDS_BOOLEAN_CONGRUENCE_H

// Equalities of words that follow from others by congruence alone: equality is an equivalence,
// and a concatenation of equal words is equal. The Boolean core uses it to see, before any word
// method runs, that an assignment wants an equation false which its true equations already make
// true (x = y, y = z against x != z), and to learn the theorem that says so in one clause
// instead of refuting the disequality's reduction letter by letter.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "smtlib/query.h"

namespace Words {
namespace Boolean {

// The congruence closure of a list of equations, closed once; goals are then asked of it, and
// for each goal it holds, a few of the equations that give it, no one of them superfluous.
// Constants are numbered below strings.
class Congruence {
  public:
    Congruence(std::vector<Smtlib::Equation> equations, std::size_t strings);
    ~Congruence();
    // None when the closure does not hold goal.
    std::optional<std::vector<std::size_t>> explain(const Smtlib::Equation& goal);

  private:
    class Closure;
    std::vector<Smtlib::Equation> equations;
    std::size_t strings;
    std::unique_ptr<Closure> all;
};

} // namespace Boolean
} // namespace Words

#endif
