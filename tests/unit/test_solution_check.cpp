#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "simplify/solution_check.h"
#include "simplify_fixture.h"

using namespace Words;
using namespace Words::Simplify;

TEST(GroundSubstitution, AppliesDefinitionsToEachOtherAndEmptiesFreeVariables) {
    TextProblem p("XYZW", "ab");
    Substitution definitions = {
        {p.symbol('Y'), p.word("XX")}, {p.symbol('X'), p.word("aZ")}, {p.symbol('Z'), p.word("b")}};
    Substitution ground;
    ASSERT_TRUE(groundSubstitution(definitions, p.options.context, ground));
    EXPECT_EQ(show(ground), "W: X:ab Y:abab Z:b");
}

TEST(GroundSubstitution, DefinitionsThatNeverBecomeGroundAreRefused) {
    TextProblem p("XYZ", "ab");
    const std::vector<Substitution> cycles = {
        {{p.symbol('X'), p.word("aX")}},
        {{p.symbol('X'), p.word("Y")}, {p.symbol('Y'), p.word("bX")}},
        {{p.symbol('Z'), p.word("a")}, {p.symbol('X'), p.word("ZY")}, {p.symbol('Y'), p.word("X")}},
    };
    for (const Substitution& definitions : cycles) {
        SCOPED_TRACE(show(definitions));
        Substitution ground;
        EXPECT_FALSE(groundSubstitution(definitions, p.options.context, ground));
    }
}

TEST(GroundSubstitution, RefusesValuesThatGrowBeyondTheCap) {
    // A := a, B := AA, C := BB, ...: the value of the k-th variable has 2^k symbols.
    const std::string names = "ABCDEFGHIJKLMNOPQRSTUV";
    TextProblem p(names, "a");
    Substitution definitions = {{p.symbol('A'), p.word("a")}};
    for (size_t k = 1; k < names.size(); ++k)
        definitions[p.symbol(names[k])] = p.word(std::string(2, names[k - 1]));
    Substitution ground;
    EXPECT_FALSE(groundSubstitution(definitions, p.options.context, ground));
    definitions.erase(p.symbol(names.back()));
    ASSERT_TRUE(groundSubstitution(definitions, p.options.context, ground));
    EXPECT_EQ(ground[p.symbol(names[names.size() - 2])].characters(), maxGroundLength);
}

// The walk keeps its own stack: a chain far deeper than the call stack allows grounds, and a
// chain that closes on itself is refused.
TEST(GroundSubstitution, LongChainsOfDefinitions) {
    TextProblem p("", "a");
    constexpr std::size_t length = 300000;
    std::vector<IEntry*> chain;
    for (std::size_t i = 0; i <= length; ++i)
        chain.push_back(p.options.context.addVariable("x" + std::to_string(i)));
    Substitution definitions;
    for (std::size_t i = 0; i < length; ++i)
        definitions[chain[i]] = Word(std::vector<IEntry*>{chain[i + 1]});
    definitions[chain[length / 2]] =
        Word(std::vector<IEntry*>{p.symbol('a'), chain[length / 2 + 1]});
    Substitution ground;
    ASSERT_TRUE(groundSubstitution(definitions, p.options.context, ground));
    EXPECT_EQ(ground[chain[0]].characters(), 1u);
    EXPECT_EQ(ground[chain[length]].characters(), 0u);
    definitions[chain[length]] = Word(std::vector<IEntry*>{chain[0]});
    EXPECT_FALSE(groundSubstitution(definitions, p.options.context, ground));
}

TEST(Satisfies, ChecksEveryEquationAndEveryConstraint) {
    TextProblem p("XY", "ab");
    p.add("Xb", "aY").add("XY", "YX");
    Substitution ground = {{p.symbol('X'), p.word("a")}, {p.symbol('Y'), p.word("b")}};
    EXPECT_FALSE(satisfies(p.options, ground)); // ab != ba
    ground[p.symbol('Y')] = p.word("b");
    ground[p.symbol('X')] = p.word("ab");
    EXPECT_FALSE(satisfies(p.options, ground)); // abb != ab
    ground[p.symbol('X')] = p.word("a");
    ground[p.symbol('Y')] = p.word("a");
    EXPECT_FALSE(satisfies(p.options, ground)); // ab != aa

    TextProblem q("XY", "ab");
    q.add("Xb", "bY");
    Substitution same = {{q.symbol('X'), q.word("bb")}, {q.symbol('Y'), q.word("bb")}};
    EXPECT_TRUE(satisfies(q.options, same));
    q.atMost({{'X', 1}, {'Y', 1}}, 4);
    EXPECT_TRUE(satisfies(q.options, same)); // the bound itself is allowed
    q.atMost({{'X', -1}, {'Y', 2}}, 1);
    EXPECT_FALSE(satisfies(q.options, same)); // -2 + 4 > 1
}

TEST(Satisfies, AVariableWithoutValueIsEmpty) {
    TextProblem p("XY", "a");
    p.add("XaY", "a").atMost({{'Y', -1}}, 0);
    EXPECT_TRUE(satisfies(p.options, Substitution()));
    p.atMost({{'X', -1}}, -1); // |X| >= 1
    EXPECT_FALSE(satisfies(p.options, Substitution()));
}

TEST(Satisfies, SumsAreExactBeyondSixtyFourBits) {
    TextProblem p("XY", "a");
    const long huge = std::numeric_limits<int64_t>::max();
    p.atMost({{'X', huge}, {'Y', -huge}}, 0);
    Substitution ground = {{p.symbol('X'), p.word("aa")}, {p.symbol('Y'), p.word("aa")}};
    EXPECT_TRUE(satisfies(p.options, ground));
    ground[p.symbol('Y')] = p.word("a");
    EXPECT_FALSE(satisfies(p.options, ground)); // huge, not a wrapped negative number
}
