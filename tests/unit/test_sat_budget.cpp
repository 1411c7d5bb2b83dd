// The memory budget of the SAT iterations: the estimate of an iteration's encoding against what
// is built, the iterations past the budget never built, and a process that stays within it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "auto/solver.h"
#include "host/linux.h"
#include "sat/solver.h"
#include "sat_problems.h"

using namespace Words;
using Solvers::Result;

namespace {

// Every message a solver sends, a line each.
std::string text(const SatTest::RecordingRelay& relay) {
    std::string all;
    for (const std::string& message : relay.messages)
        all += message + "\n";
    return all;
}

// Each iteration's tables grow with the fourth power of its number, and the sides start with
// different letters, so no iteration finds a model.
const SatTest::Problem growing = {"XYZ", "ab", {{"aXYZXYZXYZb", "bZYXZYXZYXa"}}, {}};

template <bool B>
std::vector<Sat::IterationStatistics> iterations(const SatTest::Problem& problem, int bound,
                                                 uint64_t budgetMiB, Result& result,
                                                 std::string& messages) {
    Options options;
    SatTest::build(problem, options);
    Solvers::Settings settings;
    settings.satMemory = budgetMiB;
    Sat::Solver<B> solver(static_cast<unsigned long>(bound), settings);
    SatTest::RecordingRelay relay;
    result = solver.Solve(options, relay);
    messages = text(relay);
    return solver.iterationStatistics();
}

} // namespace

// The count follows the clauses the encoding adds; the library stores fewer when some are
// already satisfied or a conflict ends the additions early, never more.
TEST(SatBudget, TheEstimateCountsEveryClauseOfTheIteration) {
    SatTest::RandomPieces pieces(2612, {6, 8, 6});
    double estimated = 0;
    double built = 0;
    for (int round = 0; round < 60; ++round) {
        SatTest::Problem problem{"XYZ", "ab", {}, {}};
        for (int k = 1 + pieces.pick(2); k > 0; --k)
            problem.equations.push_back(pieces.planted("XYZ"));
        if (pieces.chance(40))
            problem.constraints.push_back(pieces.constraint("XYZ"));
        SCOPED_TRACE(SatTest::describe(problem, 3));
        for (bool fresh : {true, false}) {
            Result result;
            std::string messages;
            const auto stats = fresh ? iterations<true>(problem, 3, 0, result, messages)
                                     : iterations<false>(problem, 3, 0, result, messages);
            for (const auto& s : stats) {
                if (s.variables == 0) // decided before the encoding
                    continue;
                EXPECT_GE(s.estimatedClauses, static_cast<double>(s.clauses));
                estimated += s.estimatedClauses;
                built += static_cast<double>(s.clauses);
            }
        }
    }
    ASSERT_GT(built, 10000);
    EXPECT_LT(estimated, 2 * built); // an estimate, not a bound in the clouds
}

TEST(SatBudget, AnIterationPastTheBudgetIsNotBuiltAndEndsTheSolve) {
    for (bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "new automaton" : "old automaton");
        Result result;
        std::string messages;
        const auto stats = fresh ? iterations<true>(growing, 1000, 16, result, messages)
                                 : iterations<false>(growing, 1000, 16, result, messages);
        ASSERT_GE(stats.size(), 2u);
        EXPECT_EQ(result, Result::Undecided); // nothing is proved about the larger bounds
        for (size_t i = 0; i + 1 < stats.size(); ++i) {
            EXPECT_FALSE(stats[i].overBudget);
            EXPECT_LE(stats[i].estimatedBytes, 16.0 * 1048576);
        }
        EXPECT_TRUE(stats.back().overBudget);
        EXPECT_GT(stats.back().estimatedBytes, 16.0 * 1048576);
        EXPECT_EQ(stats.back().variables, 2); // the two constants, nothing of the encoding
        EXPECT_NE(messages.find("SAT iteration " + std::to_string(stats.size()) + " skipped"),
                  std::string::npos)
            << messages;
    }
}

// Run alone in a child process, the method's peak stays near its budget; without the budget
// the same iterations would take gigabytes.
TEST(SatBudgetDeathTest, TheProcessStaysWithinTheBudget) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers keep freed memory and shadow memory of their own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers keep freed memory and shadow memory of their own";
#endif
#endif
    for (Sat::Library library : {Sat::Library::MiniSat, Sat::Library::CaDiCaL}) {
        SCOPED_TRACE(Sat::nameOf(library));
        auto run = [&] {
            const uint64_t before = Host::peakResidentBytes();
            Options options;
            SatTest::build({"X", "ab", {{"aXXbX", "XbXXa"}}, {}}, options);
            Solvers::Settings settings;
            settings.satLibrary = library;
            settings.satMemory = 64;
            Sat::Solver<true> solver(1000, settings);
            Solvers::QuietRelay quiet;
            const Result result = solver.Solve(options, quiet);
            const uint64_t grown = Host::peakResidentBytes() - before;
            std::_Exit(result == Result::Undecided && grown < (96u << 20) ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
}

// The strategy leaves the rest of the time to the Nielsen search once an iteration would pass
// the budget: no SAT turn follows, and the search finds a solution.
TEST(SatBudget, TheStrategyGivesUpTheSatTurnsPastTheBudget) {
    Options options;
    SatTest::build({"XYZWUV", "ab", {{"UVXbWXZYVb", "WaYWXWaUZaZY"}}, {}}, options);
    Solvers::Settings settings;
    settings.satMemory = 1;
    Auto::Solver strategy(0, settings);
    strategy.enableDiagnosticOutput();
    SatTest::RecordingRelay relay;
    EXPECT_EQ(strategy.Solve(options, relay), Result::HasSolution);
    const std::string messages = text(relay);
    const size_t skipped = messages.find("Auto: SAT iteration 2 skipped: its encoding would take");
    ASSERT_NE(skipped, std::string::npos) << messages;
    EXPECT_EQ(messages.find("SAT iteration", skipped + 20), std::string::npos) << messages;
    EXPECT_NE(messages.find("Nielsen turn of 512 systems (peak "), std::string::npos) << messages;
}
