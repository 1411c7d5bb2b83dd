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
using SatTest::checkSubstitution;
using SatTest::holds;
using SatTest::LengthConstraint;
using SatTest::Problem;
using SatTest::solvableWithin;
using SatTest::solves;
using SatTest::substitute;
using SatTest::Values;
using Words::Constraints::Cmp;
using Words::Solvers::Result;

namespace {

class Generator {
  public:
    explicit Generator(unsigned seed) : random(seed) {}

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

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

  private:
    std::string side(const std::string& symbols, int maxLength) {
        std::string s;
        for (int l = pick(maxLength + 1); l > 0; --l)
            s.push_back(symbols[pick(static_cast<int>(symbols.size()))]);
        return s;
    }

    std::pair<std::string, std::string> randomEquation(const std::string& vars) {
        return {side(vars + "ab", 6), side(vars + "ab", 6)};
    }

    // An equation built around a known solution of at most 3 letters per variable, so that the
    // reference finds it within the bound 4.
    std::pair<std::string, std::string> planted(const std::string& vars) {
        Values values;
        for (char v : vars)
            values[v] = side("ab", 3);
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::string left = side(vars + "ab", 6);
            if (left.empty())
                continue;
            const std::string target = substitute(left, values);
            std::string right;
            size_t done = 0;
            while ((done < target.size() || chance(15)) && right.size() < 6) {
                std::vector<char> choices;
                if (done < target.size())
                    choices.push_back(target[done]);
                for (char v : vars)
                    if (target.compare(done, values[v].size(), values[v]) == 0)
                        choices.push_back(v);
                if (choices.empty())
                    break;
                const char c = choices[pick(static_cast<int>(choices.size()))];
                right.push_back(c);
                done += (c >= 'A' && c <= 'Z') ? values[c].size() : 1;
            }
            if (done == target.size())
                return chance(50) ? std::make_pair(left, right) : std::make_pair(right, left);
        }
        return randomEquation(vars);
    }

    Cmp randomCmp() { return static_cast<Cmp>(pick(4)); }

    LengthConstraint constraint(const std::string& vars) {
        LengthConstraint lc{{}, randomCmp(), pick(5)};
        for (int count = 1 + pick(2); count > 0; --count) {
            int coefficient = 1 + pick(2);
            lc.terms.push_back({vars[pick(static_cast<int>(vars.size()))],
                                chance(30) ? -coefficient : coefficient});
        }
        return lc;
    }

    std::mt19937 random;
};

bool anyTerminal(const Problem& problem) {
    for (const auto& equation : problem.equations)
        for (const std::string* side : {&equation.first, &equation.second})
            for (char c : *side)
                if (c >= 'a' && c <= 'z')
                    return true;
    return false;
}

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
    auto solver = Solvers::makeSolver(method, iterations);
    dynamic_cast<Sat::Method&>(*solver).useLibrary(library);
    return solver;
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
        EXPECT_FALSE(solvableWithin(problem, 4)) << "the simplifiers said unsatisfiable";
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
            EXPECT_FALSE(solvableWithin(problem, 4)) << "no solution after simplification";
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
            EXPECT_FALSE(solvableWithin(problem, 4));
            break;
        case Result::NoSolutionWithinBounds:
        case Result::Undecided:
            EXPECT_FALSE(solvableWithin(problem, lastBound)) << "a solution within " << lastBound;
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
