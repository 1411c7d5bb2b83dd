// The substitution report, the timings and the diagnostics of a solved problem, on a stream.
#include "driver/gatherer.h"

namespace Words {
namespace Driver {

void CoutResultGatherer::setSubstitution(Substitution& s) {
    *out << "Substitution: " << '\n';
    for (Variable* var : options->context.getVariableAlphabet())
        *out << var->getRepr() << ": " << s[var] << '\n';
    *out << '\n' << "Equations after substition" << '\n';
    for (const Equation& eq : options->equations) {
        printWordWithSubstitution(eq.lhs, s);
        *out << " == ";
        printWordWithSubstitution(eq.rhs, s);
        *out << '\n';
    }
    *out << std::endl;
}

void CoutResultGatherer::diagnosticString(const std::string& text) {
    *out << "Diagnostic from Solvers" << '\n' << text << std::endl;
}

void CoutResultGatherer::timingInfo(const Solvers::Timing::Keeper& keeper) {
    *out << "Timing info" << '\n';
    for (const auto& entry : keeper)
        *out << entry.name << " : " << entry.milliseconds << " milliseconds" << '\n';
    *out << std::endl;
}

void CoutResultGatherer::printWordWithSubstitution(const Word& w, Substitution& s) {
    for (IEntry* entry : w) {
        if (entry->isVariable())
            *out << s[entry];
        else
            *out << entry->getRepr();
    }
}

} // namespace Driver
} // namespace Words
