#ifndef KELVANE_TESTS_SAT_PROBLEMS_H
#define KELVANE_TESTS_SAT_PROBLEMS_H

// Small word-equation problems written as text, built into Words::Options, and a result sink that
// keeps what a solver hands over.

#include <array>
#include <functional>
#include <memory>
#include <random>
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

// Whether the values solve every equation, each side written out by render, and meet every
// constraint.
inline bool solvesAsWritten(const Problem& problem, const Values& values,
                            std::string (*render)(const std::string&, const Values&)) {
    for (const auto& equation : problem.equations)
        if (render(equation.first, values) != render(equation.second, values))
            return false;
    auto length = [&](char v) { return static_cast<long>(values[v].size()); };
    for (const auto& lc : problem.constraints)
        if (!holds(lc, length))
            return false;
    return true;
}

inline bool solves(const Problem& problem, const Values& values) {
    return solvesAsWritten(problem, values, substitute);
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

// The side with every variable replaced and the empty-word terminal "_" dropped.
inline std::string spell(const std::string& side, const Values& values) {
    std::string out;
    for (char c : side) {
        if (c >= 'A' && c <= 'Z')
            out += values[c];
        else if (c != '_')
            out.push_back(c);
    }
    return out;
}

inline bool solvesText(const Problem& problem, const Values& values) {
    return solvesAsWritten(problem, values, spell);
}

// Whether words of at most maxLength letters each, over the problem's terminals, solve it.
inline bool bruteForce(const Problem& problem, int maxLength) {
    std::string letters;
    for (char c : problem.terminals)
        if (c != '_')
            letters.push_back(c);
    const std::string& vars = problem.variables;
    std::vector<int> lengths(vars.size(), 0);
    Values values;
    auto lengthsFit = [&] {
        auto length = [&](char v) { return static_cast<long>(lengths[vars.find(v)]); };
        for (const auto& e : problem.equations) {
            long difference = 0;
            for (char c : e.first)
                difference += (c >= 'A' && c <= 'Z') ? length(c) : (c == '_' ? 0 : 1);
            for (char c : e.second)
                difference -= (c >= 'A' && c <= 'Z') ? length(c) : (c == '_' ? 0 : 1);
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
            return solvesText(problem, values);
        const int l = lengths[k];
        if (l > 0 && letters.empty())
            return false;
        std::vector<size_t> digit(static_cast<size_t>(l), 0);
        std::string& word = values[vars[k]];
        while (true) {
            word.clear();
            for (size_t d : digit)
                word.push_back(letters[d]);
            if (words(k + 1))
                return true;
            size_t i = 0;
            while (i < digit.size() && ++digit[i] == letters.size())
                digit[i++] = 0;
            if (i == digit.size())
                return false;
        }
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

// The pieces the randomized tests draw their small problems from, over the letters a and b, from
// one seeded engine so that a seed names the same problems in every run.
class RandomPieces {
  public:
    struct Sizes {
        int side;          // symbols of a random side at most
        int plantedRight;  // symbols of a planted equation's second side at most
        int constantBound; // constants of length constraints below this
    };
    RandomPieces(unsigned seed, Sizes sizes) : random(seed), sizes(sizes) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    std::string side(const std::string& symbols, int maxLength) {
        std::string s;
        for (int l = pick(maxLength + 1); l > 0; --l)
            s.push_back(symbols[pick(static_cast<int>(symbols.size()))]);
        return s;
    }

    std::pair<std::string, std::string> randomEquation(const std::string& vars) {
        return {side(vars + "ab", sizes.side), side(vars + "ab", sizes.side)};
    }

    // An equation built around a known solution of at most 3 letters per variable, so that brute
    // force over 4 letters per variable finds it.
    std::pair<std::string, std::string> planted(const std::string& vars) {
        Values values;
        for (char v : vars)
            values[v] = side("ab", 3);
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::string left = side(vars + "ab", sizes.side);
            if (left.empty())
                continue;
            const std::string target = substitute(left, values);
            std::string right;
            size_t done = 0;
            while ((done < target.size() || chance(15)) &&
                   right.size() < static_cast<size_t>(sizes.plantedRight)) {
                std::vector<char> choices;
                if (done < target.size())
                    choices.push_back(target[done]);
                for (char v : vars)
                    if (target.compare(done, values[v].size(), values[v]) == 0)
                        choices.push_back(v);
                if (choices.empty())
                    break;
                const char c = choices[pick(static_cast<int>(choices.size()))];
                right.push_back(c);
                done += (c >= 'A' && c <= 'Z') ? values[c].size() : 1;
            }
            if (done == target.size())
                return chance(50) ? std::make_pair(left, right) : std::make_pair(right, left);
        }
        return randomEquation(vars);
    }

    Words::Constraints::Cmp randomCmp() { return static_cast<Words::Constraints::Cmp>(pick(4)); }

    LengthConstraint constraint(const std::string& vars) {
        LengthConstraint lc{{}, randomCmp(), pick(sizes.constantBound)};
        for (int count = 1 + pick(2); count > 0; --count) {
            const int coefficient = 1 + pick(2);
            lc.terms.push_back({vars[pick(static_cast<int>(vars.size()))],
                                chance(30) ? -coefficient : coefficient});
        }
        return lc;
    }

  protected:
    std::mt19937 random;

  private:
    Sizes sizes;
};

// Whether some equation of the problem holds a terminal.
inline bool anyTerminal(const Problem& problem) {
    for (const auto& equation : problem.equations)
        for (const std::string* side : {&equation.first, &equation.second})
            for (char c : *side)
                if (c >= 'a' && c <= 'z')
                    return true;
    return false;
}

} // namespace SatTest

#endif
