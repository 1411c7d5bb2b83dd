// Every method of the method table on problems built through the library's interface, far
// beyond what a problem file can declare: names of many characters, hundreds of variables,
// letters beyond a-z. And two solves in one process, which must not see each other.

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "sat/solver.h"
#include "sat_problems.h"
#include "solvers/methods.h"
#include "stream_capture.h"
#include "words/solution.h"

using namespace Words;
using Solvers::Result;

namespace {

// x0 c x1 c ... x199 c = l0 c l1 c ... with the letters l0, l1, ... cycling through 29 letters and
// c the thirtieth: each variable must hold exactly the letter below it. A wrong guess clashes at
// the next c at once, so every method finds the solution quickly.
struct LargeProblem {
    static constexpr int variables = 200;
    static constexpr int terminals = 30;

    LargeProblem() {
        Context& ctx = options.context;
        for (int t = 0; t < terminals; ++t)
            letters.push_back(ctx.addTerminal("letter" + std::to_string(t), 0x3B1 + t)); // Greek
        for (int v = 0; v < variables; ++v)
            names.push_back(ctx.addVariable("x" + std::to_string(v)));
        Equation equation;
        equation.ctx = &ctx;
        IEntry* separator = letters.back();
        for (int v = 0; v < variables; ++v) {
            equation.lhs.append(names[v]);
            equation.lhs.append(separator);
            equation.rhs.append(letterOf(v));
            equation.rhs.append(separator);
        }
        options.equations.push_back(equation);
    }

    IEntry* letterOf(int v) const { return letters[v % (terminals - 1)]; }

    Options options;
    std::vector<IEntry*> letters;
    std::vector<IEntry*> names;
};

// The number each method gets: one letter per variable.
uint64_t oneLetter(const Solvers::Method& method) {
    switch (method.meaning) {
    case Solvers::NumberMeaning::Iterations:
    case Solvers::NumberMeaning::LettersPerVariable:
        return 1;
    default:
        return 0;
    }
}

// Every variable's value, in declaration order.
std::string spelled(const Substitution& s, const Context& ctx) {
    std::ostringstream os;
    for (Variable* var : ctx.getVariableAlphabet()) {
        auto value = s.find(var);
        os << var->getRepr() << "=" << (value == s.end() ? Word() : value->second) << ";";
    }
    return os.str();
}

// What each iteration of a SAT solver's last solve cost.
const std::vector<Sat::IterationStatistics>& statisticsOf(const Solvers::Solver& solver) {
    if (const auto* fresh = dynamic_cast<const Sat::Solver<true>*>(&solver))
        return fresh->iterationStatistics();
    return dynamic_cast<const Sat::Solver<false>&>(solver).iterationStatistics();
}

} // namespace

TEST(Methods, SolveAProblemOfTwoHundredVariablesAndThirtyLetters) {
    for (const Solvers::Method& method : Solvers::methods()) {
        SCOPED_TRACE(method.keyword);
        LargeProblem problem;
        const Options reference = problem.options;
        auto solver = Solvers::makeSolver(method.keyword, oneLetter(method), Solvers::Settings());
        SatTest::RecordingRelay relay;
        ASSERT_EQ(solver->Solve(problem.options, relay), Result::HasSolution);
        SatTest::RecordingGatherer gatherer;
        solver->getResults(gatherer);
        EXPECT_TRUE(satisfies(reference, gatherer.substitution));
        for (int v = 0; v < LargeProblem::variables; ++v) {
            const Word& value = gatherer.substitution[problem.names[v]];
            ASSERT_EQ(value.characters(), 1u) << problem.names[v]->getRepr();
            EXPECT_EQ(value[0], problem.letterOf(v));
        }
    }
}

TEST(Methods, NamesOfOneCharacterFollowTheCaseConventionOnlyThere) {
    // Long names follow no convention; a one-character variable must be upper-case.
    for (bool lowerCaseVariable : {false, true}) {
        Options options;
        IEntry* a = options.context.addTerminal("a", 'a');
        IEntry* x = options.context.addVariable(lowerCaseVariable ? "x" : "xs");
        Equation equation;
        equation.ctx = &options.context;
        equation.lhs.append(x);
        equation.rhs.append(a);
        options.equations.push_back(equation);
        auto solver = Solvers::makeSolver("SatGlucose", 1, Solvers::Settings());
        SatTest::RecordingRelay relay;
        StreamCapture offender(std::cerr);
        EXPECT_EQ(solver->Solve(options, relay),
                  lowerCaseVariable ? Result::Undecided : Result::HasSolution);
        EXPECT_EQ(offender.text(), lowerCaseVariable ? "x\n" : "");
    }
}

TEST(Methods, TwoSatSolvesInOneProcessGiveTheAnswersOfTwoProcesses) {
    const SatTest::Problem first{"XYZ", "ab", {{"XaY", "YaX"}, {"Xb", "bX"}}, {}};
    const SatTest::Problem second{"XY", "ab", {{"XYa", "aXY"}, {"X", "bY"}}, {}};
    for (const char* keyword : {"SatGlucose", "SatGlucoseOld"}) {
        SCOPED_TRACE(keyword);
        auto run = [&](const SatTest::Problem& problem) {
            Options options;
            SatTest::build(problem, options);
            auto solver = Solvers::makeSolver(keyword, 3, Solvers::Settings());
            SatTest::RecordingRelay relay;
            const Result result = solver->Solve(options, relay);
            SatTest::RecordingGatherer gatherer;
            if (result == Result::HasSolution)
                solver->getResults(gatherer);
            std::string bounds;
            for (const auto& stats : statisticsOf(*solver))
                bounds += std::to_string(stats.bound) + " " + std::to_string(stats.variables) +
                          " " + std::to_string(stats.clauses) + ";";
            return std::string(resultName(result)) + " " + bounds + " " +
                   spelled(gatherer.substitution, options.context);
        };
        const std::string alone = run(second);
        run(first);
        EXPECT_EQ(run(second), alone);
    }
}
