#ifndef WORDS_SMT_WRITER_H
#define WORDS_SMT_WRITER_H

// Writing a problem as an SMT-LIB 2 script.

#include <ostream>

#include "words/linconstraint.h"
#include "words/words.h"

namespace Words {
namespace Smt {

// Writes a problem as an SMT-LIB 2 script over strings: one constant per variable, one assertion
// per equation and per length constraint, then the satisfiability check. Every line ends with a
// newline and a flush, so a peer reading a pipe sees each line as soon as it is written.

// Script lines
void encodePreamble(std::ostream& os, const Context& ctx, bool withLengths); // logic, declarations
void encodeVariable(std::ostream& os, const IEntry& var);                    // one declaration
void encodeEquation(std::ostream& os, const Equation& eq);                   // one assertion
void encodeLinConstraint(std::ostream& os, const Constraints::LinearConstraint& c); // one assertion
void encodeEnd(std::ostream& os);                                                   // "(check-sat)"

// Terms, no line end
void encodeWord(std::ostream& os, const Word& word);                              // concatenation
void encodeMultiplicity(std::ostream& os, const Constraints::VarMultiplicity& m); // product
void encodeNumber(std::ostream& os, int64_t n); // negative n as "(- |n|)"

// The whole script. Constraints that are not linear are reported on err and skipped. The logic
// admits integer arithmetic exactly when a constraint line is written.
void encodeProblem(std::ostream& os, Options& problem, std::ostream& err);

} // namespace Smt
} // namespace Words

#endif
