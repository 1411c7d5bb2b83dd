// The search as a resumable process and the solver's bound: slices of one system each reach the
// same verdict as one run, a spent budget is never a verdict, and the diagnostics come with every
// verdict.

#include <gtest/gtest.h>

#include "nielsen/adapter.h"
#include "nielsen/search.h"
#include "nielsen_fixture.h"

using namespace NielsenTest;
using Words::Constraints::Cmp;
using Verdict = Words::Nielsen::Outcome;
using Words::Solvers::Result;

namespace {

struct Sliced {
    Problem problem;
    Verdict verdict;
};

const std::vector<Sliced>& slicedCases() {
    static const std::vector<Sliced> cases = {
        {{"XY",
          "ab",
          {{"XabY", "YbaX"}},
          {{{{'X', 1}, {'Y', -1}}, Cmp::GEq, 0}, {{{'X', 1}, {'Y', -1}}, Cmp::LEq, 0}}},
         Verdict::Unsat},
        {{"AB", "ab", {{"AabB", "BbaA"}}, {{{{'A', 1}}, Cmp::GEq, 12}, {{{'B', 1}}, Cmp::GEq, 12}}},
         Verdict::Sat},
        {{"XYZ", "ab", {{"Xa", "aX"}, {"YaZ", "ZbY"}}, {}}, Verdict::Unsat},
        {{"XYZ",
          "ab",
          {{"Xab", "baX"}, {"YZ", "ZY"}},
          {{{{'X', 1}}, Cmp::GEq, 7}, {{{'Y', 1}}, Cmp::GEq, 1}}},
         Verdict::Sat},
        {{"XYZ", "ab", {{"XYZaabb", "ababXYZ"}}, {}}, Verdict::Unsat},
    };
    return cases;
}

Words::Nielsen::Problem translated(const Problem& p) {
    Words::Options options;
    SatTest::build(p, options);
    return Words::Nielsen::translate(options).problem;
}

TEST(NielsenSearch, SlicesReachTheVerdictOfOneRun) {
    for (const Sliced& c : slicedCases()) {
        SCOPED_TRACE(describe(c.problem));
        for (bool lengthFirst : {true, false}) {
            Words::Nielsen::SearchSettings settings;
            settings.lengthFirst = lengthFirst;
            Words::Nielsen::Search whole(translated(c.problem), settings);
            EXPECT_EQ(whole.run(0), c.verdict);

            Words::Nielsen::Search sliced(translated(c.problem), settings);
            Verdict o = Verdict::BudgetSpent;
            int slices = 0;
            while (o == Verdict::BudgetSpent && slices < 100000) {
                o = sliced.run(1);
                ++slices;
            }
            EXPECT_EQ(o, c.verdict);
            EXPECT_EQ(sliced.run(1), c.verdict) << "a final verdict stays";
            if (c.verdict == Verdict::Sat) {
                EXPECT_TRUE(Words::Nielsen::solves(translated(c.problem), sliced.solution()));
            }
            EXPECT_EQ(sliced.statistics().explored, whole.statistics().explored);
        }
    }
}

// A raised stop ends the search at its next system; an interrupted integer library (how another
// thread hurries a stopped search) fails every later call, which may end the search Unknown but
// never in the wrong verdict.
TEST(NielsenSearch, AStopOrAnInterruptedLibraryIsNeverAWrongVerdict) {
    for (const Sliced& c : slicedCases()) {
        SCOPED_TRACE(describe(c.problem));
        Words::Solvers::StopFlag stop;
        stop.raise();
        Words::Nielsen::Search stopped(translated(c.problem));
        stopped.stopOn(&stop);
        EXPECT_THROW(stopped.run(0), Words::Solvers::Stopped);

        for (uint64_t before : {0, 1, 8}) {
            Words::Nielsen::Search search(translated(c.problem));
            if (before != 0)
                search.run(before);
            search.interrupt();
            const Verdict o = search.run(0);
            EXPECT_TRUE(o == Verdict::Unknown || o == c.verdict) << before;
            if (o == Verdict::Sat) {
                EXPECT_TRUE(Words::Nielsen::solves(translated(c.problem), search.solution()));
            }
        }
    }
}

TEST(NielsenSearch, BoundEndsUndecidedWithDiagnostics) {
    const Problem p = slicedCases()[0].problem;
    Words::Nielsen::SearchSettings settings;
    settings.lengthFirst = false;
    const auto few = solve(p, 1, settings);
    EXPECT_EQ(few.result, Result::Undecided);
    EXPECT_EQ(statistic(few, "systems explored"), 1);
    const auto all = solve(p, 0, settings);
    EXPECT_EQ(all.result, Result::NoSolution);
    EXPECT_GT(statistic(all, "systems explored"), 1);
    for (const char* name : {"systems explored", "pruned by lengths", "subsumed",
                             "cycles accelerated", "maximum depth"})
        EXPECT_GE(statistic(all, name), 0) << name;
}

} // namespace

// A root of hundreds of symbols tries the lengths of a point of its conditions, found without a
// minimisation: it decides both ways before any system is explored.
TEST(NielsenSearch, ALargeRootIsDecidedByAPointOfItsConditions) {
    const std::string as(150, 'a');
    const std::string bs(150, 'b');
    struct Case {
        Problem problem;
        Result verdict;
    };
    const Case cases[] = {
        {{"X", "ab", {{"X" + as, as + "X"}}, {}}, Result::HasSolution},
        {{"XY", "ab", {{"X" + as + "Y", "Y" + bs + "X"}}, {}}, Result::NoSolution}, // letter counts
        {{"X", "ab", {{"X" + as, as + "X"}}, {{{{'X', 1}}, Words::Constraints::Cmp::GEq, 7}}},
         Result::HasSolution},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.problem));
        const auto o = solve(c.problem, 0);
        EXPECT_EQ(o.result, c.verdict);
        EXPECT_EQ(o.fault, "");
        EXPECT_EQ(statistic(o, "systems explored"), 0);
    }
}
