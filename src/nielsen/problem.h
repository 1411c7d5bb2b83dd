#ifndef WORDS_NIELSEN_PROBLEM_H
#define WORDS_NIELSEN_PROBLEM_H

// The Nielsen method's own compact view of a problem: letters and variables are small integers,
// equations are vectors of them, length constraints are integer rows. Nothing here knows how the
// word model names its symbols; the adapter translates.

#include <cstdint>
#include <vector>

#include "automata/dfa.h"
#include "lia/set.h"

namespace Words {
namespace Nielsen {

// A letter is its index (>= 0); variable v is ~v (< 0).
using Symbol = int32_t;

inline bool isVariable(Symbol s) {
    return s < 0;
}
inline Symbol variableSymbol(uint32_t v) {
    return ~static_cast<Symbol>(v);
}
inline uint32_t variableOf(Symbol s) {
    return static_cast<uint32_t>(~s);
}

using Side = std::vector<Symbol>;

struct Equation {
    Side lhs;
    Side rhs;
    bool operator==(const Equation& other) const { return lhs == other.lhs && rhs == other.rhs; }
};

// The length conditions are rows over all the variables, each as long as there are variables:
// beyond this many the rows alone would take memory quadratic in the problem, so the method
// gives up on such a problem at once (and its translation keeps no constraint rows).
constexpr uint32_t mostVariables = 2000;

// subject ∈ L(automaton): the word of the subject leads the automaton from its start into an
// accepting state.
struct Membership {
    Side subject;
    uint32_t automaton = 0; // into Problem::automata
};

struct Problem {
    uint32_t letters = 0;   // letters 0 .. letters-1 may appear in values
    uint32_t variables = 0; // variables 0 .. variables-1
    std::vector<Equation> equations;
    std::vector<Lia::Row> constraints; // over the variables' lengths
    // Complete automata whose letters are the problem's letters (minterm m is letter m).
    std::vector<Automata::Dfa> automata;
    std::vector<Membership> memberships;
};

// One word per variable, each a sequence of letters.
using Assignment = std::vector<std::vector<Symbol>>;

// Whether the assignment solves every equation, constraint and membership of the problem, exactly.
bool solves(const Problem& problem, const Assignment& assignment);

} // namespace Nielsen
} // namespace Words

#endif
