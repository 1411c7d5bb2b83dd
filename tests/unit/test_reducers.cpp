#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simplify/reducers.h"
#include "simplify_fixture.h"

using namespace Words;
using namespace Words::Simplify;

namespace {

struct Case {
    std::string variables; // in declaration order; the order matters to the length check
    std::string lhs;
    std::string rhs;
    SimplifierResult expected;
};

// Runs reducer R on every case; only PreSuffixReducer may change the equation, and no reducer
// may write the map. Returns the equations as the reducer left them.
template <class R> std::vector<std::string> runTable(const std::vector<Case>& cases) {
    std::vector<std::string> after;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lhs + " = " + c.rhs + " over " + c.variables);
        TextProblem p(c.variables, "abcdef");
        Equation eq = p.equation(c.lhs, c.rhs);
        Substitution s;
        R reducer;
        EXPECT_EQ(reducer.solverReduce(eq, s), c.expected);
        EXPECT_TRUE(s.empty());
        after.push_back(show(eq));
    }
    return after;
}

template <class R> void expectUnchanged(const std::vector<Case>& cases) {
    std::vector<std::string> after = runTable<R>(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(after[i], cases[i].lhs + " == " + cases[i].rhs);
}

} // namespace

TEST(PreSuffixReducer, CancelsCommonPrefixAndSuffix) {
    struct Rewrite {
        Case c;
        std::string after;
    };
    const std::vector<Rewrite> table = {
        {{"XY", "ab", "ab", Sat}, " == "},
        {{"XY", "abX", "abY", Open}, "X == Y"},
        {{"XY", "aXb", "aYb", Open}, "X == Y"},
        {{"XY", "Xa", "Ya", Open}, "X == Y"},
        {{"XY", "XaY", "XbY", Open}, "a == b"},
        // The back never removes a word's last symbol once the front has stopped.
        {{"X", "aXb", "ab", Open}, "Xb == b"},
        {{"X", "abe", "abf", Open}, "e == f"},
        {{"X", "aX", "Xa", Open}, "aX == Xa"},
        {{"X", "ab", "abe", Unsat}, " == e"},
        {{"XY", "X", "XaY", Unsat}, " == aY"},
        // Empty against variables only: holds exactly when they are empty; the fact is kept.
        {{"XY", "aXY", "a", Open}, "XY == "},
        {{"XY", "Y", "YX", Open}, " == X"},
    };
    std::vector<Case> cases;
    for (const auto& row : table)
        cases.push_back(row.c);
    std::vector<std::string> after = runTable<PreSuffixReducer>(cases);
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(after[i], table[i].after) << table[i].c.lhs << " = " << table[i].c.rhs;
}

TEST(CharacterMismatchDetection, DistinctTerminalsAfterIdenticalSymbols) {
    expectUnchanged<CharacterMismatchDetection>({
        {"XY", "aX", "bY", Unsat},
        {"XY", "Xa", "Yb", Unsat},
        {"XYZ", "XaZ", "YbZ", Unsat}, // the back scan passes Z
        {"XY", "XYa", "XYb", Unsat},  // the front scan passes variables
        {"XY", "aXb", "aYc", Unsat},  // found from the back after the front stopped
        // Both scans stop at distinct variables: a and b need not face each other.
        {"XYZW", "XaY", "ZbW", Open},
        {"X", "aX", "Xb", Open},
        {"X", "", "aX", Open},
        {"X", "ab", "", Open},
    });
}

TEST(ConstSequenceMismatch, RunsMissingFromTheConstantSide) {
    expectUnchanged<ConstSequenceMismatch>({
        {"XY", "XabY", "acb", Unsat},
        {"XY", "acb", "XabY", Unsat}, // either side may be the constant one
        {"XY", "XaYb", "e", Unsat},
        {"XY", "XaYb", "a", Open},   // b trails the last variable and is no run
        {"X", "abX", "a", Unsat},    // the run is longer than the constant side
        {"XY", "XbcY", "abc", Open}, // a run may end at the last symbol
        {"XY", "XY", "ab", Open},
        {"X", "aX", "", Unsat},
        {"XY", "XY", "", Open},
        {"XY", "ab", "ba", Open}, // no variable on either side: not this reducer's business
        {"XY", "aX", "bY", Open}, // variables on both sides
    });
}

TEST(ParikhMatrixMismatch, LengthAndPrefixCounts) {
    expectUnchanged<ParikhMatrixMismatch>({
        {"X", "XX", "a", Unsat}, // 2|X| = 1
        {"X", "a", "XX", Unsat}, // the same with the sign turned
        {"X", "XX", "ab", Open},
        {"XY", "XX", "a", Open},  // X has a difference and is not the last variable
        {"XY", "YY", "a", Unsat}, // the last variable is
        {"X", "XXX", "Xab", Open},
        {"X", "Xa", "Xb", Unsat},      // equal prefixes of length 2
        {"XY", "aXYb", "XaYc", Unsat}, // equal prefixes of length 4
        {"X", "XXa", "aXb", Open},     // prefixes with different variable counts are passed over
        {"X", "Xa", "aX", Open},
        {"XY", "", "XY", Open}, // an empty word has no images
        {"X", "X", "", Open},
    });
}
