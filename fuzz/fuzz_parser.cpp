// Fuzzes the scanner and the parser. Beyond not crashing, what the parser accepted must make
// sense: every symbol of an equation belongs to the problem's context, every constraint term
// names a variable with a non-zero coefficient, and the problem written back out parses to the
// same problem.

#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>

#include "fuzz_input.h"
#include "words/linconstraint.h"

namespace {

void checkSymbols(const Words::Options& options) {
    const Words::Context& ctx = options.context;
    for (const Words::Equation& eq : options.equations) {
        for (const Words::Word* side : {&eq.lhs, &eq.rhs}) {
            for (Words::IEntry* e : *side) {
                if (ctx.findSymbol(e->getRepr()) != e)
                    Fuzz::fault("an equation holds a symbol of another context");
            }
        }
    }
    for (const auto& c : options.constraints) {
        Words::Constraints::LinearConstraint* linear = c->getLinconstraint();
        if (!linear)
            Fuzz::fault("a constraint that is not linear");
        for (const auto& term : linear->lhs) {
            if (term.number == 0 || !term.entry->isVariable())
                Fuzz::fault("a constraint term with coefficient 0 or on a terminal");
        }
    }
}

bool fitsInt32(int64_t n) {
    return n >= INT32_MIN && n <= INT32_MAX;
}

// The problem in the file format, or empty when a number would not survive the round trip.
std::string writeBack(const Words::Options& options) {
    std::string variables, terminals;
    for (auto* v : options.context.getVariableAlphabet())
        variables += v->getRepr();
    for (auto* t : options.context.getTerminalAlphabet()) {
        if (t != options.context.getEpsilon())
            terminals += t->getRepr();
    }
    // A list that spells a keyword would scan as that keyword; declaring a letter twice is
    // harmless.
    for (std::string* names : {&variables, &terminals}) {
        if (Words::KeywordChecker::isKeyword(*names))
            *names += names->back();
    }
    std::ostringstream out;
    out << "Variables {" << variables << "}\nTerminals {" << terminals << "}\n";
    for (const Words::Equation& eq : options.equations) {
        if (eq.lhs.empty() || eq.rhs.empty())
            return "";
        out << "Equation: " << eq.lhs << " = " << eq.rhs << "\n";
    }
    for (const auto& c : options.constraints) {
        Words::Constraints::LinearConstraint* linear = c->getLinconstraint();
        if (!fitsInt32(linear->rhs) || linear->rhs == INT32_MIN)
            return "";
        out << "LinConstraint: [<=";
        for (const auto& term : linear->lhs) {
            if (!fitsInt32(term.number) || term.number == INT32_MIN)
                return "";
            out << (term.number < 0 ? " -" : " +") << (term.number < 0 ? -term.number : term.number)
                << "|" << term.entry->getRepr() << "|";
        }
        out << ", " << (linear->rhs < 0 ? "-" : "+")
            << (linear->rhs < 0 ? -linear->rhs : linear->rhs) << "]\n";
    }
    out << "SatGlucose(1)\n";
    return out.str();
}

// Equations as written; constraints with their terms in character order, since the stored
// order follows symbol addresses.
std::string describe(const Words::Options& options) {
    std::ostringstream out;
    for (const Words::Equation& eq : options.equations)
        out << eq.lhs << "=" << eq.rhs << ";";
    for (const auto& c : options.constraints) {
        Words::Constraints::LinearConstraint* linear = c->getLinconstraint();
        std::map<std::string, int64_t> terms;
        for (const auto& term : linear->lhs)
            terms[term.entry->getRepr()] = term.number;
        for (const auto& [name, number] : terms)
            out << number << "*" << name << " ";
        out << "<= " << linear->rhs << ";";
    }
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Parsed parsed;
    Fuzz::parse(std::string(reinterpret_cast<const char*>(data), size), parsed);
    checkSymbols(parsed.options);
    if (!parsed.solver)
        return 0;

    std::string again = writeBack(parsed.options);
    if (again.empty())
        return 0;
    Fuzz::Parsed reread;
    Fuzz::parse(again, reread);
    if (!reread.solver)
        Fuzz::fault("the problem written back does not parse:\n" + again + reread.messages);
    if (describe(reread.options) != describe(parsed.options))
        Fuzz::fault("the problem written back parses differently:\n" + again);
    return 0;
}
