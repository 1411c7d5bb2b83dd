// Small systems with known verdicts, one or more per rule and per pruning rule of the Nielsen
// method, including traps where a careless subsumption or acceleration would claim that a
// solvable system has no solution. Each runs with and without the length-first step, so that the
// search alone must reach every verdict, and once with the branches' side conditions kept in the
// children's conditions; where the words are short, brute force confirms the table itself.

#include <gtest/gtest.h>

#include "nielsen_fixture.h"

using namespace NielsenTest;
using Words::Constraints::Cmp;
using Words::Solvers::Result;

namespace {

enum class Verdict { Sat, Unsat };

struct Case {
    const char* name;
    Problem problem;
    Verdict verdict;
    int bruteLength; // > 0: brute force up to this length confirms the verdict (none found
                     // for Unsat, one found for Sat)
};

LengthConstraint atLeast(char v, int n) {
    return {{{v, 1}}, Cmp::GEq, n};
}
LengthConstraint atMost(char v, int n) {
    return {{{v, 1}}, Cmp::LEq, n};
}
// coefficient * |v| - |w| compared with constant
LengthConstraint relation(char v, int coefficient, char w, Cmp cmp, int constant) {
    return {{{v, coefficient}, {w, -1}}, cmp, constant};
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // Rules and clashes
        {"letter against variable",
         {"X", "ab", {{"aX", "Xa"}}, {atLeast('X', 2)}},
         Verdict::Sat,
         3},
        {"head clash", {"XY", "ab", {{"aX", "bY"}}, {}}, Verdict::Unsat, 3},
        {"tail clash", {"XY", "ab", {{"Xa", "Yb"}}, {}}, Verdict::Unsat, 3},
        {"letter against empty side", {"XY", "ab", {{"XaY", ""}}, {}}, Verdict::Unsat, 3},
        {"empty side forces empty words",
         {"XY", "ab", {{"XY", ""}}, {atLeast('X', 1)}},
         Verdict::Unsat,
         3},
        {"variable against variable, longer left",
         {"XY", "ab", {{"XaY", "YaX"}}, {relation('X', 1, 'Y', Cmp::Gt, 0)}},
         Verdict::Sat,
         3},
        {"suffix trimmed to a clash",
         {"XYZ", "ab", {{"XaZ", "YbZ"}, {"ZX", "aY"}}, {}},
         Verdict::Unsat,
         3},
        {"commuting pair",
         {"XY", "ab", {{"XY", "YX"}}, {atLeast('X', 1), atLeast('Y', 1)}},
         Verdict::Sat,
         2},
        {"two letters in a commuting pair", {"XY", "ab", {{"XaY", "YbX"}}, {}}, Verdict::Unsat, 3},
        {"equal sides", {"XY", "ab", {{"XaY", "XaY"}}, {atLeast('Y', 3)}}, Verdict::Sat, 3},
        {"one equation twice",
         {"X", "ab", {{"Xab", "abX"}, {"abX", "Xab"}}, {atLeast('X', 3)}},
         Verdict::Sat,
         4},

        // Letter counts: integer, not rational, reasoning
        {"letter count parity", {"XY", "ab", {{"XaX", "YbY"}}, {}}, Verdict::Unsat, 3},
        {"length parity", {"XY", "ab", {{"XX", "aYY"}}, {}}, Verdict::Unsat, 3},
        {"letter counts of many variables",
         {"XYZ", "abc", {{"XaYbZ", "ZcYX"}}, {}},
         Verdict::Unsat,
         2},

        // Length constraints
        {"constraints contradict each other",
         {"X", "ab", {{"Xa", "aX"}}, {atLeast('X', 3), atMost('X', 2)}},
         Verdict::Unsat,
         0},
        {"lengths differ by one",
         {"XY",
          "ab",
          {{"XaY", "YaX"}},
          {relation('X', 1, 'Y', Cmp::LEq, -1), relation('X', 1, 'Y', Cmp::GEq, -1)}},
         Verdict::Sat,
         3},
        {"constraint on a variable of no equation",
         {"XZ", "ab", {{"Xa", "aX"}}, {relation('Z', 1, 'X', Cmp::GEq, 1), atMost('Z', 3)}},
         Verdict::Sat,
         3},
        {"unsolvable constraint on a variable of no equation",
         {"XZ", "ab", {{"Xa", "aX"}}, {relation('Z', 1, 'X', Cmp::GEq, 5), atMost('Z', 3)}},
         Verdict::Unsat,
         4},
        {"no equation, constraints only", {"X", "ab", {}, {atLeast('X', 2)}}, Verdict::Sat, 2},
        {"no equation, contradicting constraints",
         {"X", "ab", {}, {atLeast('X', 2), atMost('X', 1)}},
         Verdict::Unsat,
         3},
        {"no letters at all", {"XY", "", {{"XY", "YX"}}, {atLeast('X', 1)}}, Verdict::Unsat, 2},
        {"no letters, empty words", {"XY", "", {{"XY", "YX"}}, {}}, Verdict::Sat, 1},
        {"the empty-word terminal in a side",
         {"X", "a", {{"X_a", "aX"}}, {atLeast('X', 1)}},
         Verdict::Sat,
         2},
        {"the empty-word terminal against a letter",
         {"X", "ab", {{"a_", "_b"}}, {}},
         Verdict::Unsat,
         1},

        // Subsumption traps: the system comes back with conditions the first visit did not
        // have, and only the second visit leads to the solution.
        {"commuting pair with a length difference",
         {"XY",
          "ab",
          {{"XY", "YX"}},
          {relation('X', 1, 'Y', Cmp::GEq, 3), relation('X', 1, 'Y', Cmp::LEq, 3),
           atLeast('Y', 2)}},
         Verdict::Sat,
         5},
        {"commuting pair with a length ratio",
         {"XY",
          "ab",
          {{"XY", "YX"}},
          {{{{'Y', 2}, {'X', -3}}, Cmp::GEq, 0},
           {{{'Y', 2}, {'X', -3}}, Cmp::LEq, 0},
           atLeast('X', 1)}},
         Verdict::Sat,
         3},
        {"equal lengths never solve XabY = YbaX",
         {"XY",
          "ab",
          {{"XabY", "YbaX"}},
          {relation('X', 1, 'Y', Cmp::GEq, 0), relation('X', 1, 'Y', Cmp::LEq, 0)}},
         Verdict::Unsat,
         4},
        {"coprime shifted lengths solve XabY = YbaX",
         {"XY", "ab", {{"XabY", "YbaX"}}, {atLeast('X', 3), atLeast('Y', 2), atMost('Y', 2)}},
         Verdict::Sat,
         3},

        // Acceleration traps: a translation cycle must stand for all its turns, neither fewer
        // (which loses the solutions) nor a rounded-off set (which loses the parity).
        {"translation cycle with a lower bound",
         {"X", "ab", {{"Xab", "baX"}}, {atLeast('X', 20)}},
         Verdict::Sat,
         0},
        {"translation cycle with odd length",
         {"XY",
          "ab",
          {{"Xab", "baX"}},
          {{{{'X', 1}, {'Y', -2}}, Cmp::GEq, 1}, {{{'X', 1}, {'Y', -2}}, Cmp::LEq, 1}}},
         Verdict::Sat,
         3},
        {"translation cycle with odd length and a lower bound",
         {"XY",
          "ab",
          {{"Xab", "baX"}},
          {{{{'X', 1}, {'Y', -2}}, Cmp::GEq, 1},
           {{{'X', 1}, {'Y', -2}}, Cmp::LEq, 1},
           atLeast('X', 20)}},
         Verdict::Sat,
         0},
        {"translation cycle with even length",
         {"XY",
          "ab",
          {{"Xab", "baX"}},
          {{{{'X', 1}, {'Y', -2}}, Cmp::GEq, 0},
           {{{'X', 1}, {'Y', -2}}, Cmp::LEq, 0},
           atLeast('X', 10)}},
         Verdict::Unsat,
         0},
        {"translation cycle inside bounds",
         {"X", "ab", {{"Xab", "baX"}}, {atLeast('X', 10), atMost('X', 12)}},
         Verdict::Sat,
         0},
        {"translation cycle between even bounds",
         {"X", "ab", {{"Xab", "baX"}}, {atLeast('X', 12), atMost('X', 12)}},
         Verdict::Unsat,
         0},
        {"long solution",
         {"AB", "ab", {{"AabB", "BbaA"}}, {{{{'A', 1}}, Cmp::Gt, 32000}}},
         Verdict::Sat,
         0},
        {"long solution of a letter power",
         {"X", "a", {{"Xa", "aX"}}, {atLeast('X', 40000)}},
         Verdict::Sat,
         0},

        // Invariant-sum cycles: |A| grows by |B| plus letters each turn. The lengths solving
        // AabB = BbaA are those with gcd(|A| + 2, |B| + 2) = 1.
        {"invariant-sum cycle with lower bounds",
         {"AB", "ab", {{"AabB", "BbaA"}}, {atLeast('A', 12), atLeast('B', 12)}},
         Verdict::Sat,
         0},
        {"invariant-sum cycle between bounds",
         {"AB", "ab", {{"AabB", "BbaA"}}, {atLeast('A', 12), atMost('A', 12), atLeast('B', 3)}},
         Verdict::Sat,
         0},
        {"invariant-sum cycle with no coprime lengths",
         {"ABC",
          "ab",
          {{"AabB", "BbaA"}},
          {atLeast('A', 12),
           atMost('A', 12),
           {{{'B', 1}, {'C', -2}}, Cmp::GEq, 0},
           {{{'B', 1}, {'C', -2}}, Cmp::LEq, 0}}},
         Verdict::Unsat,
         0},
        {"invariant-sum cycle, small lengths",
         {"AB", "ab", {{"AabB", "BbaA"}}, {atLeast('A', 3), atLeast('B', 3)}},
         Verdict::Sat,
         4},

        // Independent systems, linked by a constraint or not
        {"independent equations",
         {"XY", "ab", {{"Xa", "aX"}, {"Yb", "bY"}}, {{{{'X', 1}, {'Y', 1}}, Cmp::GEq, 3}}},
         Verdict::Sat,
         3},
        {"independent equations, one unsolvable",
         {"XYZ", "ab", {{"Xa", "aX"}, {"YaZ", "ZbY"}}, {}},
         Verdict::Unsat,
         3},
        {"equations linked by a constraint",
         {"XY",
          "ab",
          {{"Xab", "baX"}, {"Ya", "aY"}},
          {relation('X', 1, 'Y', Cmp::GEq, 0), relation('X', 1, 'Y', Cmp::LEq, 0)}},
         Verdict::Sat,
         3},
        {"equations linked by an unsolvable constraint",
         {"XY",
          "ab",
          {{"Xab", "baX"}, {"Ya", "aY"}},
          {{{{'X', 1}, {'Y', -2}}, Cmp::GEq, 0}, {{{'X', 1}, {'Y', -2}}, Cmp::LEq, 0}}},
         Verdict::Unsat,
         3},

        // Commuting words and definitions
        {"conjugate words behind three variables",
         {"XYZ", "ab", {{"XYZaabb", "ababXYZ"}}, {}},
         Verdict::Unsat,
         3},
        {"rotated words behind three variables",
         {"XYZ", "ab", {{"XYZaab", "abaXYZ"}}, {}},
         Verdict::Sat,
         2},
        {"a power of a letter commutes with a word holding another",
         {"XYZ", "ab", {{"Xa", "aX"}, {"XYbZ", "YbZX"}}, {atLeast('X', 1)}},
         Verdict::Unsat,
         3},
        {"the empty power commutes with everything",
         {"XYZ", "ab", {{"Xa", "aX"}, {"XYbZ", "YbZX"}}, {}},
         Verdict::Sat,
         1},
        {"a definition hides the word",
         {"XYZW", "ab", {{"Y", "ZbW"}, {"Xa", "aX"}, {"XY", "YX"}}, {atLeast('X', 2)}},
         Verdict::Unsat,
         2},
        {"a power of a longer root",
         {"X", "ab", {{"Xab", "abX"}}, {atLeast('X', 3)}},
         Verdict::Sat,
         4},
        {"a power of a longer root has its length",
         {"X", "ab", {{"Xab", "abX"}}, {atLeast('X', 3), atMost('X', 3)}},
         Verdict::Unsat,
         3},
        {"powers of two roots",
         {"X", "ab", {{"Xa", "aX"}, {"Xb", "bX"}}, {atLeast('X', 1)}},
         Verdict::Unsat,
         3},

        // More than two occurrences of a variable
        {"variable three times",
         {"XY", "ab", {{"XXX", "aYa"}}, {atLeast('Y', 1)}},
         Verdict::Sat,
         3},
        {"variable three times, unsolvable", {"XY", "ab", {{"XXb", "aYX"}}, {}}, Verdict::Unsat, 3},
    };
    return table;
}

class NielsenCase : public ::testing::TestWithParam<size_t> {};

TEST_P(NielsenCase, ReachesTheKnownVerdict) {
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(std::string(c.name) + "\n" + describe(c.problem));
    if (c.bruteLength > 0) {
        ASSERT_EQ(bruteForce(c.problem, c.bruteLength), c.verdict == Verdict::Sat)
            << "the table's own verdict";
    }
    for (int variant = 0; variant < 3; ++variant) {
        // Length-first and search, the search alone, and the search with side conditions kept.
        SCOPED_TRACE(variant == 0   ? "with length-first"
                     : variant == 1 ? "search alone"
                                    : "search keeping sides");
        Words::Nielsen::SearchSettings settings;
        settings.lengthFirst = variant == 0;
        settings.inheritSides = variant == 2;
        const Outcome outcome = solve(c.problem, 200000, settings);
        EXPECT_EQ(outcome.fault, "");
        EXPECT_EQ(std::string(Words::Solvers::resultName(outcome.result)),
                  Words::Solvers::resultName(c.verdict == Verdict::Sat ? Result::HasSolution
                                                                       : Result::NoSolution));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NielsenCase, ::testing::Range<size_t>(0, cases().size()));

} // namespace
