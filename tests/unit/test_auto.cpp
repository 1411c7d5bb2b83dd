// The automatic strategy's turns: both kinds take place, and a method that gives up leaves every
// later turn to the other.
#include <algorithm>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "auto/solver.h"
#include "sat_problems.h"
#include "stream_capture.h"
#include "words/solution.h"

using namespace Words;
using Solvers::Result;

namespace {

class Lines : public Solvers::MessageRelay {
  public:
    void pushMessage(const std::string& m) override { text += m + "\n"; }
    void progressMessage(const std::string&) override {}
    std::string text;
};

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct StrategyRun {
    Result result;
    std::string turns; // the diagnostics
    bool checked;      // the solution satisfies the problem
};

StrategyRun solve(const SatTest::Problem& problem) {
    Options options;
    SatTest::build(problem, options);
    const Options reference = options;
    Solvers::Settings settings;
    settings.nielsenFirstTurn = 1; // no Nielsen turn decides at once
    Auto::Solver solver(0, settings);
    solver.enableDiagnosticOutput();
    Lines lines;
    StreamCapture offenders(std::cerr);
    StrategyRun run;
    run.result = solver.Solve(options, lines);
    run.turns = lines.text;
    SatTest::RecordingGatherer gathered;
    if (run.result == Result::HasSolution)
        solver.getResults(gathered);
    run.checked = run.result == Result::HasSolution && satisfies(reference, gathered.substitution);
    return run;
}

const std::vector<SatTest::LengthConstraint> longWords{
    {{{'X', 1}, {'Y', 1}}, Constraints::Cmp::GEq, 5}};

TEST(Auto, TakesTurnsOfBothMethods) {
    const StrategyRun run = solve({"XY", "ab", {{"XaY", "YaX"}, {"XbY", "YbX"}}, longWords});
    ASSERT_EQ(run.result, Result::HasSolution) << run.turns;
    EXPECT_TRUE(run.checked);
    EXPECT_GE(count(run.turns, "Auto: Nielsen turn of "), 1) << run.turns;
    EXPECT_GE(count(run.turns, "Auto: SAT iteration "), 1) << run.turns;
    EXPECT_EQ(count(run.turns, "Auto: solved by the "), 1) << run.turns;
}

// A variable of one lower-case letter breaks the SAT method's naming convention, so it gives up
// before its first iteration; the Nielsen method then takes every turn until it solves.
TEST(Auto, AMethodThatGivesUpLeavesTheTimeToTheOther) {
    const std::vector<SatTest::LengthConstraint> lower{
        {{{'x', 1}, {'Y', 1}}, Constraints::Cmp::GEq, 5}};
    const StrategyRun run = solve({"xY", "ab", {{"xaY", "Yax"}, {"xbY", "Ybx"}}, lower});
    ASSERT_EQ(run.result, Result::HasSolution) << run.turns;
    EXPECT_TRUE(run.checked);
    EXPECT_EQ(count(run.turns, "Auto: SAT iteration "), 1) << run.turns;
    const std::size_t sat = run.turns.find("Auto: SAT iteration ");
    EXPECT_GE(count(run.turns.substr(sat), "Auto: Nielsen turn of "), 1) << run.turns;
    EXPECT_EQ(count(run.turns, "Auto: solved by the Nielsen method"), 1) << run.turns;
}

// A bound on the turns ends the strategy undecided.
TEST(Auto, StopsAfterItsTurns) {
    Options options;
    SatTest::build({"XY", "ab", {{"XaY", "YaX"}, {"XbY", "YbX"}}, longWords}, options);
    Solvers::Settings settings;
    settings.nielsenFirstTurn = 1;
    Auto::Solver solver(1, settings);
    solver.enableDiagnosticOutput();
    Lines lines;
    EXPECT_EQ(solver.Solve(options, lines), Result::Undecided);
    // The turn's line ends with the process's peak memory, which varies from run to run.
    const std::string turn =
        "Auto: settings nielsen-first-turn=1\nAuto: Nielsen turn of 1 systems (peak ";
    EXPECT_EQ(lines.text.substr(0, turn.size()), turn);
    EXPECT_EQ(lines.text.back(), '\n');
    EXPECT_EQ(std::count(lines.text.begin(), lines.text.end(), '\n'), 2);
}

} // namespace
