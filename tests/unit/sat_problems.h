#ifndef KELVANE_TESTS_SAT_PROBLEMS_H
#define KELVANE_TESTS_SAT_PROBLEMS_H

// Small word-equation problems written as text, built into Words::Options, a result sink that
// keeps what a solver hands over, and a brute-force reference.

#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "solvers/solver.h"
#include "words/linconstraint.h"
#include "words/words.h"

namespace SatTest {

// The sum of coefficient * |variable| over terms, compared with constant.
struct LengthConstraint {
    std::vector<std::pair<char, int>> terms;
    Words::Constraints::Cmp cmp;
    int constant;
};

struct Problem {
    std::string variables;
    std::string terminals;
    std::vector<std::pair<std::string, std::string>> equations; // left, right
    std::vector<LengthConstraint> constraints;
};

inline const char* cmpText(Words::Constraints::Cmp cmp) {
    switch (cmp) {
    case Words::Constraints::Cmp::Lt:
        return "<";
    case Words::Constraints::Cmp::LEq:
        return "<=";
    case Words::Constraints::Cmp::GEq:
        return ">=";
    case Words::Constraints::Cmp::Gt:
        return ">";
    }
    return "?";
}

// The problem in the problem-file format, for failure messages.
inline std::string describe(const Problem& problem, long bound) {
    std::ostringstream os;
    os << "Variables {" << problem.variables << "}\nTerminals {" << problem.terminals << "}\n";
    for (const auto& equation : problem.equations)
        os << "Equation: " << equation.first << " = " << equation.second << "\n";
    for (const auto& constraint : problem.constraints) {
        os << "LinConstraint: [" << cmpText(constraint.cmp);
        for (const auto& term : constraint.terms)
            os << " " << (term.second < 0 ? "-" : "+") << std::abs(term.second) << "|" << term.first
               << "|";
        os << ", +" << constraint.constant << "]\n";
    }
    os << "SatGlucose(" << bound << ")\n";
    return os.str();
}

template <Words::Constraints::Cmp C>
std::shared_ptr<Words::Constraints::Constraint> makeConstraint(Words::Context& context,
                                                               const LengthConstraint& lc) {
    Words::Constraints::LinConsBuilder<C> builder;
    for (const auto& term : lc.terms)
        builder.addLHS(context.findSymbol(term.first), term.second);
    builder.addRHS(lc.constant);
    return builder.makeConstraint();
}

inline void build(const Problem& problem, Words::Options& options) {
    for (char c : problem.variables)
        options.context.addVariable(c);
    for (char c : problem.terminals)
        options.context.addTerminal(c);
    for (const auto& equation : problem.equations) {
        options.equations.emplace_back();
        Words::Equation& eq = options.equations.back();
        eq.ctx = &options.context;
        {
            Words::WordBuilder builder(options.context, eq.lhs);
            for (char c : equation.first)
                builder << c;
        }
        Words::WordBuilder builder(options.context, eq.rhs);
        for (char c : equation.second)
            builder << c;
    }
    using Words::Constraints::Cmp;
    for (const auto& lc : problem.constraints) {
        switch (lc.cmp) {
        case Cmp::Lt:
            options.constraints.push_back(makeConstraint<Cmp::Lt>(options.context, lc));
            break;
        case Cmp::LEq:
            options.constraints.push_back(makeConstraint<Cmp::LEq>(options.context, lc));
            break;
        case Cmp::GEq:
            options.constraints.push_back(makeConstraint<Cmp::GEq>(options.context, lc));
            break;
        case Cmp::Gt:
            options.constraints.push_back(makeConstraint<Cmp::Gt>(options.context, lc));
            break;
        }
    }
}

class RecordingRelay : public Words::Solvers::MessageRelay {
  public:
    void pushMessage(const std::string& message) override { messages.push_back(message); }
    void progressMessage(const std::string&) override {}
    std::vector<std::string> messages;
};

class RecordingGatherer : public Words::Solvers::ResultGatherer {
  public:
    void setSubstitution(Words::Substitution& s) override {
        substitution = s;
        ++substitutionCalls;
    }
    void diagnosticString(const std::string& text) override {
        diagnostics = text;
        ++diagnosticCalls;
    }
    void timingInfo(const Words::Solvers::Timing::Keeper& keeper) override {
        timings.clear();
        for (const auto& entry : keeper)
            timings.push_back(entry.name);
    }

    Words::Substitution substitution;
    std::string diagnostics;
    std::vector<std::string> timings;
    int substitutionCalls = 0;
    int diagnosticCalls = 0;
};

// The value of a variable under s: its word spelled out, empty without an entry.
inline std::string valueOf(const Words::Substitution& s, const Words::Context& context, char var) {
    auto it = s.find(context.findSymbol(var));
    std::string text;
    if (it != s.end())
        for (Words::IEntry* entry : it->second)
            text += entry->repr;
    return text;
}

using Values = std::array<std::string, 128>; // by variable character

inline std::string substitute(const std::string& side, const Values& values) {
    std::string out;
    for (char c : side)
        out += (c >= 'A' && c <= 'Z') ? values[c] : std::string(1, c);
    return out;
}

inline bool holds(const LengthConstraint& lc, const std::function<long(char)>& length) {
    long sum = 0;
    for (const auto& term : lc.terms)
        sum += term.second * length(term.first);
    switch (lc.cmp) {
    case Words::Constraints::Cmp::Lt:
        return sum < lc.constant;
    case Words::Constraints::Cmp::LEq:
        return sum <= lc.constant;
    case Words::Constraints::Cmp::GEq:
        return sum >= lc.constant;
    case Words::Constraints::Cmp::Gt:
        return sum > lc.constant;
    }
    return false;
}

inline bool solves(const Problem& problem, const Values& values) {
    for (const auto& equation : problem.equations)
        if (substitute(equation.first, values) != substitute(equation.second, values))
            return false;
    auto length = [&](char v) { return static_cast<long>(values[v].size()); };
    for (const auto& lc : problem.constraints)
        if (!holds(lc, length))
            return false;
    return true;
}

// Why a solver's substitution fails the problem, or nothing if it solves it. Keys that are no
// variables and values with "_" or letters outside the problem's terminals are faults too.
inline std::string checkSubstitution(const Problem& problem, const Words::Options& options,
                                     const Words::Substitution& substitution) {
    Values values;
    for (const auto& entry : substitution) {
        if (!entry.first->isVariable())
            return "substitution for the terminal " + entry.first->repr;
        for (Words::IEntry* symbol : entry.second)
            if (!symbol->isTerminal() || symbol == options.context.getEpsilon() ||
                problem.terminals.find(symbol->repr) == std::string::npos)
                return "value with the symbol " + symbol->repr;
        values[static_cast<unsigned char>(entry.first->repr[0])] =
            valueOf(substitution, options.context, entry.first->repr[0]);
    }
    if (!solves(problem, values)) {
        std::string text = "the substitution does not solve the problem:";
        for (char v : problem.variables)
            text += std::string(" ") + v + "=" + values[v];
        return text;
    }
    return "";
}

// Whether some substitution with every variable of at most maxLength letters over the first two
// terminals solves the problem. Lengths are chosen first, so that only length choices that fit
// every equation and constraint have their words enumerated.
inline bool solvableWithin(const Problem& problem, int maxLength) {
    const std::string& vars = problem.variables;
    std::vector<int> lengths(vars.size());
    Values values;

    auto lengthsFit = [&] {
        auto length = [&](char v) { return static_cast<long>(lengths[vars.find(v)]); };
        for (const auto& equation : problem.equations) {
            long difference = 0;
            for (char c : equation.first)
                difference += (c >= 'A' && c <= 'Z') ? length(c) : 1;
            for (char c : equation.second)
                difference -= (c >= 'A' && c <= 'Z') ? length(c) : 1;
            if (difference != 0)
                return false;
        }
        for (const auto& lc : problem.constraints)
            if (!holds(lc, length))
                return false;
        return true;
    };
    std::function<bool(size_t)> words = [&](size_t k) {
        if (k == vars.size())
            return solves(problem, values);
        const int l = lengths[k];
        std::string& word = values[vars[k]];
        for (long code = 0; code < (1L << l); ++code) {
            word.assign(l, problem.terminals[0]);
            for (int i = 0; i < l; ++i)
                word[i] = problem.terminals[(code >> i) & 1];
            if (words(k + 1))
                return true;
        }
        return false;
    };
    std::function<bool(size_t)> chooseLengths = [&](size_t k) {
        if (k == vars.size())
            return lengthsFit() && words(0);
        for (int l = 0; l <= maxLength; ++l) {
            lengths[k] = l;
            if (chooseLengths(k + 1))
                return true;
        }
        return false;
    };
    return chooseLengths(0);
}

} // namespace SatTest

#endif
