// The simplifiers that work in time linear in the problem against the straightforward versions
// they replace, kept here as references: on random problems both give the same verdict, the same
// definitions and the same rewritten equations.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "simplify/algorithms.h"
#include "simplify/reducers.h"
#include "simplify/solution_check.h"
#include "simplify/step.h"
#include "simplify/substitution_reasoning.h"
#include "simplify_fixture.h"

using namespace Words;
using namespace Words::Simplify;

namespace {

// Counts every prefix of both words in full and compares them over the whole alphabet.
SimplifierResult referenceParikh(Equation& eq) {
    if (eq.lhs.empty() || eq.rhs.empty() || eq.ctx == nullptr)
        return SimplifierResult::Unresolved;
    std::vector<ParikhImage> leftPrefix, leftSuffix, rightPrefix, rightSuffix;
    calculateParikhMatrices(eq.lhs, leftPrefix, leftSuffix);
    calculateParikhMatrices(eq.rhs, rightPrefix, rightSuffix);
    const ParikhImage& left = leftPrefix.back();
    const ParikhImage& right = rightPrefix.back();
    auto difference = [&](IEntry* x) { return countOf(left, x) - countOf(right, x); };
    const auto& variables = eq.ctx->getVariableAlphabet();
    const auto& terminals = eq.ctx->getTerminalAlphabet();
    bool onlyLastDiffers = true;
    for (size_t i = 0; i + 1 < variables.size(); ++i)
        if (difference(variables[i]) != 0)
            onlyLastDiffers = false;
    if (onlyLastDiffers) {
        const int64_t q = variables.empty() ? 0 : difference(variables.back());
        int64_t sum = 0;
        for (IEntry* t : terminals)
            sum += difference(t);
        if (q != 0 && q != -1 && sum % q != 0)
            return SimplifierResult::Unsatisfiable;
    }
    const size_t n = std::min(eq.lhs.characters(), eq.rhs.characters());
    for (size_t k = 2; k <= n; ++k) {
        const ParikhImage& l = leftPrefix[k - 1];
        const ParikhImage& r = rightPrefix[k - 1];
        bool sameVariables = std::all_of(variables.begin(), variables.end(),
                                         [&](IEntry* v) { return countOf(l, v) == countOf(r, v); });
        if (!sameVariables)
            continue;
        for (IEntry* t : terminals)
            if (countOf(l, t) != countOf(r, t))
                return SimplifierResult::Unsatisfiable;
    }
    return SimplifierResult::Unresolved;
}

// Substitution reasoning that tries every definition on every equation.
template <class S> class ReferenceSubstitutionReasoning {
  public:
    SimplifierResult solverReduce(Options& problem, Substitution& s) {
        const size_t limit = growthLimit(problem);
        for (int pass = 1;; ++pass) {
            if (problem.equations.empty())
                return SimplifierResult::Satisfied;
            for (const Equation& eq : problem.equations) {
                const Word* definition = nullptr;
                if (IEntry* var = definedVariable(eq, definition))
                    if (!mergeDefinition(s, var, *definition))
                        return SimplifierResult::Unsatisfiable;
            }
            if (s.empty())
                break;
            bool newDefinition = false;
            int done = substitute(problem, s, limit, newDefinition);
            if (done == 1)
                return SimplifierResult::Unsatisfiable;
            if (done == 2 || !newDefinition || pass >= SubstitutionReasoning<S>::maxPasses)
                break;
        }
        if (problem.equations.empty())
            return SimplifierResult::Satisfied;
        appendDefinitions(problem, s);
        return SimplifierResult::Unresolved;
    }

  private:
    static bool singleVariable(const Word& w) { return w.characters() == 1 && w[0]->isVariable(); }

    // 0 completed, 1 unsatisfiable, 2 stopped at the growth limit.
    int substitute(Options& problem, const Substitution& s, size_t limit, bool& newDefinition) {
        std::vector<Equation> kept;
        for (size_t i = 0; i < problem.equations.size(); ++i) {
            Equation& e = problem.equations[i];
            bool eliminated = false;
            for (const auto& [var, word] : s) {
                if (substitutedLength(e.lhs, var, word) > limit ||
                    substitutedLength(e.rhs, var, word) > limit) {
                    kept.insert(kept.end(), problem.equations.begin() + i, problem.equations.end());
                    problem.equations = std::move(kept);
                    return 2;
                }
                bool changed = e.rhs.substitudeVariable(var, word);
                changed = e.lhs.substitudeVariable(var, word) || changed;
                if (!changed)
                    continue;
                if (e.lhs == e.rhs) {
                    eliminated = true;
                    break;
                }
                if (InnerSequenceSimplifier<S>::innerSolverReduce(e) ==
                    SimplifierResult::Unsatisfiable)
                    return 1;
                if (!e.lhs.containsVariable() && !e.rhs.containsVariable()) {
                    if (e.lhs != e.rhs)
                        return 1;
                    continue;
                }
                if (singleVariable(e.lhs) || singleVariable(e.rhs))
                    newDefinition = true;
            }
            if (!eliminated)
                kept.push_back(e);
        }
        problem.equations = std::move(kept);
        return 0;
    }
};

std::string randomWord(std::mt19937& rng, const std::string& variables, size_t longest) {
    std::string word;
    for (size_t n = 1 + rng() % longest; n > 0; --n)
        word += rng() % 2 ? variables[rng() % variables.size()] : "ab"[rng() % 2];
    return word;
}

} // namespace

TEST(LinearSimplification, ParikhMismatchAgreesWithCountingEveryPrefix) {
    std::mt19937 rng(4711);
    const std::vector<std::string> alphabets = {"X", "XY", "XYZ", "XYZW"};
    int unsatisfiable = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string& variables = alphabets[round % alphabets.size()];
        // Equations over a part of the alphabet, so that the last variable is sometimes absent.
        const std::string used = variables.substr(0, 1 + rng() % variables.size());
        TextProblem p(variables, "ab");
        Equation eq = p.equation(randomWord(rng, used, 8), randomWord(rng, used, 8));
        SCOPED_TRACE(show(eq));
        Substitution s;
        Equation copy = eq;
        SimplifierResult expected = referenceParikh(copy);
        EXPECT_EQ(ParikhMatrixMismatch().solverReduce(eq, s), expected);
        unsatisfiable += expected == SimplifierResult::Unsatisfiable;
    }
    EXPECT_GT(unsatisfiable, 400); // both checks are reached
}

// The linear version drops an equation that only restates an entry of the map, so it rewrites
// differently. Both are sound (test_simplify_property.cpp checks the verdicts by brute force)
// and neither is complete, and which definition a pass applies first follows the addresses of
// the symbols: they never contradict each other, and the linear one decides at least as many
// problems as it leaves open of those the other decides.
TEST(LinearSimplification, SubstitutionDecidesAsMuchAsTryingEveryDefinition) {
    std::mt19937 rng(1220);
    const int rounds = 4000;
    int verdicts[3] = {0, 0, 0};
    int lost = 0;
    int gained = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string variables = round % 3 == 0 ? "XYZ" : "XYZWUV";
        TextProblem p(variables, "ab");
        for (size_t n = 1 + rng() % 6; n > 0; --n) {
            // Mostly definitions, some of them chained, so that several passes run.
            const std::string defined(1, variables[rng() % variables.size()]);
            const std::string other = randomWord(rng, variables, 4);
            if (rng() % 4 == 0)
                p.add(randomWord(rng, variables, 4), other);
            else if (rng() % 2)
                p.add(defined, other);
            else
                p.add(other, defined);
        }
        const Options start = p.options;
        SCOPED_TRACE(show(start));
        Options theirs = start;
        Substitution linearMap, referenceMap;
        SecondChain linear;
        ReferenceSubstitutionReasoning<decltype(SecondChain::sequence)> reference;
        const SimplifierResult expected = reference.solverReduce(theirs, referenceMap);
        const SimplifierResult got = linear.solverReduce(p.options, linearMap);
        if (expected != Open && got != Open) {
            EXPECT_EQ(got, expected);
        }
        lost += expected != Open && got == Open;
        gained += expected == Open && got != Open;
        ++verdicts[static_cast<int>(got)];
    }
    for (int count : verdicts)
        EXPECT_GT(count, 400);
    EXPECT_LE(lost * 100, rounds) << lost << " left open";
    EXPECT_GE(gained, lost);
}

// The chain X = aY, Y = aZ, Z = b is decided in one pass whatever the order of the map; so are
// definitions that come back after an entry gives way.
TEST(LinearSimplification, ChainsAndReplacedEntries) {
    const std::vector<std::vector<std::pair<std::string, std::string>>> table = {
        {{"X", "aY"}, {"Y", "aZ"}, {"Z", "b"}},
        {{"Z", "b"}, {"Y", "aZ"}, {"X", "aY"}},
        {{"Y", "aZ"}, {"X", "aY"}, {"Z", "b"}},
    };
    for (const auto& equations : table) {
        TextProblem p("XYZ", "ab");
        for (const auto& [l, r] : equations)
            p.add(l, r);
        SCOPED_TRACE(show(p.options));
        Substitution s;
        SecondChain chain;
        EXPECT_EQ(chain.solverReduce(p.options, s), Sat);
        EXPECT_EQ(show(s), "X:aY Y:aZ Z:b");
    }
    // Y := ZW gives way to Y := a in the second pass; YY = ZW must not be lost with it.
    TextProblem p("YZW", "ab");
    p.add("ZW", "Y").add("Y", "Z").add("YY", "ZW");
    Substitution s;
    SecondChain chain;
    const Options reference = p.options;
    SimplifierResult r = chain.solverReduce(p.options, s);
    EXPECT_NE(r, Unsat); // Y = Z = W = empty solves it
    if (r == Sat) {
        Substitution ground;
        ASSERT_TRUE(groundSubstitution(s, reference.context, ground));
        EXPECT_TRUE(satisfies(reference, ground));
    }
}

// Definitions that feed each other grow the words; both stop at the same point.
TEST(LinearSimplification, SubstitutionStopsAtTheGrowthLimitLikeTheReference) {
    TextProblem p("XY", "ab");
    p.add("bXbY", "Y").add("X", "Ya");
    Options theirs = p.options;
    Substitution linearMap, referenceMap;
    SecondChain linear;
    ReferenceSubstitutionReasoning<decltype(SecondChain::sequence)> reference;
    EXPECT_EQ(linear.solverReduce(p.options, linearMap),
              reference.solverReduce(theirs, referenceMap));
    EXPECT_EQ(show(p.options), show(theirs));
}
