#include <gtest/gtest.h>

#include <string>

#include "simplify/simplifier.h"
#include "simplify/step.h"
#include "simplify_fixture.h"

using namespace Words;
using namespace Words::Simplify;
using namespace Words::Solvers;

namespace {

std::string trail; // which fake simplifiers ran, in order

// Answers R, records its name, and checks that it gets an empty map, then writes into it.
template <SimplifierResult R, char Name> class Fake : public Simplifier<Equation> {
  public:
    SimplifierResult solverReduce(Equation& eq, Substitution& s) override {
        trail += Name;
        EXPECT_TRUE(s.empty()) << "the map is cleared before " << Name;
        s[eq.ctx->getVariable(0)] = Word();
        return R;
    }
};

template <class Chain> std::pair<SimplifierResult, std::string> runChain() {
    TextProblem p("X", "a");
    Equation eq = p.equation("X", "a");
    Substitution s;
    trail.clear();
    Chain chain;
    SimplifierResult r = chain.solverReduce(eq, s);
    return {r, trail};
}

} // namespace

TEST(SequenceSimplifier, RunsLeftToRightAndStopsAtAFinalResult) {
    using P = std::pair<SimplifierResult, std::string>;
    EXPECT_EQ((runChain<SequenceSimplifier<Fake<Open, 'a'>, Fake<Open, 'b'>>>()), P(Open, "ab"));
    EXPECT_EQ((runChain<SequenceSimplifier<Fake<Sat, 'a'>, Fake<Open, 'b'>>>()), P(Sat, "a"));
    EXPECT_EQ((runChain<SequenceSimplifier<Fake<Unsat, 'a'>, Fake<Open, 'b'>>>()), P(Unsat, "a"));
    using Nested = SequenceSimplifier<
        Fake<Open, 'a'>,
        SequenceSimplifier<Fake<Open, 'b'>, SequenceSimplifier<Fake<Unsat, 'c'>, Fake<Sat, 'd'>>>>;
    EXPECT_EQ(runChain<Nested>(), P(Unsat, "abc"));
}

TEST(InnerSequenceSimplifier, LeavesTheCallersMapAlone) {
    TextProblem p("X", "a");
    Equation eq = p.equation("X", "a");
    using Inner = InnerSequenceSimplifier<SequenceSimplifier<Fake<Open, 'a'>, Fake<Open, 'b'>>>;
    trail.clear();
    EXPECT_EQ(Inner::innerSolverReduce(eq), Open);
    EXPECT_EQ(Inner::innerSolverReduce(eq), Open); // its own map is emptied before each use
    EXPECT_EQ(trail, "abab");
}

TEST(RunAllEq, DropsSatisfiedKeepsRewrittenAndNeverAnswersSatisfied) {
    TextProblem p("XYZ", "ab");
    p.add("aXb", "aXb").add("abX", "abY").add("XaZ", "YaZ");
    Substitution s;
    FirstChain chain;
    EXPECT_EQ(chain.solverReduce(p.options, s), Open);
    EXPECT_EQ(show(p.options), "X == Y\nX == Y\n");

    TextProblem solved("X", "a");
    solved.add("Xa", "Xa");
    EXPECT_EQ(chain.solverReduce(solved.options, s), Open);
    EXPECT_TRUE(solved.options.equations.empty());
    EXPECT_EQ(chain.solverReduce(solved.options, s), Open); // nothing left: still not Satisfied
}

TEST(RunAllEq, UnsatisfiableLeavesVisitedEquationsRewrittenInPlace) {
    TextProblem p("XY", "ab");
    p.add("aaX", "aaY").add("Xa", "Yb").add("Xa", "Xa");
    Substitution s;
    FirstChain chain;
    EXPECT_EQ(chain.solverReduce(p.options, s), Unsat);
    EXPECT_EQ(show(p.options), "X == Y\nXa == Yb\nXa == Xa\n");
}
