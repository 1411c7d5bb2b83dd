#ifndef WORDS_REGULAR_DECIDE_H
#define WORDS_REGULAR_DECIDE_H

// Queries of regular memberships and linear length constraints, without word equations, decided
// exactly by automata: a membership of a concatenation is split over the states its automaton
// passes between the parts, each variable then carries the product of its pieces, and the exact
// length sets of those products meet the linear constraints in the integer arithmetic. A model
// is built from a point of the lengths, one word of the chosen length per variable.

#include <cstddef>
#include <cstdint>

#include "automata/lengths.h"
#include "lia/set.h"
#include "smtlib/query.h"

namespace Words {
namespace Regular {

struct Limits {
    std::size_t states = 20000;         // per automaton of a regex
    std::size_t productStates = 100000; // per product of one variable's pieces
    std::size_t splits = 200000;        // choices of states over all splits
    std::size_t lengthSteps = 200000;   // to find the period of a length set
    std::uint64_t modelCharacters = 1 << 24;
};

// Sat with a model, Unsat, or Unknown with the reason (a budget passed, a number too large).
// The query must have no equations.
Smtlib::Answer decide(const Smtlib::Query& query, const Limits& limits = Limits());

// The points of dims dimensions whose coordinate dim lies in the length set, exactly (a
// progression's multiplier is a hidden dimension).
Lia::Set lengthSetOf(Lia::Library& library, const Automata::LengthSet& set, std::size_t dim,
                     std::size_t dims);

} // namespace Regular
} // namespace Words

#endif
