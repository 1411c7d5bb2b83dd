// The SAT method in turns and the strategy's shares: an iteration stopped between any two of its
// steps and resumed answers as the iteration run whole (held against brute force too) and
// searches as it does, and the shares of the time follow the Nielsen method's progress; a SAT
// step foreseen to be long waits for the Nielsen method's share beside it, and a step many times
// larger than any built so far is not foreseen short.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "auto/shares.h"
#include "sat/encoding.h"
#include "sat/solver.h"
#include "sat_problems.h"

using namespace Words;
using Solvers::Result;

namespace {

// Iterations 1 to last of the SAT method run whole, and the same stepped, stopped after every
// stopEvery-th step and resumed; both runs as they ended.
struct WholeAndStepped {
    WholeAndStepped(const SatTest::Problem& problem, const Sat::SearchTurns& turns, int last,
                    int stopEvery)
        : settings(withTurns(turns)), solver(static_cast<unsigned long>(last), settings) {
        SatTest::build(problem, whole);
        SatTest::RecordingRelay relay;
        wholeResult = solver.Solve(whole, relay);
        SatTest::build(problem, stepped);
        steps = std::make_unique<Sat::Stepped<true>>(stepped, settings);
        int asked = 0;
        const Sat::Stop stop = [&] { return ++asked % stopEvery == 0; };
        do {
            steppedResult = steps->advance(stop);
            if (!steps->isFinished())
                ++resumptions;
        } while (!steps->isFinished() &&
                 steps->currentIteration() <= static_cast<unsigned long>(last));
    }
    static Solvers::Settings withTurns(const Sat::SearchTurns& turns) {
        Solvers::Settings settings;
        settings.satTurns = turns;
        return settings;
    }

    Solvers::Settings settings;
    Options whole;
    Sat::Solver<true> solver;
    Result wholeResult = Result::Undecided;
    Options stepped;
    std::unique_ptr<Sat::Stepped<true>> steps;
    Result steppedResult = Result::Undecided;
    int resumptions = 0;
};

// One or two equations over the variables, planted ones in percent of them, and a length
// constraint in percent of the problems.
SatTest::Problem randomProblem(SatTest::RandomPieces& pieces, const std::string& variables,
                               int plantedPercent, int constraintPercent) {
    SatTest::Problem problem{variables, "ab", {}, {}};
    for (int k = 1 + pieces.pick(2); k > 0; --k)
        problem.equations.push_back(pieces.chance(plantedPercent)
                                        ? pieces.planted(variables)
                                        : pieces.randomEquation(variables));
    if (pieces.chance(constraintPercent))
        problem.constraints.push_back(pieces.constraint(variables));
    return problem;
}

// The answers of the two runs agree, the models solve the problem, and a solution brute force
// finds within 4 letters is found by both.
void compareSteppedWithWhole(const SatTest::Problem& problem, const Sat::SearchTurns& turns,
                             int stopEvery, int& resumptions) {
    constexpr int last = 3; // bounds 1, 4, 9
    SCOPED_TRACE(SatTest::describe(problem, last) + " stopping every " + std::to_string(stopEvery));
    const WholeAndStepped run(problem, turns, last, stopEvery);
    resumptions += run.resumptions;
    const Result wholeResult = run.wholeResult;
    const Result steppedResult = run.steppedResult;

    const bool wholeFound = wholeResult == Result::HasSolution;
    const bool steppedFound = steppedResult == Result::HasSolution;
    EXPECT_EQ(wholeFound, steppedFound) << resultName(wholeResult) << " whole";
    if (steppedFound) {
        EXPECT_EQ(SatTest::checkSubstitution(problem, run.stepped, run.steps->solution()), "");
    }
    if (wholeResult == Result::NoSolution) {
        EXPECT_EQ(steppedResult, Result::NoSolution);
    }
    // Without a terminal in any equation the method gives up on length constraints.
    if ((problem.constraints.empty() || SatTest::anyTerminal(problem)) &&
        SatTest::bruteForce(problem, 4)) {
        EXPECT_TRUE(steppedFound) << "brute force found a solution within 4 letters";
    }
}

TEST(SatTurns, AnIterationStoppedAndResumedAnswersAsOneRunWhole) {
    SatTest::RandomPieces pieces(2312, {7, 9, 8});
    // The default phases, and phases of one conflict or vector each, so that every phase of the
    // search is stopped and resumed.
    const Sat::SearchTurns defaults;
    const Sat::SearchTurns short_{1, 1, 1};
    int resumptions = 0;
    for (int round = 0; round < 150; ++round) {
        const SatTest::Problem problem = randomProblem(pieces, "XYZ", 60, 40);
        const int stopEvery = 1 + pieces.pick(3);
        compareSteppedWithWhole(problem, round % 2 == 0 ? defaults : short_, stopEvery,
                                resumptions);
    }
    EXPECT_GT(resumptions, 300); // the runs were stopped, many times over
}

// A stop costs no work: the iterations stopped between any two steps and resumed search as the
// iterations run whole do, vector for vector (the length-first search's vectors here take few
// conflicts each, so no slice of conflicts ends within one), and find the same model. Slices
// that cut a vector's search short each restart the SAT library's search and lead it elsewhere.
TEST(SatTurns, AStoppedIterationSearchesAsTheWholeOne) {
    SatTest::RandomPieces pieces(907, {10, 12, 10});
    const Sat::SearchTurns short_{1, 1, 1}; // the length-first search from the first conflict
    int withVectors = 0;
    for (int round = 0; round < 60; ++round) {
        const SatTest::Problem problem = randomProblem(pieces, "XYZW", 50, 50);
        const int stopEvery = 1 + pieces.pick(3);
        SCOPED_TRACE(SatTest::describe(problem, 3) + " stopping every " +
                     std::to_string(stopEvery));
        WholeAndStepped run(problem, short_, 3, stopEvery);
        const auto& wholeIterations = run.solver.iterationStatistics();
        const auto& steppedIterations = run.steps->iterationStatistics();
        // The stepped run may go on into the next iteration before it is asked to stop.
        ASSERT_GE(steppedIterations.size(), wholeIterations.size());
        for (size_t k = 0; k < wholeIterations.size(); ++k) {
            EXPECT_EQ(steppedIterations[k].lengthVectors, wholeIterations[k].lengthVectors)
                << "iteration " << k + 1;
            EXPECT_EQ(steppedIterations[k].result, wholeIterations[k].result);
            withVectors += wholeIterations[k].lengthVectors > 0;
        }
        if (run.wholeResult == Result::HasSolution) {
            ASSERT_EQ(run.steppedResult, Result::HasSolution);
            SatTest::RecordingGatherer gathered;
            run.solver.getResults(gathered);
            for (char v : problem.variables)
                EXPECT_EQ(SatTest::valueOf(run.steps->solution(), run.stepped.context, v),
                          SatTest::valueOf(gathered.substitution, run.whole.context, v))
                    << "variable " << v;
        }
    }
    EXPECT_GT(withVectors, 15); // the length-first search ran in many iterations
}

// What a strategy weighs before a step it cannot stop: the clauses the iteration under way has
// still to build, known once its first step made the estimate, counting down to none.
TEST(SatTurns, TheClausesToBuildAreForeseenAfterTheFirstStepAndCountDown) {
    Options options;
    SatTest::build({"XY", "ab", {{"XaYbX", "XaYbX"}, {"XaY", "YaX"}}, {}}, options);
    Solvers::Settings settings;
    Sat::Stepped<true> steps(options, settings, 3); // bound 9, and X = Y solves it
    EXPECT_EQ(steps.clausesToBuild(), 0);           // nothing started
    std::vector<double> seen;
    const Result result = steps.advance([&] {
        seen.push_back(steps.clausesToBuild());
        return false;
    });
    EXPECT_EQ(result, Result::HasSolution);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_GT(seen.front(), 0);
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend())) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(steps.clausesToBuild(), 0);
}

// Turns that take the slice they are given, up to a cost of their own: the Nielsen method's
// frontier shrinks from turn to turn or grows.
double nielsenFraction(bool shrinking, uint64_t percent) {
    Auto::Shares shares(percent);
    uint64_t frontier = 1000000;
    for (int turn = 0; turn < 2000; ++turn) {
        switch (shares.next()) {
        case Auto::Method::Nielsen:
            frontier = shrinking ? frontier - 1 : frontier + 1;
            shares.nielsenTurn(std::min(shares.sliceOf(Auto::Method::Nielsen), 0.03), frontier);
            break;
        case Auto::Method::Sat:
            shares.satTurn(std::min(shares.sliceOf(Auto::Method::Sat), 0.5));
            break;
        case Auto::Method::None:
            ADD_FAILURE();
            break;
        }
    }
    const double nielsen = shares.secondsOf(Auto::Method::Nielsen);
    return nielsen / (nielsen + shares.secondsOf(Auto::Method::Sat));
}

TEST(AutoShares, TheSharesFollowProgress) {
    struct Case {
        bool shrinking;
        uint64_t percent;
        double fraction; // of the time the Nielsen method gets
    };
    const Case cases[] = {
        {false, 50, 0.5},
        {true, 50, 1 - 0.5 / Auto::Shares::progressLead},
        {false, 20, 0.2},
        {true, 20, 1 - 0.8 / Auto::Shares::progressLead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + (c.shrinking ? "%, shrinking" : "%, growing"));
        EXPECT_NEAR(nielsenFraction(c.shrinking, c.percent), c.fraction, 0.02)
            << nielsenFraction(c.shrinking, c.percent);
    }
}

// When the first of two methods would end alone after t seconds, the turns end it within a
// bounded multiple of t and two least turns: the turns grow with the time used. Each turn here
// takes its whole slice, or what its method still needs.
TEST(AutoShares, TheFasterMethodEndsWithinABoundedMultipleOfItsTimeAlone) {
    struct Case {
        double nielsen; // seconds each method needs alone
        double sat;
    };
    const double never = 1e9;
    const Case cases[] = {{0.002, never}, {never, 0.002}, {0.02, never}, {never, 0.02}, {0.3, 0.3},
                          {0.3, never},   {never, 0.3},   {5, 7},        {7, 5},        {never, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nielsen) + " s and " + std::to_string(c.sat) + " s alone");
        Auto::Shares shares(50);
        double nielsenLeft = c.nielsen;
        double satLeft = c.sat;
        int turns = 0;
        while (nielsenLeft > 0 && satLeft > 0 && turns < 10000) {
            ++turns;
            if (shares.next() == Auto::Method::Nielsen) {
                const double used = std::min(shares.sliceOf(Auto::Method::Nielsen), nielsenLeft);
                nielsenLeft -= used;
                shares.nielsenTurn(used, 10);
            } else {
                const double used = std::min(shares.sliceOf(Auto::Method::Sat), satLeft);
                satLeft -= used;
                shares.satTurn(used);
            }
        }
        const double total =
            shares.secondsOf(Auto::Method::Nielsen) + shares.secondsOf(Auto::Method::Sat);
        const double faster = std::min(c.nielsen, c.sat);
        // Beyond the halves and the quarter of the time used a turn may run over, at most two
        // least turns.
        EXPECT_LE(total, 2.75 * faster + 2 * Auto::Shares::minimumSlice) << turns << " turns";
        EXPECT_LE(turns, 80); // few turns, as they grow
    }
}

TEST(AutoShares, AMethodThatEndedLeavesEveryTurnToTheOther) {
    Auto::Shares shares(50);
    shares.nielsenTurn(1, 10);
    EXPECT_EQ(shares.next(), Auto::Method::Sat);
    // Up to its share, and a quarter of the time used beyond.
    EXPECT_DOUBLE_EQ(shares.sliceOf(Auto::Method::Sat), 1.25);
    EXPECT_DOUBLE_EQ(shares.sliceOf(Auto::Method::Nielsen), 0.25);
    shares.end(Auto::Method::Sat);
    EXPECT_EQ(shares.next(), Auto::Method::Nielsen);
    shares.end(Auto::Method::Nielsen);
    EXPECT_EQ(shares.next(), Auto::Method::None);

    Auto::Shares alone(50);
    alone.end(Auto::Method::Nielsen);
    EXPECT_EQ(alone.next(), Auto::Method::Sat);
    EXPECT_EQ(alone.sliceOf(Auto::Method::Sat), std::numeric_limits<double>::infinity());
}

TEST(AutoShares, ASatStepForeseenLongWaitsForTheNielsenShareBesideIt) {
    for (const uint64_t percent : {50, 20}) {
        SCOPED_TRACE(std::to_string(percent) + "%");
        const double share = static_cast<double>(percent) / 100;
        Auto::Shares shares(percent);
        shares.nielsenTurn(0.05, 10);
        shares.satTurn(0.01);
        shares.satWaits(1); // a second foreseen
        // The Nielsen method runs until its share of the time counts the step as the SAT
        // method's, in turns as long as ever.
        int nielsenTurns = 0;
        while (shares.next() == Auto::Method::Nielsen) {
            ++nielsenTurns;
            shares.nielsenTurn(std::min(shares.sliceOf(Auto::Method::Nielsen), 0.1), 10);
        }
        ASSERT_EQ(shares.next(), Auto::Method::Sat);
        EXPECT_GE(nielsenTurns, 1);
        const double nielsen = shares.secondsOf(Auto::Method::Nielsen);
        EXPECT_GE(nielsen * (1 - share), 1.01 * share - 1e-9);
        // Then the SAT turn has room for the step.
        EXPECT_GE(shares.sliceOf(Auto::Method::Sat), 1.0);
        shares.satTurn(1);
        // The wait ended with the turn: the shares are the plain ones again.
        const double sat = shares.secondsOf(Auto::Method::Sat);
        EXPECT_EQ(shares.next(),
                  nielsen * (1 - share) <= sat * share ? Auto::Method::Nielsen : Auto::Method::Sat);
    }

    // A method that ended leaves the turns to the other, waits or not.
    Auto::Shares alone(50);
    alone.end(Auto::Method::Nielsen);
    alone.satWaits(5);
    EXPECT_EQ(alone.next(), Auto::Method::Sat);
    EXPECT_EQ(alone.sliceOf(Auto::Method::Sat), std::numeric_limits<double>::infinity());
}

// What the encoding still to build is foreseen to take, from the iterations built before: a small
// iteration built fast does not make an encoding ten times its size look fast too.
TEST(AutoShares, AStepManyTimesLargerThanAnyBuiltIsNotForeseenShort) {
    auto built = [](long clauses, double milliseconds) {
        Sat::IterationStatistics iteration{};
        iteration.clauses = clauses;
        iteration.encodingMilliseconds = milliseconds;
        return iteration;
    };
    const double guess = Auto::guessedSecondsPerClause;
    struct Case {
        std::vector<Sat::IterationStatistics> iterations;
        double clausesToBuild;
        double seconds;
    };
    const Case cases[] = {
        {{}, 2e6, 2e6 * guess},
        // 0.025 microseconds a clause: at that rate up to four times the largest built, then at
        // the guess, which is higher.
        {{built(400000, 10)}, 1e6, 0.025},
        {{built(400000, 10)}, 1.6e6, 0.04},
        {{built(400000, 10)}, 4e6, 4e6 * guess},
        {{built(4000, 0.1), built(400000, 10)}, 4e6, 4e6 * guess},
        // A measured time above the guess stands at any size.
        {{built(400000, 4000)}, 4e6, 40},
        // Iterations of few clauses say little: the guess.
        {{built(500, 50)}, 1e5, 1e5 * guess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clausesToBuild) + " clauses after " +
                     std::to_string(c.iterations.size()) + " iterations");
        EXPECT_NEAR(Auto::foreseenEncodingSeconds(c.iterations, c.clausesToBuild), c.seconds,
                    1e-9 + 1e-9 * c.seconds);
    }
}

} // namespace
