// Congruence closure of word equations: the goals it finds, the equations it names for them,
// and, over random equations, that every goal it finds holds in every small model of the
// equations it names.

#include <gtest/gtest.h>

#include <random>

#include "boolean/congruence.h"
#include "smtlib_fakes.h"

using namespace Words;
using Smtlib::Equation;
using Smtlib::Item;

namespace {

using SmtlibFakes::side;

Equation eq(const std::string& l, const std::string& r) {
    return {side(l), side(r)};
}

TEST(BooleanCongruence, GoalsAndTheEquationsThatGiveThem) {
    struct Case {
        const char* name;
        std::vector<Equation> equations;
        Equation goal;
        std::optional<std::vector<std::size_t>> used;
    };
    const std::vector<Case> cases = {
        {"a chain", {eq("A", "B"), eq("C", "aD"), eq("B", "C")}, eq("A", "C"), {{0, 2}}},
        {"equal concatenations",
         {eq("A", "BaC"), eq("D", "E"), eq("F", "BaC")},
         eq("F", "A"),
         {{0, 2}}},
        {"parts made equal first",
         {eq("A", "Bb"), eq("B", "C"), eq("D", "Cb")},
         eq("A", "D"),
         {{0, 1, 2}}},
        {"a word", {eq("A", "ab"), eq("B", "ab")}, eq("A", "B"), {{0, 1}}},
        {"a side against its class", {eq("A", "B"), eq("C", "Ab")}, eq("C", "Bb"), {{0, 1}}},
        {"no associativity", {eq("A", "Bb"), eq("C", "aA")}, eq("C", "aBb"), std::nullopt},
        {"unrelated", {eq("A", "B"), eq("C", "D")}, eq("A", "C"), std::nullopt},
    };
    for (const Case& c : cases) {
        auto used = Boolean::congruentBy(c.equations, c.goal, 6);
        EXPECT_EQ(used, c.used) << c.name;
    }
}

// Words of at most two letters over {a, b} for A, B, C: each model of the named equations must
// satisfy the goal.
TEST(BooleanCongruence, FoundGoalsHoldInEveryModel) {
    const std::vector<std::u32string> words = {U"", U"a", U"b", U"aa", U"ab", U"ba", U"bb"};
    std::mt19937 random(7);
    auto randomSide = [&](std::size_t most) {
        std::string s;
        for (std::size_t n = 1 + random() % most; n-- > 0;)
            s += "ABCab"[random() % 5];
        return s;
    };
    auto value = [&](const std::vector<Item>& items, const std::u32string* m) {
        std::u32string w;
        for (const Item& i : items)
            w += i.isLetter() ? std::u32string(1, i.codePoint()) : m[i.constantIndex()];
        return w;
    };
    std::size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<Equation> equations;
        for (std::size_t n = 1 + random() % 4; n-- > 0;)
            equations.push_back(eq(randomSide(1 + random() % 2), randomSide(3)));
        Equation goal = eq(randomSide(2), randomSide(2));
        auto used = Boolean::congruentBy(equations, goal, 3);
        if (!used)
            continue;
        ++found;
        for (const auto& a : words)
            for (const auto& b : words)
                for (const auto& c : words) {
                    const std::u32string m[] = {a, b, c};
                    bool models = true;
                    for (std::size_t i : *used)
                        models = models && value(equations[i].lhs, m) == value(equations[i].rhs, m);
                    if (models) {
                        ASSERT_EQ(value(goal.lhs, m), value(goal.rhs, m)) << "round " << round;
                    }
                }
    }
    EXPECT_GT(found, 50u);
}

} // namespace
