#ifndef WORDS_BOOLEAN_LENGTHS_H
#define WORDS_BOOLEAN_LENGTHS_H

// A cheap first look at a conjunction before the word methods see it: its lengths alone. Many
// assignments the SAT solver proposes for scripts with positions and factors (str.substr,
// str.at, ite over lengths) fail on the integers alone, and the integer arithmetic refutes them
// and their cores in microseconds where the word methods take milliseconds.

#include <optional>

#include "smtlib/query.h"

namespace Words {
namespace Boolean {

// True only when the query has no model because its lengths have none: the linear constraints
// (disequalities left out), |lhs| = |rhs| for each equation, every length non-negative. False
// also when the arithmetic cannot tell within its budget.
bool lengthsRefute(const Smtlib::Query& query);

// A query of linear constraints alone (no equations, no memberships) decided by the integer
// arithmetic, whose numbers may be far larger than the lengths of words the word methods build:
// its model, or unsat; nothing when the arithmetic cannot tell, a number does not fit 64 bits, a
// length is too long to spell out, or there are too many disequalities to split.
std::optional<Smtlib::Answer> integersAlone(const Smtlib::Query& query);

} // namespace Boolean
} // namespace Words

#endif
