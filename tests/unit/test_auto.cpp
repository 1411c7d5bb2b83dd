// The automatic strategy's turns: both kinds take place, and a method that gives up leaves every
// later turn to the other. On several threads: the verdicts of one thread on problems each lane
// decides in its own way, checked solutions, brute force on random problems, the turn bound per
// lane, and every thread stopped once one lane has the answer.
#include <algorithm>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "auto/solver.h"
#include "sat_problems.h"
#include "stream_capture.h"
#include "words/solution.h"

using namespace Words;
using Constraints::Cmp;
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

// The portfolio.

struct Outcome {
    Result result;
    std::string fault; // why the solution fails, when it does
    std::string diagnostics;
};

Outcome solve(const SatTest::Problem& problem, uint64_t threads, uint64_t turns = 0,
              uint64_t nielsenFirstTurn = 256) {
    Options options;
    SatTest::build(problem, options);
    const Options reference = options;
    Solvers::Settings settings;
    settings.threads = threads;
    settings.nielsenFirstTurn = nielsenFirstTurn;
    Auto::Solver solver(turns, settings);
    solver.enableDiagnosticOutput();
    Lines lines;
    Outcome run{solver.Solve(options, lines), "", ""};
    run.diagnostics = lines.text;
    if (run.result == Result::HasSolution) {
        SatTest::RecordingGatherer gathered;
        solver.getResults(gathered);
        // The whole-problem check: the text form reads a lower-case variable as a letter.
        if (!satisfies(reference, gathered.substitution))
            run.fault = "the solution fails the problem";
    }
    return run;
}

struct Case {
    SatTest::Problem problem;
    Result verdict;
};

// Decided by the Nielsen search alone (a variable named by a lower-case letter leaves the SAT
// method out), by either method, or only as "no solution" by the search while the SAT lanes
// would go on for ever: each must be stopped for the strategy to end.
const std::vector<Case> cases = {
    {{"XY", "ab", {{"XaY", "YaX"}, {"XbY", "YbX"}}, {{{{'X', 1}, {'Y', 1}}, Cmp::GEq, 5}}},
     Result::HasSolution},
    {{"xY", "ab", {{"xaY", "Yax"}, {"xbY", "Ybx"}}, {{{{'x', 1}, {'Y', 1}}, Cmp::GEq, 5}}},
     Result::HasSolution},
    {{"X", "ab", {{"aXb", "bXa"}}, {}}, Result::NoSolution},
    {{"XY",
      "ab",
      {{"XabY", "YbaX"}},
      {{{{'X', 1}, {'Y', -1}}, Cmp::GEq, 0}, {{{'X', 1}, {'Y', -1}}, Cmp::LEq, 0}}},
     Result::NoSolution},
    {{"XYZ", "ab", {{"Xab", "baX"}, {"YZ", "ZY"}}, {{{{'X', 1}}, Cmp::GEq, 7}}},
     Result::HasSolution},
    {{"XY", "ab", {{"XaXbY", "YbXaX"}}, {{{{'X', 1}}, Cmp::GEq, 3}}}, Result::HasSolution},
};

TEST(AutoPortfolio, GivesTheVerdictOfOneThread) {
    for (const Case& c : cases) {
        SCOPED_TRACE(SatTest::describe(c.problem, 0));
        for (uint64_t threads : {1, 2, 3, 4, 8}) {
            const Outcome run = solve(c.problem, threads);
            EXPECT_EQ(run.result, c.verdict) << threads << " threads\n" << run.diagnostics;
            EXPECT_EQ(run.fault, "") << threads << " threads";
        }
    }
}

// Each lane takes at most the strategy's number of turns, and the diagnostics name the lanes
// in their order.
TEST(AutoPortfolio, BoundsTheTurnsOfEachLane) {
    const Outcome run = solve(cases[0].problem, 4, 1, 1); // no Nielsen turn of 1 decides it
    EXPECT_EQ(run.result, Result::Undecided) << run.diagnostics;
    for (const char* line :
         {"Auto: lane 1, the Nielsen method: Nielsen turn of 1 systems\n",
          "Auto: lane 2, the SAT method with MiniSat: SAT iteration 1 with MiniSat\n",
          "Auto: lane 3, the Nielsen method with restarts: restart with seed 1, Nielsen turn of 1 "
          "systems\n",
          "Auto: lane 4, the SAT method with CaDiCaL: SAT iteration 1 with CaDiCaL\n"})
        EXPECT_NE(run.diagnostics.find(line), std::string::npos) << line << run.diagnostics;
}

// Small random problems, planted or not: no "no solution" where brute force finds words, a
// checked solution whenever one is claimed, and never the opposite verdict of one thread.
TEST(AutoPortfolio, AgreesWithBruteForceAndOneThread) {
    SatTest::RandomPieces random(2112, {5, 6, 6});
    int throughLanes = 0;
    for (int i = 0; i < 150; ++i) {
        SatTest::Problem problem{random.chance(50) ? "XY" : "XYZ", "ab", {}, {}};
        for (int e = random.pick(2); e >= 0; --e)
            problem.equations.push_back(random.chance(60)
                                            ? random.planted(problem.variables)
                                            : random.randomEquation(problem.variables));
        if (random.chance(40))
            problem.constraints.push_back(random.constraint(problem.variables));
        SCOPED_TRACE(SatTest::describe(problem, 0));
        const bool bruteSat = SatTest::bruteForce(problem, 4);
        const Outcome one = solve(problem, 1, 8);
        const Outcome four = solve(problem, 4, 8);
        throughLanes += four.diagnostics.find("Auto: lane ") != std::string::npos;
        EXPECT_EQ(four.fault, "");
        if (bruteSat) {
            EXPECT_NE(four.result, Result::NoSolution) << four.diagnostics;
        }
        if (one.result != Result::Undecided && four.result != Result::Undecided) {
            EXPECT_EQ(one.result, four.result) << four.diagnostics;
        }
    }
    EXPECT_GE(throughLanes, 50) << "the simplifiers leave few problems to the lanes";
}

} // namespace
