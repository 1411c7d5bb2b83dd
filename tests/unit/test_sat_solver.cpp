// The SAT solver as the driver uses it: iterations and bounds, early answers, messages, timings,
// diagnostics, and the length constraints of variables that the equations do not constrain.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "sat/solver.h"
#include "sat_problems.h"
#include "solvers/methods.h"

using namespace Words;
using SatTest::LengthConstraint;
using SatTest::Problem;
using Words::Constraints::Cmp;
using Words::Solvers::Result;

namespace {

struct Outcome {
    Result result;
    std::vector<std::string> messages;
    SatTest::RecordingGatherer gathered; // filled only after HasSolution
    std::vector<int> bounds;             // of the iterations that ran
    std::string check;                   // what is wrong with the substitution, if anything
};

// What each iteration of the SAT solver's last solve cost.
const std::vector<Sat::IterationStatistics>& statisticsOf(const Solvers::Solver& solver) {
    if (const auto* fresh = dynamic_cast<const Sat::Solver<true>*>(&solver))
        return fresh->iterationStatistics();
    return dynamic_cast<const Sat::Solver<false>&>(solver).iterationStatistics();
}

Outcome run(const char* method, const Problem& problem, uint64_t bound, bool diagnostics = false,
            Sat::Library library = Sat::defaultLibrary,
            uint64_t memoryBudgetMiB = Sat::defaultMemoryBudgetMiB) {
    Options options;
    SatTest::build(problem, options);
    Solvers::Settings settings;
    settings.satLibrary = library;
    settings.satMemory = memoryBudgetMiB;
    auto solver = Solvers::makeSolver(method, bound, settings);
    if (diagnostics)
        solver->enableDiagnosticOutput();
    SatTest::RecordingRelay relay;
    Outcome r;
    r.result = solver->Solve(options, relay);
    r.messages = relay.messages;
    for (const auto& stats : statisticsOf(*solver))
        r.bounds.push_back(stats.bound);
    if (r.result == Result::HasSolution) {
        solver->getResults(r.gathered);
        r.check = SatTest::checkSubstitution(problem, options, r.gathered.substitution);
    }
    return r;
}

Problem equations(std::vector<std::pair<std::string, std::string>> eqs,
                  std::vector<LengthConstraint> constraints = {}) {
    return Problem{"XYZ", "ab", std::move(eqs), std::move(constraints)};
}

const std::vector<std::string> ready{"SatSolver Ready"};

} // namespace

TEST(SatSolver, RunsOneIterationPerBoundUntilAModel) {
    struct Case {
        const char* what;
        Problem problem;
        uint64_t bound;
        Result result;
        std::vector<int> bounds;
    };
    const Case cases[] = {
        // The letters cannot balance, which settles every iteration before the search.
        {"aX = Xb has no solution",
         equations({{"aX", "Xb"}}),
         3,
         Result::NoSolutionWithinBounds,
         {1, 4, 9}},
        {"0 iterations: the 4 symbols",
         equations({{"aX", "Xb"}}),
         0,
         Result::NoSolutionWithinBounds,
         {1, 4, 9, 16}},
        {"XaXb = bXaX: the letters balance, the search finds no model",
         equations({{"XaXb", "bXaX"}}),
         2,
         Result::Undecided,
         {1, 4}},
        {"X = ab: bound 1 is too small", equations({{"X", "ab"}}), 3, Result::HasSolution, {1, 4}},
        {"Xa = aX: solved at once", equations({{"Xa", "aX"}}), 5, Result::HasSolution, {1}},
        {"equal terminal words", equations({{"ab", "ab"}}), 3, Result::HasSolution, {}},
        {"different terminal words",
         equations({{"ab", "ba"}, {"X", "a"}}),
         3,
         Result::NoSolution,
         {}},
        {"ab = abab", equations({{"ab", "abab"}}), 3, Result::NoSolution, {}},
        {"no equations", equations({}), 3, Result::HasSolution, {}},
        {"a bound that narrows below 1",
         equations({{"X", "a"}}),
         0xFFFFFFFFu,
         Result::NoSolutionWithinBounds,
         {}},
    };
    for (bool newEncoding : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (newEncoding ? ", new" : ", old") + " encoding");
            Outcome r = newEncoding ? run("SatGlucose", c.problem, c.bound)
                                    : run("SatGlucoseOld", c.problem, c.bound);
            EXPECT_EQ(r.result, c.result);
            EXPECT_EQ(r.bounds, c.bounds);
            EXPECT_EQ(r.messages, ready);
            EXPECT_EQ(r.check, "");
        }
    }
}

TEST(SatSolver, RecordsTheTimingsOfEveryIteration) {
    struct Case {
        Problem problem;
        std::vector<std::string> timings;
    };
    const Case cases[] = {
        {equations({{"Xa", "aX"}}), {"Encoding ", "Solving", "Overall Solving Time"}},
        // The length diagram ends the first iteration before the search.
        {equations({{"X", "ab"}}), {"Encoding ", "Encoding ", "Solving", "Overall Solving Time"}},
        {equations({{"ab", "ab"}}), {}},
    };
    for (const Case& c : cases) {
        Outcome r = run("SatGlucose", c.problem, 3);
        ASSERT_EQ(r.result, Result::HasSolution);
        EXPECT_EQ(r.gathered.timings, c.timings);
        EXPECT_EQ(r.gathered.substitutionCalls, 1);
        EXPECT_EQ(r.gathered.diagnosticCalls, 0);
    }
}

namespace {

class OtherConstraint : public Constraints::Constraint {
  public:
    std::ostream& output(std::ostream& os) const override { return os << "other"; }
};

} // namespace

TEST(SatSolver, GivesUpOnProblemsOutsideItsReach) {
    {
        Problem problem{"x", "a", {{"x", "a"}}, {}};
        Outcome r = run("SatGlucose", problem, 3);
        EXPECT_EQ(r.result, Result::Undecided);
        EXPECT_EQ(r.messages, (std::vector<std::string>{
                                  "SatSolver Ready",
                                  "Context does not conform to Upper/Lower-case convention"}));
    }
    {
        Outcome r = run("SatGlucose", equations({{"XY", "YX"}}, {{{{'X', 1}}, Cmp::GEq, 1}}), 3);
        EXPECT_EQ(r.result, Result::Undecided);
        EXPECT_EQ(r.messages,
                  (std::vector<std::string>{"SatSolver Ready", "Missing Dummy Variable"}));
        EXPECT_TRUE(r.bounds.empty());
    }
    {
        Options options;
        SatTest::build(equations({{"X", "a"}}), options);
        options.constraints.push_back(std::make_shared<OtherConstraint>());
        auto solver = Solvers::makeSolver("SatGlucoseOld", 3, Solvers::Settings());
        SatTest::RecordingRelay relay;
        EXPECT_EQ(solver->Solve(options, relay), Result::Undecided);
        EXPECT_EQ(relay.messages,
                  (std::vector<std::string>{"SatSolver Ready",
                                            "Only Lineary Constraints are supported"}));
    }
}

TEST(SatSolver, MeetsLengthConstraintsOnVariablesTheEquationsLeaveFree) {
    struct Case {
        const char* what;
        Problem problem;
        Result result;
    };
    const Case cases[] = {
        {"Y in no equation", equations({{"X", "a"}}, {{{{'Y', 1}}, Cmp::GEq, 1}}),
         Result::HasSolution},
        {"every equation holds as written",
         equations({{"aXb", "aXb"}}, {{{{'X', 1}}, Cmp::GEq, 2}}), Result::HasSolution},
        {"trimming removes every terminal", equations({{"aX", "aY"}}, {{{{'X', 1}}, Cmp::GEq, 1}}),
         Result::HasSolution},
        {"X and Y in no equation, |X| > |Y| + 1",
         equations({{"ab", "ab"}}, {{{{'X', 1}, {'Y', -1}}, Cmp::Gt, 1}}), Result::HasSolution},
        {"a constraint whose terms cancel, 0 <= 3",
         equations({{"a", "a"}}, {{{{'X', 1}, {'X', -1}}, Cmp::LEq, 3}}), Result::HasSolution},
        {"a constraint whose terms cancel, 0 >= 1",
         equations({{"a", "a"}}, {{{{'X', 1}, {'X', -1}}, Cmp::GEq, 1}}),
         Result::NoSolutionWithinBounds},
        {"a constraint beyond the bounds", equations({{"X", "a"}}, {{{{'Y', 1}}, Cmp::GEq, 17}}),
         Result::NoSolutionWithinBounds},
    };
    for (bool newEncoding : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (newEncoding ? ", new" : ", old") + " encoding");
            Outcome r =
                newEncoding ? run("SatGlucose", c.problem, 4) : run("SatGlucoseOld", c.problem, 4);
            EXPECT_EQ(r.result, c.result);
            EXPECT_EQ(r.check, "");
        }
    }
}

TEST(SatSolver, SolvesInOneProcessDoNotShareEquations) {
    Outcome first = run("SatGlucose", equations({{"X", "ab"}}), 3);
    ASSERT_EQ(first.result, Result::HasSolution);
    // A context without X: any equation left over from the first solve would reach it.
    Problem second{"Y", "b", {{"Y", "b"}}, {}};
    Outcome r = run("SatGlucose", second, 3);
    ASSERT_EQ(r.result, Result::HasSolution);
    EXPECT_EQ(r.check, "");
    EXPECT_EQ(r.gathered.substitution.size(), 1u);
}

TEST(SatSolver, WritesDiagnosticsOnlyWhenEnabled) {
    const std::string common = "Got equation \n"
                               "1 * X = 1\n"
                               "c Can infer bound X <= 1/1 = 1\n"
                               "bound for X: 1\n"
                               "Created 3 states for MDD! \n"
                               "have 2 marked states!\n"
                               "adding unit clause! \n"
                               "Done with first part, have 1 many columns\n"
                               "creating table of size 1 x 1\n";
    const std::string dumps = "print a 2 x 2 matrix...\n"
                              "**|0\n"
                              "**|1\n"
                              "saw 4 out of 4 state variables! \n"
                              "* |0\n"
                              " *|1\n"
                              "\n";
    const Problem problem = equations({{"X", "a"}});

    Outcome plain = run("SatGlucose", problem, 1);
    ASSERT_EQ(plain.result, Result::HasSolution);
    EXPECT_EQ(plain.gathered.diagnosticCalls, 0);

    Outcome fresh = run("SatGlucose", problem, 1, true);
    ASSERT_EQ(fresh.result, Result::HasSolution);
    EXPECT_EQ(fresh.gathered.diagnosticCalls, 1);
    EXPECT_EQ(fresh.gathered.diagnostics, common + dumps);

    Outcome old = run("SatGlucoseOld", problem, 1, true);
    ASSERT_EQ(old.result, Result::HasSolution);
    EXPECT_EQ(old.gathered.diagnostics,
              common + "Have automaton size 1 times 1 and created 4 many state variables\n" +
                  dumps);
}

TEST(SatSolver, DumpsOneTablePerEquationInOrder) {
    // X = a gives a 2 x 2 table; Yb = bY, with one position for Y, a 3 x 3 one.
    Outcome r = run("SatGlucose", equations({{"X", "a"}, {"Yb", "bY"}}), 1, true);
    ASSERT_EQ(r.result, Result::HasSolution);
    const std::string& text = r.gathered.diagnostics;
    const size_t first = text.find("print a 2 x 2 matrix...\n");
    const size_t second = text.find("print a 3 x 3 matrix...\n");
    const size_t summary = text.find(" out of 13 state variables! \n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(summary, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, summary);
    // The model dump: one block of rows per table, each block closed by an empty line.
    const std::string model = text.substr(text.find('\n', summary) + 1);
    EXPECT_EQ(std::count(model.begin(), model.end(), '\n'), 2 + 1 + 3 + 1);
    EXPECT_EQ(model.substr(0, 11), "* |0\n *|1\n\n");
}

namespace {

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

long addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

} // namespace

TEST(SatSolverDeathTest, MemoryExhaustionLeavesAsOutOfMemoryException) {
    if (sanitized())
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
    // No solution (the sides start with different letters, which balance), and each
    // iteration's tables grow with the fourth power of its number.
    const Problem problem = equations({{"aXYZXYZXYZb", "bZYXZYXZYXa"}});
    for (Sat::Library library : {Sat::Library::MiniSat, Sat::Library::CaDiCaL}) {
        SCOPED_TRACE(Sat::nameOf(library));
        auto exhaust = [&] {
            const rlim_t limit = addressSpaceInUse() + (96L << 20);
            const rlimit rl{limit, limit};
            setrlimit(RLIMIT_AS, &rl);
            try {
                run("SatGlucose", problem, 1000, false, library, 0); // no budget to stop it
            } catch (const Solvers::OutOfMemoryException& e) {
                std::_Exit(std::string(e.what()) == "Out of memory" ? 30 : 2);
            } catch (...) {
                std::_Exit(3);
            }
            std::_Exit(0);
        };
        EXPECT_EXIT(exhaust(), ::testing::ExitedWithCode(30), "");
    }
}

// With diagnostics an iteration whose letters cannot balance is still encoded and reported as
// any other; the letter count's line follows the report, and its verdict is the same as without.
TEST(SatSolver, TheLetterCountReportsAfterTheIterationsOwnDiagnostics) {
    const Problem problem = equations({{"aX", "Xb"}});
    for (const char* method : {"SatGlucose", "SatGlucoseOld"}) {
        SCOPED_TRACE(method);
        Options options;
        SatTest::build(problem, options);
        auto solver = Solvers::makeSolver(method, 2, Solvers::Settings());
        solver->enableDiagnosticOutput();
        SatTest::RecordingRelay relay;
        EXPECT_EQ(solver->Solve(options, relay), Result::NoSolutionWithinBounds);
        EXPECT_EQ(statisticsOf(*solver).size(), 2u);
        SatTest::RecordingGatherer gathered;
        solver->getResults(gathered);
        const std::string& text = gathered.diagnostics;
        const std::string line = "letter b cannot balance within the bounds\n";
        const size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_LT(text.find("bound for X: 1\n"), first) << text;
        EXPECT_LT(text.find("Created 2 states for MDD! \n"), first) << text;
        EXPECT_LT(text.find("bound for X: 4\n"), text.find(line, first + 1)) << text;
        EXPECT_TRUE(text.size() >= line.size() &&
                    text.compare(text.size() - line.size(), line.size(), line) == 0)
            << text;
    }
}
