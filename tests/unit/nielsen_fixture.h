#ifndef KELVANE_TESTS_NIELSEN_FIXTURE_H
#define KELVANE_TESTS_NIELSEN_FIXTURE_H

// Running the Nielsen method on problems written as text, with the brute-force reference of
// sat_problems.h.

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

using SatTest::bruteForce;
using SatTest::solvesText;
using SatTest::spell;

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
