#ifndef WORDS_BOOLEAN_LENGTHS_H
#define WORDS_BOOLEAN_LENGTHS_H

// A cheap first look at a conjunction before the word methods see it: its lengths alone. Most
// assignments the SAT solver proposes for scripts with positions and factors (str.substr,
// str.at, ite over lengths) fail on the integers alone, and the integer arithmetic refutes them
// and their cores in microseconds where the word methods take milliseconds.

#include "smtlib/query.h"

namespace Words {
namespace Boolean {

// True only when the query has no model because its lengths have none: the linear constraints
// (disequalities left out), |lhs| = |rhs| for each equation, every length non-negative. False
// also when the arithmetic cannot tell within its budget.
bool lengthsRefute(const Smtlib::Query& query);

} // namespace Boolean
} // namespace Words

#endif
