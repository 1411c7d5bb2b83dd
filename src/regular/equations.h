#ifndef WORDS_REGULAR_EQUATIONS_H
#define WORDS_REGULAR_EQUATIONS_H

// Queries with regular memberships and word equations together. Exact eliminations come first:
// ground memberships are evaluated, a membership in a one-word language becomes an equation,
// and a variable an equation defines (x = t, x not in t) is substituted away, its value rebuilt
// from t. What remains splits into parts without shared constants: a part without equations
// goes to the automata (decide.h), one without memberships to the word road; a part with both
// is solved on the word road as a relaxation (the equations, the lengths, and the length sets of
// the memberships), whose "no solution" is exact and whose model counts only once it satisfies
// the memberships.

#include <functional>

#include "regular/decide.h"
#include "smtlib/query.h"

namespace Words {
namespace Regular {

// Solves a query without memberships: the word methods.
using WordRoad = std::function<Smtlib::Answer(const Smtlib::Query&)>;

struct EliminationLimits {
    // Past these a variable stays rather than be substituted: letters cost the automata little,
    // each variable of a membership a split over states.
    std::size_t subjectItems = 1 << 16; // per membership
    std::size_t subjectVariables = 32;  // per membership
    std::size_t sideItems = 1 << 16;    // per equation side
    std::size_t lengthCases = 16;       // disjuncts of the relaxation's length sets, in all
    std::size_t singleWordStates = 512; // automaton states to recognise a one-word language
};

// Sat with a model checked against the query, Unsat, or Unknown with the reason. exact, when
// given, solves a part with equations and memberships with its memberships (a word method that
// takes them); it is tried first, and the relaxation only when it leaves the part open.
Smtlib::Answer decideWithEquations(const Smtlib::Query& query, const WordRoad& words,
                                   const Limits& limits = Limits(),
                                   const EliminationLimits& caps = EliminationLimits(),
                                   const WordRoad& exact = WordRoad());

} // namespace Regular
} // namespace Words

#endif
