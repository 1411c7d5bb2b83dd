#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "simplify/step.h"
#include "simplify_fixture.h"

using namespace Words;
using namespace Words::Simplify;
using namespace Words::Solvers;

namespace {

// Prints the substitution it gets into the step's stream, between the step's own lines.
class EchoGatherer : public DummyResultGatherer {
  public:
    explicit EchoGatherer(std::ostream& out) : out(out) {}
    void setSubstitution(Substitution& s) override { out << "[" << show(s) << "]" << std::endl; }

  private:
    std::ostream& out;
};

struct StepRun {
    SimplificationOutcome outcome;
    std::string printed;
};

StepRun runStep(TextProblem& p) {
    Options reference = p.options;
    std::ostringstream out;
    EchoGatherer gatherer(out);
    SimplificationOutcome outcome = runSimplifiers(p.options, reference, gatherer, out);
    return {outcome, out.str()};
}

const std::string header = "Running Simplifiers\nEquation System after simplification\n";

} // namespace

TEST(SimplificationStep, SolvedBySimplifiers) {
    TextProblem p("XYZ", "ab");
    p.add("aX", "ab").add("X", "Y").atMost({{'X', 1}, {'Z', -1}}, 3);
    StepRun run = runStep(p);
    EXPECT_EQ(run.outcome, SimplificationOutcome::Solved);
    // Y := X comes out ground, and Z, never defined, empty.
    EXPECT_EQ(run.printed, header + "1*X -1*Z  <= 3\n\n[X:b Y:b Z:]\n");
}

TEST(SimplificationStep, UnsatisfiableInTheFirstChain) {
    TextProblem p("XY", "ab");
    p.add("abX", "abY").add("aX", "bY").add("Xa", "Ya");
    StepRun run = runStep(p);
    EXPECT_EQ(run.outcome, SimplificationOutcome::Unsatisfiable);
    // The first equation was rewritten in place before the second proved the problem false.
    EXPECT_EQ(run.printed, header + "X == Y\naX == bY\nXa == Ya\n\n");
}

TEST(SimplificationStep, UnsatisfiableInTheSecondChain) {
    TextProblem p("XY", "ab");
    p.add("X", "aY").add("X", "bY");
    StepRun run = runStep(p);
    EXPECT_EQ(run.outcome, SimplificationOutcome::Unsatisfiable);
    // X := bY replaced X := aY; the first equation became b = a on the way.
    EXPECT_EQ(run.printed, header + "b == a\nX == bY\n\n");
}

TEST(SimplificationStep, LeftOpenWithDefinitionsAppended) {
    TextProblem p("XYZ", "ab");
    p.add("XaY", "YaX").add("Z", "Xb").atMost({{'Y', -1}}, -1);
    StepRun run = runStep(p);
    EXPECT_EQ(run.outcome, SimplificationOutcome::Open);
    EXPECT_EQ(run.printed, header + "XaY == YaX\nZ == Xb\n-1*Y  <= -1\n\n");
}

// Definitions that break a length constraint are no solution: the solver gets them as equations
// and still sees every fact the simplifiers used.
TEST(SimplificationStep, DefinitionsFailingTheConstraintsGoToTheSolver) {
    struct Case {
        std::string lhs, rhs;
        std::pair<char, long> term;
        long bound;
        std::string system;
    };
    const std::vector<Case> table = {
        {"X", "ab", {'X', 1}, 1, "X == ab\n1*X  <= 1\n"},
        {"X", "Y", {'Y', -1}, -1, "Y == X\n-1*Y  <= -1\n"}, // a free variable is empty
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.system);
        TextProblem p("XY", "ab");
        p.add(c.lhs, c.rhs).atMost({c.term}, c.bound);
        StepRun run = runStep(p);
        EXPECT_EQ(run.outcome, SimplificationOutcome::Open);
        EXPECT_EQ(run.printed, header + c.system + "\n");
    }
}

TEST(SimplificationStep, ASolutionIsCheckedAgainstTheEquationsAsParsed) {
    TextProblem p("XY", "ab");
    p.add("X", "Y").add("aX", "ab");
    Options reference = p.options;
    Substitution ground;
    EXPECT_EQ(simplifyProblem(p.options, reference, ground), SimplifierResult::Satisfied);
    EXPECT_EQ(show(ground), "X:b Y:b");
    EXPECT_EQ(show(reference), "X == Y\naX == ab\n"); // untouched
}
