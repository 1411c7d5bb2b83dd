// The rewriting before the Nielsen search: block variables written as one, and commutation
// equations replaced by powers of a known primitive root; and blocks of several symbols that
// are powers in the length abstraction. A table of cases with traps where a
// careless rule would claim that a solvable system has no solution (a part that may be empty,
// roots that are conjugate but not equal, a common root of another length), and random systems
// of those shapes against brute force, each searched with and without the rewriting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "nielsen/blocks.h"
#include "nielsen_fixture.h"

using namespace NielsenTest;
using Words::Constraints::Cmp;
using Words::Solvers::Result;

namespace {

// Upper-case letters are variables A = 0, B = 1, ...; lower-case ones letters a = 0, ...
Words::Nielsen::Side sideOf(const std::string& text) {
    Words::Nielsen::Side side;
    for (char c : text)
        side.push_back(c >= 'A' && c <= 'Z'
                           ? Words::Nielsen::variableSymbol(static_cast<uint32_t>(c - 'A'))
                           : static_cast<Words::Nielsen::Symbol>(c - 'a'));
    return side;
}

Words::Nielsen::Problem compact(const std::vector<std::pair<std::string, std::string>>& eqs,
                                uint32_t variables) {
    Words::Nielsen::Problem p;
    p.letters = 2;
    p.variables = variables;
    for (const auto& e : eqs)
        p.equations.push_back({sideOf(e.first), sideOf(e.second)});
    return p;
}

TEST(NielsenBlocks, FindsTheVariablesThatAlwaysOccurTogether) {
    struct BlockCase {
        std::vector<std::pair<std::string, std::string>> equations;
        uint32_t variables;
        std::vector<std::vector<uint32_t>> blocks;
    };
    const std::vector<BlockCase> table = {
        {{{"ABC", "CAB"}, {"ABba", "baAB"}}, 3, {{0, 1}}},
        {{{"AB", "BA"}}, 2, {}}, // B ends a side, A starts one
        {{{"aABCb", "bABC"}, {"ABCa", "D"}}, 4, {{0, 1, 2}}},
        {{{"AAB", "bAB"}}, 2, {}},                  // A is followed by A and by B
        {{{"AB", "CAB"}, {"C", "a"}}, 3, {{0, 1}}}, // C ends the other side
        {{{"ABCD", "DCAB"}}, 4, {{0, 1}}},
        {{{"AB", "ba"}, {"CD", "DC"}}, 4, {{0, 1}}},
    };
    for (const auto& c : table) {
        Words::Nielsen::Problem p = compact(c.equations, c.variables);
        const Words::Nielsen::Blocks blocks = Words::Nielsen::mergeBlocks(p);
        std::vector<std::vector<uint32_t>> found;
        for (const auto& b : blocks.blocks)
            found.push_back(b.members);
        SCOPED_TRACE(c.equations.front().first + " = " + c.equations.front().second);
        EXPECT_EQ(found, c.blocks);
        EXPECT_EQ(p.variables, c.variables + c.blocks.size());
        // Every member is gone from the equations, and each block's length is its members'.
        for (const auto& b : blocks.blocks) {
            for (const auto& e : p.equations)
                for (const auto* side : {&e.lhs, &e.rhs})
                    for (auto s : *side)
                        EXPECT_TRUE(!Words::Nielsen::isVariable(s) ||
                                    std::find(b.members.begin(), b.members.end(),
                                              Words::Nielsen::variableOf(s)) == b.members.end());
        }
        EXPECT_EQ(p.constraints.size(), c.blocks.size());
    }
}

TEST(NielsenBlocks, RestoresTheMembersAsSlicesOfTheBlock) {
    Words::Nielsen::Problem p = compact({{"ABC", "CAB"}, {"ABba", "baAB"}}, 3);
    const Words::Nielsen::Blocks blocks = Words::Nielsen::mergeBlocks(p);
    ASSERT_EQ(blocks.blocks.size(), 1u);
    // A, B of lengths 1 and 3 (any letters), C, then the block "baba".
    const Words::Nielsen::Assignment words = {{0}, {0, 0, 0}, {1, 0}, {1, 0, 1, 0}};
    const auto old = blocks.restore(words);
    const Words::Nielsen::Assignment expected = {{1}, {0, 1, 0}, {1, 0}};
    EXPECT_EQ(old, expected);
    // Lengths that do not add up to the block's give nothing.
    EXPECT_TRUE(blocks.restore({{0}, {0}, {1, 0}, {1, 0, 1, 0}}).empty());
}

LengthConstraint atLeast(char v, int n) {
    return {{{v, 1}}, Cmp::GEq, n};
}
// The sum of the terms compared with constant.
LengthConstraint sum(std::vector<std::pair<char, int>> terms, Cmp cmp, int constant) {
    return {std::move(terms), cmp, constant};
}

enum class Verdict { Sat, Unsat };

struct Case {
    const char* name;
    Problem problem;
    Verdict verdict;
    bool rewritten;  // the rewriting must have replaced an equation or merged a block
    int bruteLength; // > 0: brute force up to this length confirms the verdict
};

TEST(NielsenRewrite, DecidesCommutationInBlocks) {
    const std::vector<Case> table = {
        {"a block commuting with a word and with a variable of odd length",
         {"ABC",
          "ab",
          {{"ABC", "CAB"}, {"ABba", "baAB"}},
          {sum({{'A', 1}, {'B', 1}, {'C', -3}}, Cmp::GEq, 3),
           sum({{'A', 1}, {'B', 1}, {'C', -3}}, Cmp::LEq, 3),
           sum({{'A', 1}, {'B', 1}}, Cmp::Gt, 5)}},
         Verdict::Unsat,
         true,
         0},
        {"long powers of one root",
         {"AB",
          "ab",
          {{"AB", "BA"}, {"Aab", "abA"}},
          {sum({{'A', 1}, {'B', -2}}, Cmp::GEq, 8), sum({{'A', 1}, {'B', -2}}, Cmp::LEq, 8),
           atLeast('A', 5001)}},
         Verdict::Sat,
         true,
         0},
        {"a letter outside the root",
         {"FCIG",
          "ab",
          {{"FCIbG", "IbGFC"}, {"FCa", "aFC"}},
          {sum({{'F', 1}, {'C', 1}}, Cmp::GEq, 1)}},
         Verdict::Unsat,
         true,
         3},
        {"powers of a root carried through two commutations",
         {"XYWV",
          "ab",
          {{"XY", "YX"}, {"Xab", "abX"}, {"YaW", "aWY"}, {"W", "VV"}},
          {atLeast('X', 1), atLeast('Y', 1)}},
         Verdict::Unsat,
         true,
         3},
        {"a block that is a power but not one variable",
         {"XYZ",
          "ab",
          {{"YXab", "abYX"}, {"XZ", "ZX"}},
          {sum({{'X', 1}, {'Y', 1}, {'Z', -2}}, Cmp::GEq, 1),
           sum({{'X', 1}, {'Y', 1}, {'Z', -2}}, Cmp::LEq, 1)}},
         Verdict::Unsat,
         false,
         4},
        {"a conjugate of odd length",
         {"XY",
          "ab",
          {{"Xab", "baX"}, {"XYX", "YXX"}},
          {sum({{'X', 1}, {'Y', -2}}, Cmp::GEq, 0), sum({{'X', 1}, {'Y', -2}}, Cmp::LEq, 0)}},
         Verdict::Unsat,
         false,
         4},
        {"a block conjugate and a length it cannot have",
         {"XYZ",
          "ab",
          {{"YXaab", "baaYX"}, {"XZ", "ZX"}},
          {sum({{'X', 1}, {'Y', 1}, {'Z', -3}}, Cmp::GEq, 0),
           sum({{'X', 1}, {'Y', 1}, {'Z', -3}}, Cmp::LEq, 0)}},
         Verdict::Unsat,
         false,
         4},
        {"a square that would have odd length",
         {"X", "ab", {{"XXab", "baXX"}}, {atLeast('X', 2)}},
         Verdict::Unsat,
         false,
         5},
        // Traps.
        {"a block conjugate of the length it can have",
         {"XYZ",
          "ab",
          {{"YXaab", "baaYX"}, {"XZ", "ZX"}},
          {sum({{'X', 1}, {'Y', 1}, {'Z', -3}}, Cmp::GEq, 1),
           sum({{'X', 1}, {'Y', 1}, {'Z', -3}}, Cmp::LEq, 1), atLeast('Z', 2)}},
         Verdict::Sat,
         false,
         0},
        {"a block that is a power of even length",
         {"XYZ",
          "ab",
          {{"YXab", "abYX"}, {"XZ", "ZX"}},
          {sum({{'X', 1}, {'Y', 1}, {'Z', -2}}, Cmp::GEq, 2),
           sum({{'X', 1}, {'Y', 1}, {'Z', -2}}, Cmp::LEq, 2), atLeast('Z', 1)}},
         Verdict::Sat,
         false,
         4},
        {"the block may be empty",
         {"FCIG", "ab", {{"FCIbG", "IbGFC"}, {"FCa", "aFC"}}, {}},
         Verdict::Sat,
         true,
         2},
        {"either commuting variable may be empty",
         {"XY",
          "ab",
          {{"XY", "YX"}, {"Xab", "abX"}, {"Yb", "bY"}},
          {sum({{'X', 1}, {'Y', 1}}, Cmp::GEq, 1)}},
         Verdict::Sat,
         false,
         2},
        {"the other commuting variable may be empty",
         {"XY", "ab", {{"XY", "YX"}, {"Xab", "abX"}, {"Yb", "bY"}}, {atLeast('Y', 1)}},
         Verdict::Sat,
         true,
         2},
        {"a common root of another length",
         {"XY",
          "ab",
          {{"XY", "YX"}, {"Xabab", "ababX"}},
          {atLeast('X', 1), atLeast('Y', 1), sum({{'Y', 1}}, Cmp::LEq, 2)}},
         Verdict::Sat,
         true,
         4},
        {"conjugate roots leave only the empty word",
         {"XY", "ab", {{"XY", "YX"}, {"Xab", "abX"}, {"Yba", "baY"}}, {atLeast('X', 1)}},
         Verdict::Sat,
         true,
         3},
        {"conjugate roots and a non-empty word",
         {"XY",
          "ab",
          {{"XY", "YX"}, {"Xab", "abX"}, {"Yba", "baY"}},
          {atLeast('X', 1), atLeast('Y', 1)}},
         Verdict::Unsat,
         true,
         4},
        {"a root that differs in one letter",
         {"XYZ",
          "ab",
          {{"XYZ", "YZX"}, {"Xaab", "aabX"}, {"YZabb", "abbYZ"}},
          {atLeast('X', 1), atLeast('Y', 1)}},
         Verdict::Unsat,
         true,
         3},
        {"one part commuting with two words of one root",
         {"X", "ab", {{"Xab", "abX"}, {"Xabab", "ababX"}}, {atLeast('X', 1)}},
         Verdict::Sat,
         true,
         4},
        {"one part commuting with two conjugate words",
         {"X", "ab", {{"Xaab", "aabX"}, {"Xaba", "abaX"}}, {atLeast('X', 1)}},
         Verdict::Unsat,
         true,
         6},
        {"two conjugate words and a part that may be empty",
         {"X", "ab", {{"Xaab", "aabX"}, {"Xaba", "abaX"}}, {}},
         Verdict::Sat,
         false,
         2},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(describe(c.problem));
        const Outcome o = solve(c.problem, 4000);
        EXPECT_EQ(o.fault, "");
        EXPECT_EQ(o.result, c.verdict == Verdict::Sat ? Result::HasSolution : Result::NoSolution);
        EXPECT_EQ(statistic(o, "commutations rewritten") + statistic(o, "block variables merged") >
                      0,
                  c.rewritten);
        if (c.bruteLength > 0) {
            EXPECT_EQ(bruteForce(c.problem, c.bruteLength), c.verdict == Verdict::Sat);
        }
    }
}

// The seeds are fixed; NIELSEN_SEED shifts them, for longer campaigns by hand.
unsigned seed(unsigned base) {
    const char* shift = std::getenv("NIELSEN_SEED");
    return base + (shift ? static_cast<unsigned>(std::strtoul(shift, nullptr, 10)) : 0u);
}

// A system of commuting parts over X, Y, Z: P Q = Q P, the root equation P w = w P (or a
// conjugate P w = v P) for a part or a rotation of it (often), now and then a second root equation
// or another equation, and length constraints that often, not always, make the part non-empty.
Problem commutingProblem(std::mt19937& engine) {
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); };
    auto letters = [&](int most) {
        std::string w;
        for (int n = 1 + below(most); n > 0; --n)
            w.push_back("ab"[below(2)]);
        return w;
    };
    const std::vector<std::string> parts = {"X", "Y", "Z", "XY", "YZ", "XaY", "Xb", "aZ"};
    Problem p{"XYZ", "ab", {}, {}};
    std::string first = parts[static_cast<size_t>(below(static_cast<int>(parts.size())))];
    std::string second = parts[static_cast<size_t>(below(static_cast<int>(parts.size())))];
    if (first == second)
        second = "Z";
    p.equations.push_back({first + second, second + first});
    const std::string& rooted = below(2) == 0 ? first : second;
    if (below(10) < 8) {
        const std::string w = letters(4);
        // Now and then a rotation of the part: a power that is not the part itself.
        std::string power = rooted;
        if (power.size() > 1 && below(10) < 3)
            std::rotate(power.begin(), power.begin() + 1, power.end());
        // Now and then a conjugate: w rotated on the other side, and one letter of that changed.
        std::string v = w;
        if (below(10) < 3) {
            std::rotate(v.begin(), v.begin() + below(static_cast<int>(v.size())), v.end());
            if (below(10) < 3)
                v[static_cast<size_t>(below(static_cast<int>(v.size())))] ^= 'a' ^ 'b';
        }
        p.equations.push_back({power + w, v + power});
    }
    if (below(10) < 3) {
        const std::string w = letters(3);
        const std::string& other = rooted == first ? second : first;
        p.equations.push_back({w + other, other + w});
    }
    for (char v : std::string("XYZ"))
        if (below(10) < 4)
            p.constraints.push_back(atLeast(v, below(3)));
    if (below(10) < 3)
        p.constraints.push_back(
            sum({{'X', 1}, {'Y', 1}, {'Z', -2}}, static_cast<Cmp>(below(4)), below(4) - 1));
    return p;
}

TEST(NielsenRewrite, CommutingSystemsAgreeWithBruteForce) {
    std::mt19937 engine(seed(31));
    int rewritten = 0;
    int unsatRewritten = 0;
    for (int i = 0; i < 300; ++i) {
        const Problem p = commutingProblem(engine);
        SCOPED_TRACE(describe(p));
        Words::Nielsen::SearchSettings plain;
        plain.rewrite = false;
        const Outcome with = solve(p, 400);
        const Outcome without = solve(p, 400, plain);
        EXPECT_EQ(with.fault, "");
        const bool used = statistic(with, "commutations rewritten") > 0;
        rewritten += used;
        if (with.result == Result::NoSolution) {
            EXPECT_FALSE(bruteForce(p, 4)) << "said no solution, but brute force found one";
            unsatRewritten += used;
        }
        if (with.result != Result::Undecided && without.result != Result::Undecided) {
            EXPECT_EQ(with.result, without.result);
        }
    }
    EXPECT_GT(rewritten, 30);
    EXPECT_GT(unsatRewritten, 5);
}

} // namespace
