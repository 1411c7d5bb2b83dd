#ifndef WORDS_BOOLEAN_CORE_H
#define WORDS_BOOLEAN_CORE_H

// The Boolean core: assertions with Boolean structure (or, not, =>, xor, ite, Bool constants,
// string disequality, ...) decided by a SAT solver over their skeleton, each assignment's
// conjunction of atoms (equations, comparisons, memberships) handed to the word methods as a
// query.
//
//   skeleton := Tseitin(lifted assertions) + disequality reductions
//   loop: the SAT solver finds an assignment, or the answer is unsat (unknown once any
//         assignment was left undecided); the assignment's demands split into parts without
//         shared constants, each a query; a part without solution adds the clause "not all of
//         its literals" (a theorem: those literals have no model); a part left undecided blocks
//         its literals (any assignment with them asks its query again) and makes a final
//         refutation unknown; when every part has a model, their union is checked against
//         every assertion before it is answered. Before the parts, an equation the assignment
//         wants false while its true equations make it hold by congruence adds the clause that
//         says so, and the loop goes on.
//
// Why an unsat is right: the clauses are definitions and theorems (skeleton.h, disequality.cpp,
// lifting.h), and every learnt clause is a theorem: the word methods' "no solution" is exact
// over the alphabet the disequalities allow (disequality.cpp), and congruence (congruence.cpp)
// holds over all words. Refuting them refutes the assertions. Blocking clauses are no theorems, so with one added the answer is unknown.

#include <string>
#include <vector>

#include "smtlib/interpreter.h"
#include "smtlib/terms.h"

namespace Words {
namespace Boolean {

struct Problem {
    Smtlib::TermStore& store; // terms are added while deciding, and forgotten after
    const std::vector<Smtlib::TermId>& assertions;
    const std::vector<std::string>& stringConstants;  // declared, in index order
    const std::vector<std::string>& integerConstants; // likewise
    std::size_t booleanConstants;
};

// The verdict; a Sat answer has a value for every declared constant and has been checked
// against every assertion. Queries go to solve, which sees conjunctions only. Raises a
// ScriptError (Outside, TooLarge) for assertions it cannot take.
Smtlib::Answer decide(const Problem& problem, const Smtlib::Solver& solve);

} // namespace Boolean
} // namespace Words

#endif
