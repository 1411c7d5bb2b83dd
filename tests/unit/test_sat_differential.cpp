// Both SAT encodings on both SAT libraries, with and without the simplifiers before them, against
// a brute-force reference on small random problems. The reference
// enumerates every substitution over the problem's terminals in which no variable is longer than
// the length bound of the solver's last iteration. A solver must find a solution whenever the
// reference does, every substitution it returns must satisfy all equations and constraints, and
// it may call a problem unsolvable only when it truly is.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "sat/solver.h"
#include "sat_problems.h"
#include "simplify/step.h"
#include "solvers/methods.h"

using namespace Words;
using SatTest::anyTerminal;
using SatTest::bruteForce;
using SatTest::checkSubstitution;
using SatTest::holds;
using SatTest::LengthConstraint;
using SatTest::Problem;
using SatTest::solves;
using SatTest::substitute;
using SatTest::Values;
using Words::Constraints::Cmp;
using Words::Solvers::Result;

namespace {

class Generator : public SatTest::RandomPieces {
  public:
    explicit Generator(unsigned seed) : RandomPieces(seed, {6, 6, 5}) {}

    Problem next() {
        Problem problem;
        problem.variables = chance(50) ? "XY" : "XYZ";
        problem.terminals = "ab";
        switch (pick(14)) {
        case 0: // every equation holds as written; only the constraints matter
            problem.equations.push_back(chance(50) ? std::make_pair("aXb", "aXb")
                                                   : std::make_pair("ab", "ab"));
            problem.constraints.push_back(constraint(problem.variables));
            break;
        case 1: // trimming leaves no terminal behind
            problem.equations.push_back({"a" + side("XY", 3), "a" + side("XY", 3)});
            problem.constraints.push_back(constraint(problem.variables));
            break;
        case 2: // a constraint on a variable of no equation
            problem.variables = "XYZ";
            problem.equations.push_back({side("XYab", 5), side("XYab", 5)});
            problem.constraints.push_back({{{'Z', chance(50) ? 1 : -1}}, randomCmp(), pick(4)});
            break;
        case 3: // sides whose common prefix and suffix overlap, as ab against abab
        case 4: {
            const std::string period = side("XYab", 2) + (chance(50) ? "a" : "b");
            const std::string shared = chance(50) ? side("XY", 1) : "";
            std::string left = shared;
            std::string right = shared;
            for (int k = 1 + pick(2); k > 0; --k)
                left += period;
            for (int k = 1 + pick(3); k > 0; --k)
                right += period;
            problem.equations.push_back(chance(50) ? std::make_pair(left, right)
                                                   : std::make_pair(right, left));
            break;
        }
        case 5: // definitions of variables, which the simplifiers substitute
        case 6:
            for (int count = 1 + pick(2); count > 0; --count) {
                std::string defined(
                    1, problem.variables[pick(static_cast<int>(problem.variables.size()))]);
                std::string word = side(problem.variables + "ab", 3);
                problem.equations.push_back(chance(50) ? std::make_pair(defined, word)
                                                       : std::make_pair(word, defined));
            }
            if (chance(60))
                problem.constraints.push_back(constraint(problem.variables));
            break;
        default:
            for (int count = chance(70) ? 1 : 2; count > 0; --count)
                problem.equations.push_back(chance(50) ? planted(problem.variables)
                                                       : randomEquation(problem.variables));
            if (chance(40))
                for (int count = 1 + pick(2); count > 0; --count)
                    problem.constraints.push_back(constraint(problem.variables));
        }
        return problem;
    }
};

// A verdict that claims something about the whole problem: a solution exists, or none does.
enum class Claim { Solvable, Unsolvable, Open };

Claim claimOf(Result r) {
    if (r == Result::HasSolution)
        return Claim::Solvable;
    return r == Result::NoSolution ? Claim::Unsolvable : Claim::Open;
}

// Runs the simplifiers on a copy of the problem and then, when they leave it open, the solver on
// what they left. Every answer is checked against the problem as written, and no claim may
// contradict the claim of the solver alone.
// The method's solver, running library.
std::unique_ptr<Solvers::Solver> makeSolver(const char* method, int iterations,
                                            Sat::Library library) {
    Solvers::Settings settings;
    settings.satLibrary = library;
    return Solvers::makeSolver(method, iterations, settings);
}

void checkWithSimplification(const char* method, Sat::Library library, const Problem& problem,
                             int iterations, Claim withoutSimplifying) {
    Options working;
    SatTest::build(problem, working);
    const Options reference = working;
    Substitution ground;
    Claim claim = Claim::Open;
    switch (Simplify::simplifyProblem(working, reference, ground)) {
    case Simplify::SimplifierResult::Satisfied:
        claim = Claim::Solvable;
        EXPECT_EQ(checkSubstitution(problem, reference, ground), "") << "from the simplifiers";
        break;
    case Simplify::SimplifierResult::Unsatisfiable:
        claim = Claim::Unsolvable;
        EXPECT_FALSE(bruteForce(problem, 4)) << "the simplifiers said unsatisfiable";
        break;
    case Simplify::SimplifierResult::Unresolved: {
        auto solver = makeSolver(method, iterations, library);
        SatTest::RecordingRelay relay;
        const Result result = solver->Solve(working, relay);
        claim = claimOf(result);
        if (result == Result::HasSolution) {
            SatTest::RecordingGatherer gatherer;
            solver->getResults(gatherer);
            EXPECT_EQ(checkSubstitution(problem, reference, gatherer.substitution), "")
                << "after simplification";
        } else if (result == Result::NoSolution) {
            EXPECT_FALSE(bruteForce(problem, 4)) << "no solution after simplification";
        }
        break;
    }
    }
    if (claim != Claim::Open && withoutSimplifying != Claim::Open) {
        EXPECT_EQ(claim, withoutSimplifying) << "simplification changed the verdict";
    }
}

void compareWithBruteForce(const char* method, Sat::Library library) {
    Generator generator(20240517);
    int solved = 0;
    for (int round = 0; round < 600; ++round) {
        const Problem problem = generator.next();
        // Bounds 1, 4 and, for two variables, 9; the reference stays quick on them.
        int iterations = generator.chance(25) ? 1 : 2;
        if (problem.variables.size() == 2 && generator.chance(30))
            iterations = 3;
        const int lastBound = iterations * iterations;
        const std::string context = std::string(method) + " on " + Sat::nameOf(library) +
                                    ", problem " + std::to_string(round) + ":\n" +
                                    SatTest::describe(problem, iterations);

        Options options;
        SatTest::build(problem, options);
        auto solver = makeSolver(method, iterations, library);
        SatTest::RecordingRelay relay;
        const Result result = solver->Solve(options, relay);
        SCOPED_TRACE(context + "answer " + resultName(result));
        ASSERT_FALSE(relay.messages.empty());
        EXPECT_EQ(relay.messages[0], "SatSolver Ready");

        checkWithSimplification(method, library, problem, iterations, claimOf(result));
        if (!problem.constraints.empty() && !anyTerminal(problem)) {
            // Without a terminal in any equation the method gives up on length constraints.
            EXPECT_EQ(result, Result::Undecided);
            EXPECT_EQ(relay.messages.back(), "Missing Dummy Variable");
            continue;
        }
        switch (result) {
        case Result::HasSolution: {
            ++solved;
            SatTest::RecordingGatherer gatherer;
            solver->getResults(gatherer);
            EXPECT_EQ(checkSubstitution(problem, options, gatherer.substitution), "");
            break;
        }
        case Result::NoSolution:
            // Said only of problems without any solution; none within a generous bound.
            EXPECT_FALSE(bruteForce(problem, 4));
            break;
        case Result::NoSolutionWithinBounds:
        case Result::Undecided:
            EXPECT_FALSE(bruteForce(problem, lastBound)) << "a solution within " << lastBound;
            break;
        }
    }
    // A generator that never yields a solvable problem would make the comparison hollow.
    EXPECT_GT(solved, 150);
}

} // namespace

TEST(SatDifferential, NewEncodingAgreesWithBruteForce) {
    compareWithBruteForce("SatGlucose", Sat::Library::MiniSat);
}

TEST(SatDifferential, OldEncodingAgreesWithBruteForce) {
    compareWithBruteForce("SatGlucoseOld", Sat::Library::MiniSat);
}

TEST(SatDifferential, NewEncodingOnCaDiCaLAgreesWithBruteForce) {
    compareWithBruteForce("SatGlucose", Sat::Library::CaDiCaL);
}

TEST(SatDifferential, OldEncodingOnCaDiCaLAgreesWithBruteForce) {
    compareWithBruteForce("SatGlucoseOld", Sat::Library::CaDiCaL);
}
