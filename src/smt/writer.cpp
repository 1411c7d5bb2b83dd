// The SMT-LIB 2 writer of kelvane2smt.
#include "smt/writer.h"

#include <sstream>
#include <string>

namespace Words {
namespace Smt {

using Constraints::LinearConstraint;
using Constraints::VarMultiplicity;

void encodePreamble(std::ostream& os, const Context& ctx, bool withLengths) {
    // Plain string logic has no integers, so length terms need the logic with linear arithmetic.
    os << (withLengths ? "(set-logic QF_SLIA)" : "(set-logic QF_S)") << std::endl;
    for (const Variable* var : ctx.getVariableAlphabet())
        encodeVariable(os, *var);
}

void encodeVariable(std::ostream& os, const IEntry& var) {
    os << "(declare-fun " << var.getRepr() << "() String"
       << ")" << std::endl;
}

// Runs of terminals become one literal. The trailing empty literal keeps the application valid
// for the empty word and for a single symbol.
void encodeWord(std::ostream& os, const Word& word) {
    os << "(str.++ ";
    std::string pending;
    for (const IEntry* entry : word) {
        if (!entry->isVariable()) {
            pending += entry->getRepr();
            continue;
        }
        if (!pending.empty()) {
            os << " \"" << pending << "\" ";
            pending.clear();
        }
        os << entry->getRepr() << " ";
    }
    if (!pending.empty())
        os << " \"" << pending << "\"";
    os << " \"\")";
}

void encodeEquation(std::ostream& os, const Equation& eq) {
    os << "(assert (=";
    encodeWord(os, eq.lhs);
    encodeWord(os, eq.rhs);
    os << ") )" << std::endl;
}

void encodeNumber(std::ostream& os, int64_t n) {
    if (n >= 0) {
        os << n;
        return;
    }
    // Negated in unsigned arithmetic, so that the smallest value has a magnitude too.
    os << "(- " << (0u - static_cast<uint64_t>(n)) << ")";
}

void encodeMultiplicity(std::ostream& os, const VarMultiplicity& m) {
    os << "(* (str.len " << m.entry->getRepr() << ")";
    encodeNumber(os, m.number);
    os << ")";
}

// The sum is right-nested, (+ t1 (+ t2 t3)); with no terms it is 0, since "<=" needs two
// arguments.
void encodeLinConstraint(std::ostream& os, const LinearConstraint& c) {
    os << "(assert  (<= ";
    if (c.lhs.empty())
        os << "0";
    for (size_t i = 0; i < c.lhs.size(); ++i) {
        std::ostringstream term;
        encodeMultiplicity(term, c.lhs[i]);
        if (i + 1 < c.lhs.size())
            os << "(+ " << term.str() << " ";
        else
            os << term.str();
    }
    for (size_t i = 1; i < c.lhs.size(); ++i)
        os << ")";
    os << " ";
    encodeNumber(os, c.rhs);
    os << ") )" << std::endl;
}

void encodeEnd(std::ostream& os) {
    os << "(check-sat)" << std::endl;
}

void encodeProblem(std::ostream& os, Options& problem, std::ostream& err) {
    bool withLengths = false;
    for (const auto& constraint : problem.constraints)
        withLengths = withLengths || constraint->isLinear();

    encodePreamble(os, problem.context, withLengths);
    for (const Equation& eq : problem.equations)
        encodeEquation(os, eq);
    for (const auto& constraint : problem.constraints) {
        if (constraint->isLinear())
            encodeLinConstraint(os, *constraint->getLinconstraint());
        else
            err << "Encountered non-lineary constraint" << std::endl;
    }
    encodeEnd(os);
}

} // namespace Smt
} // namespace Words
