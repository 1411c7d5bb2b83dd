#ifndef TESTS_UNIT_SIMPLIFY_FIXTURE_H
#define TESTS_UNIT_SIMPLIFY_FIXTURE_H

// A problem written as text: one character per symbol, as in a problem file.

#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "simplify/simplifier.h"
#include "words/linconstraint.h"
#include "words/words.h"

// Short names for the three results, so that tables of cases read at a glance.
constexpr Words::Simplify::SimplifierResult Sat = Words::Simplify::SimplifierResult::Satisfied;
constexpr Words::Simplify::SimplifierResult Open = Words::Simplify::SimplifierResult::Unresolved;
constexpr Words::Simplify::SimplifierResult Unsat = Words::Simplify::SimplifierResult::Unsatisfiable;

struct TextProblem {
    TextProblem(const std::string& variables, const std::string& terminals) {
        for (char c : variables)
            options.context.addVariable(c);
        for (char c : terminals)
            options.context.addTerminal(c);
    }
    TextProblem(const TextProblem&) = delete;
    TextProblem& operator=(const TextProblem&) = delete;

    Words::Word word(const std::string& text) {
        Words::Word w;
        Words::WordBuilder builder(options.context, w);
        for (char c : text)
            builder << c;
        return w;
    }
    Words::IEntry* symbol(char c) { return options.context.findSymbol(c); }

    Words::Equation equation(const std::string& lhs, const std::string& rhs) {
        Words::Equation eq;
        eq.lhs = word(lhs);
        eq.rhs = word(rhs);
        eq.ctx = &options.context;
        return eq;
    }
    TextProblem& add(const std::string& lhs, const std::string& rhs) {
        options.equations.push_back(equation(lhs, rhs));
        return *this;
    }
    // The sum of coefficient times length of each variable is at most bound.
    TextProblem& atMost(std::initializer_list<std::pair<char, long>> terms, long bound) {
        Words::Constraints::LinConsBuilder<Words::Constraints::Cmp::LEq> builder;
        for (const auto& [name, coefficient] : terms)
            builder.addLHS(symbol(name), coefficient);
        builder.addRHS(bound);
        options.constraints.push_back(builder.makeConstraint());
        return *this;
    }

    Words::Options options;
};

inline std::string show(const Words::Equation& eq) {
    std::ostringstream os;
    os << eq.lhs << " == " << eq.rhs;
    return os.str();
}

inline std::string show(const Words::Options& problem) {
    std::string text;
    for (const auto& eq : problem.equations)
        text += show(eq) + "\n";
    return text;
}

// Entries by name, so that the text does not depend on where the symbols were allocated.
inline std::string show(const Words::Substitution& s) {
    std::map<std::string, std::string> byName;
    for (const auto& [var, word] : s) {
        std::ostringstream os;
        os << word;
        byName[var->getRepr()] = os.str();
    }
    std::string text;
    for (const auto& [name, value] : byName)
        text += std::string(text.empty() ? "" : " ") + name + ":" + value;
    return text;
}

#endif
