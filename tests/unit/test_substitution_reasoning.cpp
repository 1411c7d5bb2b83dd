#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "simplify/step.h"
#include "simplify/substitution_reasoning.h"
#include "simplify_fixture.h"

using namespace Words;
using namespace Words::Simplify;
using namespace Words::Solvers;

namespace {

struct Case {
    std::vector<std::pair<std::string, std::string>> equations;
    SimplifierResult expected;
    std::string definitions; // the map afterwards, by name
    std::string after;       // the equations afterwards
};

} // namespace

TEST(SubstitutionReasoning, DefinitionsSubstitutionAndVerdicts) {
    const std::vector<Case> table = {
        {{}, Sat, "", ""},
        {{{"X", "ab"}}, Sat, "X:ab", ""},
        {{{"X", "a"}, {"X", "b"}}, Unsat, "X:a", ""},
        // X = Y defines Y := X; definitions are kept as found, not applied to each other.
        {{{"X", "a"}, {"X", "Y"}}, Sat, "X:a Y:X", ""},
        // A word with variables gives way to a later one; the equation it came from remains.
        {{{"X", "aY"}, {"X", "Zb"}}, Open, "X:Zb", "Zb == aY\nX == Zb\n"},
        // A word without variables stays, and then contradicts.
        {{{"X", "a"}, {"X", "bY"}}, Unsat, "X:a", ""},
        // Substitution makes an equation variable-free and false.
        {{{"X", "ab"}, {"YX", "Yba"}}, Unsat, "X:ab", ""},
        // The reducers run on rewritten equations and may expose definitions for a next pass.
        {{{"X", "aY"}, {"Xb", "aab"}}, Sat, "X:aY Y:a", ""},
        {{{"XY", "ab"}}, Open, "", "XY == ab\n"},
    };
    for (const Case& c : table) {
        std::string text;
        for (const auto& [l, r] : c.equations)
            text += l + "=" + r + " ";
        SCOPED_TRACE(text);
        TextProblem p("XYZ", "ab");
        for (const auto& [l, r] : c.equations)
            p.add(l, r);
        Substitution s;
        SecondChain chain;
        EXPECT_EQ(chain.solverReduce(p.options, s), c.expected);
        EXPECT_EQ(show(s), c.definitions);
        if (c.expected != Unsat) { // after Unsatisfiable the problem is left as it happens to be
            EXPECT_EQ(show(p.options), c.after);
        }
    }
}

namespace {

int innerRuns = 0;

// The second chain's reducers, counted.
class CountedReducers : public Simplifier<Equation> {
  public:
    SimplifierResult solverReduce(Equation& eq, Substitution& s) override {
        ++innerRuns;
        decltype(SecondChain::sequence) sequence;
        return sequence.solverReduce(eq, s);
    }
};

} // namespace

TEST(SubstitutionReasoning, SelfReferenceStopsAfterSixPassesWithTheDefinitionAppended) {
    TextProblem p("X", "a");
    p.add("X", "aX");
    Substitution s;
    SubstitutionReasoning<CountedReducers> chain;
    innerRuns = 0;
    EXPECT_EQ(chain.solverReduce(p.options, s), Open);
    EXPECT_EQ(innerRuns, 6); // one rewrite of the equation per pass
    EXPECT_EQ(show(s), "X:aX");
    EXPECT_EQ(show(p.options), "X == aX\nX == aX\n");
    EXPECT_EQ(p.options.equations.back().ctx, &p.options.context);
}

TEST(SubstitutionReasoning, DefinitionsComeBackInTheMapsOrder) {
    TextProblem p("XYZ", "ab");
    p.add("X", "aZ").add("Y", "bZ").add("ZZ", "XY");
    Substitution s;
    SecondChain chain;
    EXPECT_EQ(chain.solverReduce(p.options, s), Open);
    std::vector<std::string> appended;
    for (const auto& [var, word] : s) {
        std::ostringstream os;
        os << var->getRepr() << " == " << word;
        appended.push_back(os.str());
    }
    EXPECT_EQ(show(s), "X:aZ Y:bZ Z:aZb");
    ASSERT_EQ(p.options.equations.size(), 1 + appended.size());
    EXPECT_EQ(show(p.options.equations[0]), "Z == aZb");
    for (size_t i = 0; i < appended.size(); ++i)
        EXPECT_EQ(show(p.options.equations[1 + i]), appended[i]);
}

// Y := bXbY and X := Ya feed each other: each pass would square the length of the words.
TEST(SubstitutionReasoning, StopsBeforeWordsOutgrowTheLimit) {
    TextProblem p("XY", "ab");
    p.add("bXbY", "Y").add("X", "Ya");
    Substitution s;
    SecondChain chain;
    EXPECT_EQ(chain.solverReduce(p.options, s), Open);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_GE(p.options.equations.size(), 2u);
    for (const Equation& eq : p.options.equations) {
        EXPECT_LE(eq.lhs.characters(), minimumGrowthLimit);
        EXPECT_LE(eq.rhs.characters(), minimumGrowthLimit);
    }
    // The definitions come back last.
    size_t n = p.options.equations.size();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(p.options.equations[n - 2 + i].lhs.characters() == 1 &&
                    s.count(p.options.equations[n - 2 + i].lhs[0]) == 1);
}
