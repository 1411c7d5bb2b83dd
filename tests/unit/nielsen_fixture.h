#ifndef KELVANE_TESTS_NIELSEN_FIXTURE_H
#define KELVANE_TESTS_NIELSEN_FIXTURE_H

// Running the Nielsen method on problems written as text, and an independent brute-force
// reference: every assignment of words up to a length over the problem's letters.

#include <functional>
#include <string>
#include <vector>

#include "nielsen/solver.h"
#include "sat_problems.h"
#include "words/solution.h"

namespace NielsenTest {

using SatTest::LengthConstraint;
using SatTest::Problem;
using SatTest::Values;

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
    for (const auto& e : problem.equations)
        if (spell(e.first, values) != spell(e.second, values))
            return false;
    auto length = [&](char v) { return static_cast<long>(values[v].size()); };
    for (const auto& lc : problem.constraints)
        if (!SatTest::holds(lc, length))
            return false;
    return true;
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
            if (!SatTest::holds(lc, length))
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

// The problem in the problem-file format, for failure messages.
inline std::string describe(const Problem& problem) {
    std::string text = SatTest::describe(problem, 0);
    return text.substr(0, text.rfind("SatGlucose"));
}

struct Outcome {
    Words::Solvers::Result result;
    std::string fault;                 // empty, or why the returned substitution is wrong
    std::vector<std::string> messages; // the diagnostics
};

// The number after "Nielsen: <name> " in the diagnostics, or -1.
inline long statistic(const Outcome& outcome, const std::string& name) {
    const std::string prefix = "Nielsen: " + name + " ";
    for (const auto& m : outcome.messages)
        if (m.compare(0, prefix.size(), prefix) == 0)
            return std::stol(m.substr(prefix.size()));
    return -1;
}

// Solves the problem with the method and checks any substitution against the text itself.
inline Outcome solve(const Problem& problem, uint64_t bound,
                     Words::Nielsen::SearchSettings settings = {}) {
    Words::Options options;
    SatTest::build(problem, options);
    Words::Nielsen::Solver solver(bound, settings);
    solver.enableDiagnosticOutput();
    SatTest::RecordingRelay relay;
    Outcome outcome{solver.Solve(options, relay), "", {}};
    outcome.messages = relay.messages;
    if (outcome.result != Words::Solvers::Result::HasSolution)
        return outcome;
    SatTest::RecordingGatherer gatherer;
    solver.getResults(gatherer);
    Values values;
    for (const auto& entry : gatherer.substitution) {
        for (Words::IEntry* symbol : entry.second)
            if (!symbol->isTerminal() || symbol == options.context.getEpsilon())
                outcome.fault = std::string("value with the symbol ") + symbol->repr;
        // Problems written as text name every symbol by one character.
        const char name = entry.first->repr[0];
        values[static_cast<unsigned char>(name)] =
            SatTest::valueOf(gatherer.substitution, options.context, name);
    }
    if (gatherer.substitution.size() != options.context.nbVars())
        outcome.fault = "not every variable has a value";
    if (outcome.fault.empty() && !solvesText(problem, values))
        outcome.fault = "the substitution does not solve the problem";
    return outcome;
}

} // namespace NielsenTest

#endif
