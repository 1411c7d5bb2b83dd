// The queries the SMT-LIB front end asks: constants, equation items, normalized linear
// constraints, the alphabet, and the limits on their size and numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "smtlib_fakes.h"

using SmtlibFakes::Answer;
using SmtlibFakes::Query;
using SmtlibFakes::ScriptRun;
using SmtlibFakes::Verdict;
using Words::Smtlib::Item;
using Words::Smtlib::LinearConstraint;
using Words::Smtlib::LinearTerm;
using Words::Smtlib::Relation;

namespace {

Answer unknown(const Query&) {
    return Answer();
}

// The one query a script with one check-sat asks.
Query queryOf(const std::string& script) {
    ScriptRun run = SmtlibFakes::runScript(script, unknown);
    EXPECT_EQ(run.queries.size(), 1u) << script << "\n" << run.out;
    EXPECT_EQ(run.out.find("(error"), std::string::npos) << run.out;
    return run.queries.empty() ? Query() : run.queries[0];
}

// Items written as text: a constant as its name in brackets, a letter as itself.
std::string show(const Query& q, const std::vector<Item>& side) {
    std::string out;
    for (const Item& item : side) {
        if (item.isLetter())
            out += static_cast<char>(item.codePoint());
        else
            out += "[" + q.stringConstants[item.constantIndex()] + "]";
    }
    return out;
}

// A constraint written as text, e.g. "2|x| -1n <= 3".
std::string show(const Query& q, const LinearConstraint& c) {
    std::string out;
    for (const LinearTerm& t : c.terms) {
        out += std::to_string(t.coefficient);
        out += t.unknown == LinearTerm::Unknown::StringLength
                   ? "|" + q.stringConstants[t.index] + "| "
                   : q.integerConstants[t.index] + " ";
    }
    const char* relation = c.relation == Relation::LessEqual ? "<= "
                           : c.relation == Relation::Equal   ? "= "
                                                             : "!= ";
    return out + relation + std::to_string(c.bound);
}

const char* const declarations = "(declare-fun x () String)(declare-fun y () String)"
                                 "(declare-fun n () Int)(declare-fun m () Int)";

TEST(SmtlibQuery, ConstantsInDeclarationOrderWithTheirNamesUnquoted) {
    Query q = queryOf("(declare-fun |b c| () String)(declare-const k Int)(declare-fun |a| () "
                      "String)(declare-fun j () Int)(define-fun d () String \"\")(check-sat)");
    EXPECT_EQ(q.stringConstants, (std::vector<std::string>{"b c", "a"}));
    EXPECT_EQ(q.integerConstants, (std::vector<std::string>{"k", "j"}));
    EXPECT_TRUE(q.equations.empty());
    EXPECT_TRUE(q.constraints.empty());
    EXPECT_FALSE(q.containsFalse);
}

TEST(SmtlibQuery, EquationSidesAreFlatItemSequences) {
    const struct {
        const char* assertion;
        std::vector<std::pair<std::string, std::string>> equations;
    } cases[] = {
        {"(= x y)", {{"[x]", "[y]"}}},
        {"(= (str.++ x \"ab\" (str.++ y (str.++ \"c\" x))) \"\")", {{"[x]ab[y]c[x]", ""}}},
        {"(= x y \"ab\" (str.++ y x))", {{"[x]", "[y]"}, {"[y]", "ab"}, {"ab", "[y][x]"}}},
        {"(let ((a (str.++ x \"b\"))) (= (str.++ a a) y))", {{"[x]b[x]b", "[y]"}}},
        {"(and (= x \"a\") (and (= y x) true))", {{"[x]", "a"}, {"[y]", "[x]"}}},
        {"(not (not (= x \"\")))", {{"[x]", ""}}},
    };
    for (const auto& c : cases) {
        Query q = queryOf(std::string(declarations) + "(assert " + c.assertion + ")(check-sat)");
        ASSERT_EQ(q.equations.size(), c.equations.size()) << c.assertion;
        for (std::size_t i = 0; i < c.equations.size(); ++i) {
            EXPECT_EQ(show(q, q.equations[i].lhs), c.equations[i].first) << c.assertion;
            EXPECT_EQ(show(q, q.equations[i].rhs), c.equations[i].second) << c.assertion;
        }
    }
}

TEST(SmtlibQuery, ConstraintsAreMergedOrderedAndDividedByTheirCommonDivisor) {
    const struct {
        const char* assertion;
        std::vector<std::string> constraints; // as written by show
        bool containsFalse;
    } cases[] = {
        {"(<= (str.len x) 3)", {"1|x| <= 3"}, false},
        {"(< (str.len x) 3)", {"1|x| <= 2"}, false},
        {"(>= (str.len x) 3)", {"-1|x| <= -3"}, false},
        {"(> (str.len x) 3)", {"-1|x| <= -4"}, false},
        {"(= (str.len x) (str.len y))", {"1|x| -1|y| = 0"}, false},
        {"(= (+ n (str.len y) (str.len x)) 0)", {"1|x| 1|y| 1n = 0"}, false},
        {"(<= (* 2 (str.len x)) 5)", {"1|x| <= 2"}, false},
        {"(<= (* (str.len x) 2) (- 5))", {"1|x| <= -3"}, false},
        {"(= (str.len (str.++ x \"ab\" x)) 6)", {"1|x| = 2"}, false},
        {"(= (str.len (str.++ x \"ab\" x)) 5)", {}, true},
        {"(distinct (* 2 n) 3)", {}, false},
        {"(distinct (* 2 n) 4)", {"1n != 2"}, false},
        {"(distinct n m 1)", {"1n -1m != 0", "1n != 1", "1m != 1"}, false},
        {"(not (= n 3))", {"1n != 3"}, false},
        {"(not (distinct n 3))", {"1n = 3"}, false},
        {"(not (<= n 3))", {"-1n <= -4"}, false},
        {"(not (> n 3))", {"1n <= 3"}, false},
        {"(= (+ (str.len x) (str.len x) n (- n)) 4)", {"1|x| = 2"}, false},
        {"(= (- n m 1) (* 3 (- 2 m)))", {"1n 2m = 7"}, false},
        {"(<= 0 n m 3)", {"-1n <= 0", "1n -1m <= 0", "1m <= 3"}, false},
        {"(let ((s (+ n (* 2 m) 1))) (and (<= s 5) (= (* 3 s) (- m)) (< (+ s s) n)))",
         {"1n 2m <= 4", "3n 7m = -3", "1n 4m <= -3"},
         false},
        {"(let ((a (+ n 1))) (let ((b (+ a a m))) (and (<= b 0) (<= a b))))",
         {"2n 1m <= -2", "-1n -1m <= 1"},
         false},
        {"(let ((w (str.++ x \"ab\" x))) (and (= (str.len w) 4) (<= (str.len w) (str.len "
         "(str.++ w y)))))",
         {"1|x| = 1", "-1|y| <= 0"},
         false},
        {"(= n 00010)", {"1n = 10"}, false},
        {"(= n 000 0)", {"1n = 0"}, false},
        {"(<= 1 2)", {}, false},
        {"(<= 2 1)", {}, true},
        {"(and (= n 1) false)", {"1n = 1"}, true},
        {"(<= (* (+ 1 1) (- 3) n) (str.len \"abc\"))", {"-1n <= 0"}, false},
        {"(<= n 9223372036854775807)", {"1n <= 9223372036854775807"}, false},
        {"(<= (* 9223372036854775807 n) (- 9223372036854775807))", {"1n <= -1"}, false},
        {"(<= (* 9223372036854775808 n) 1)", {"1n <= 0"}, false},
    };
    for (const auto& c : cases) {
        Query q = queryOf(std::string(declarations) + "(assert " + c.assertion + ")(check-sat)");
        std::vector<std::string> shown;
        for (const LinearConstraint& row : q.constraints)
            shown.push_back(show(q, row));
        EXPECT_EQ(shown, c.constraints) << c.assertion;
        EXPECT_EQ(q.containsFalse, c.containsFalse) << c.assertion;
    }
}

// (let ((a1 (+ a0 a0))) (let ((a2 (+ a1 a1))) ... (= aN rhs))): the coefficient of n is 2^N.
std::string doubling(int levels, const std::string& rhs) {
    std::string script = std::string(declarations) + "(assert (let ((a0 n)) ";
    for (int i = 1; i <= levels; ++i)
        script += "(let ((a" + std::to_string(i) + " (+ a" + std::to_string(i - 1) + " a" +
                  std::to_string(i - 1) + "))) ";
    script += "(= a" + std::to_string(levels) + " " + rhs + ")";
    script += std::string(levels + 1, ')') + ")(check-sat)";
    return script;
}

TEST(SmtlibQuery, SharedTermsGiveExactCoefficientsBeyondSixtyFourBits) {
    Query q = queryOf(doubling(100, "0"));
    ASSERT_EQ(q.constraints.size(), 1u);
    EXPECT_EQ(show(q, q.constraints[0]), "1n = 0");
    EXPECT_TRUE(queryOf(doubling(100, "1")).containsFalse);
    q = queryOf(doubling(100, "n")); // (2^100 - 1) n = 0
    ASSERT_EQ(q.constraints.size(), 1u);
    EXPECT_EQ(show(q, q.constraints[0]), "1n = 0");
}

TEST(SmtlibQuery, NumbersThatDoNotFitAreRefused) {
    const std::string prefix = std::string(declarations) + "(assert ";
    const struct {
        std::string script;
        const char* error;
    } cases[] = {
        {doubling(100, "(+ n m)"), "a constraint needs numbers beyond 64 bits"},
        {prefix + "(<= n 9223372036854775808))(check-sat)",
         "1:103: a constraint needs numbers beyond 64 bits"},
        {prefix + "(<= (+ (* 9223372036854775808 n) m) 0))(check-sat)",
         "1:103: a constraint needs numbers beyond 64 bits"},
        {doubling(600, "n"), "a constraint needs numbers beyond 512 bits"},
        {prefix + "(= n " + std::string(201, '1') + "))(check-sat)",
         "1:108: a numeral of more than 200 digits"},
    };
    for (const auto& c : cases) {
        ScriptRun run = SmtlibFakes::runScript(c.script, unknown);
        EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - 10), ")\nunknown\n") << run.out;
        EXPECT_TRUE(run.queries.empty());
    }
}

// A string term doubled by let 30 times stands for 2^30 items: too many to store flat, while its
// length is one exact row.
TEST(SmtlibQuery, EquationsTooLongToStoreFlatAreRefusedButTheirLengthsAreNot) {
    std::string lets = "(let ((a0 x)) ";
    for (int i = 1; i <= 30; ++i)
        lets += "(let ((a" + std::to_string(i) + " (str.++ a" + std::to_string(i - 1) + " a" +
                std::to_string(i - 1) + "))) ";
    std::string close(31, ')');
    ScriptRun run = SmtlibFakes::runScript(std::string(declarations) + "(assert " + lets +
                                               "(= a30 y)" + close + ")(check-sat)",
                                           unknown);
    EXPECT_NE(run.out.find("the assertion expands to more than 16777216 symbols and terms"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.queries.empty());
    Query q = queryOf(std::string(declarations) + "(assert " + lets + "(= (str.len a30) 0)" +
                      close + ")(check-sat)");
    ASSERT_EQ(q.constraints.size(), 1u);
    EXPECT_EQ(show(q, q.constraints[0]), "1|x| = 0");
}

TEST(SmtlibQuery, TheAlphabetIsTheLettersOfTheLiteralsOnTheStack) {
    const struct {
        const char* script;
        std::u32string alphabet;
    } cases[] = {
        {"(declare-fun x () String)(assert (= x x))(check-sat)", U"a"},
        {"(declare-fun x () String)(assert (= x \"ba\"))(assert (= (str.len x) (str.len "
         "\"zb\")))(check-sat)",
         U"abz"},
        {"(declare-fun x () String)(push 1)(assert (= x \"q\"))(pop 1)(assert (= x "
         "\"\\u{1F600}\u00e9\"))(check-sat)",
         U"\u00e9\U0001F600"},
        {"(declare-fun x () String)(define-fun k () String \"k\")(assert (= x (str.++ x "
         "\"\")))(check-sat)",
         U"a"},
    };
    for (const auto& c : cases) {
        Query q = queryOf(c.script);
        EXPECT_EQ(std::u32string(q.alphabet.begin(), q.alphabet.end()), c.alphabet) << c.script;
    }
}

TEST(SmtlibQuery, HundredsOfConstantsKeepTheirOrderAndAllAppearInTheModel) {
    std::string script;
    for (int i = 0; i < 120; ++i)
        script += "(declare-fun |v " + std::to_string(i) + "| () String)\n";
    for (int i = 0; i + 1 < 120; ++i)
        script += "(assert (= |v " + std::to_string(i) + "| (str.++ \"a\" |v " +
                  std::to_string(i + 1) + "|)))\n";
    script += "(assert (= |v 119| \"\"))\n(check-sat)\n(get-model)\n";
    ScriptRun run = SmtlibFakes::runScript(script, [](const Query& q) {
        Answer a;
        a.verdict = Verdict::Sat;
        for (std::size_t i = 0; i < q.stringConstants.size(); ++i)
            a.strings.push_back(std::u32string(q.stringConstants.size() - 1 - i, U'a'));
        return a;
    });
    ASSERT_EQ(run.queries.size(), 1u);
    const Query& q = run.queries[0];
    ASSERT_EQ(q.stringConstants.size(), 120u);
    EXPECT_EQ(q.stringConstants[7], "v 7");
    EXPECT_EQ(q.equations.size(), 120u);
    EXPECT_EQ(show(q, q.equations[5].rhs), "a[v 6]");
    EXPECT_EQ(run.out.substr(0, 4), "sat\n");
    EXPECT_NE(run.out.find("\n  (define-fun |v 0| () String \"" + std::string(119, 'a') + "\")\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n  (define-fun |v 119| () String \"\")\n)\n"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(SmtlibQuery, SatisfiesChecksEveryPartOfAQuery) {
    Query q = queryOf(std::string(declarations) +
                      "(assert (= (str.++ x \"a\") (str.++ \"a\" x)))(assert (distinct n 0))"
                      "(assert (<= (str.len x) (+ m 1)))(check-sat)");
    const struct {
        std::vector<std::u32string> strings;
        std::vector<std::int64_t> integers;
        bool holds;
    } cases[] = {
        {{U"aa", U"b"}, {1, 1}, true},
        {{U"ab", U""}, {1, 1}, false},
        {{U"aa", U""}, {0, 1}, false},
        {{U"aa", U""}, {1, 0}, false},
        {{U"aa"}, {1, 1}, false},
        {{U"aa", U""}, {1}, false},
        {{U"", U""}, {INT64_MIN, -1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words::Smtlib::satisfies(q, c.strings, c.integers), c.holds);
    q.containsFalse = true;
    EXPECT_FALSE(Words::Smtlib::satisfies(q, {U"aa", U""}, {1, 1}));
}

} // namespace
