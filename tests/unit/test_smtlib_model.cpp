// The check of every model against the assertions as written: a solver that lies about a model
// gets unknown and a line on the diagnostic stream, never sat; verdicts other than sat pass
// through with their reasons.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "smtlib_fakes.h"

using SmtlibFakes::Answer;
using SmtlibFakes::Query;
using SmtlibFakes::ScriptRun;
using SmtlibFakes::Verdict;

namespace {

Answer sat(std::vector<std::u32string> strings, std::vector<std::int64_t> integers = {}) {
    Answer a;
    a.verdict = Verdict::Sat;
    a.strings = std::move(strings);
    a.integers = std::move(integers);
    return a;
}

ScriptRun runWith(const std::string& script, const Answer& answer) {
    return SmtlibFakes::runScript(script, [&](const Query&) { return answer; });
}

TEST(SmtlibModel, AModelThatFailsTheCheckGivesUnknown) {
    const char* const script = "(declare-fun x () String)\n(declare-const n Int)\n"
                               "(assert (= (str.++ x \"ab\") (str.++ \"a\" x \"b\")))\n"
                               "(assert (> (str.len x) n))\n(assert (distinct n 0))\n"
                               "(check-sat)\n(get-model)\n(get-info :reason-unknown)\n";
    const struct {
        const char* lie;
        Answer answer;
        const char* why; // on the diagnostic stream
    } cases[] = {
        {"a word that breaks the equation", sat({U"b"}, {-1}),
         "the model falsifies the assertion at 3:9"},
        {"a length that breaks the constraint", sat({U"a"}, {1}),
         "the model falsifies the assertion at 4:9"},
        {"a value that breaks the disequality", sat({U"a"}, {0}),
         "the model falsifies the assertion at 5:9"},
        {"too few words", sat({}, {1}),
         "the model has 0 strings and 1 integers for 1 and 1 constants"},
        {"too many integers", sat({U"a"}, {-1, 2}),
         "the model has 1 strings and 2 integers for 1 and 1 constants"},
        {"a character beyond SMT-LIB's", sat({U"\U00030000"}, {-1}),
         "the value of x holds a character beyond \\u{2ffff}"},
    };
    for (const auto& c : cases) {
        ScriptRun run = runWith(script, c.answer);
        EXPECT_EQ(run.out,
                  std::string("unknown\n(error \"7:1: there is no model: the last "
                              "check-sat did not answer sat, or the assertions changed "
                              "since\")\n(:reason-unknown \"the model failed its check: ") +
                      c.why + "\")\n")
            << c.lie;
        EXPECT_EQ(run.err, std::string("kelvane: the check-sat at 6:1 answers unknown, as the "
                                       "solver's model fails the check: ") +
                               c.why + "\n")
            << c.lie;
        EXPECT_EQ(run.status, 20) << c.lie;
    }
    ScriptRun honest = runWith(script, sat({U"a"}, {-1}));
    EXPECT_EQ(honest.out.substr(0, 4), "sat\n");
    EXPECT_EQ(honest.err, "");
}

// Lengths and products are checked exactly, far beyond what small words or 64 bits would show.
TEST(SmtlibModel, TheCheckIsExactForLongWordsAndLargeNumbers) {
    const char* const script = "(declare-fun x () String)(declare-const n Int)"
                               "(assert (> (str.len x) 16000))"
                               "(assert (= (* 1000000000000 (str.len x)) (+ n 1)))"
                               "(assert (> (+ n n n) n))"
                               "(check-sat)";
    const struct {
        std::size_t length;
        std::int64_t n;
        const char* out;
    } cases[] = {
        {16001, 16000999999999999, "sat\n"},
        {16000, 15999999999999999, "unknown\n"},
        {16001, 16001000000000000, "unknown\n"},
    };
    for (const auto& c : cases) {
        ScriptRun run = runWith(script, sat({std::u32string(c.length, U'z')}, {c.n}));
        EXPECT_EQ(run.out, c.out) << c.length << " " << c.n;
    }
    const char* const wide = "(declare-const n Int)(assert (> (+ n n) 0))(assert (< (* 3 n) "
                             "27670116110564327422))(check-sat)";
    EXPECT_EQ(runWith(wide, sat({}, {INT64_MAX})).out, "sat\n");
    EXPECT_EQ(runWith(wide, sat({}, {INT64_MIN})).out, "unknown\n");
}

TEST(SmtlibModel, SatForAnUnsatisfiableScriptCannotPass) {
    const char* const script = "(declare-fun x () String)\n"
                               "(assert (= (str.++ \"a\" x) (str.++ x \"b\")))\n(check-sat)\n";
    for (const char32_t* word : {U"", U"a", U"b", U"ab", U"ba", U"aab"}) {
        ScriptRun run = runWith(script, sat({word}));
        EXPECT_EQ(run.out, "unknown\n");
        EXPECT_NE(run.err.find("falsifies the assertion at 2:9"), std::string::npos);
    }
}

TEST(SmtlibModel, OtherVerdictsPassThroughWithTheirReasons) {
    const char* const script =
        "(declare-fun x () String)\n(check-sat)\n(get-info :reason-unknown)\n";
    Answer unknown;
    unknown.reasonUnknown = "timeout";
    EXPECT_EQ(runWith(script, unknown).out, "unknown\n(:reason-unknown \"timeout\")\n");
    EXPECT_EQ(runWith(script, Answer()).out, "unknown\n(:reason-unknown \"incomplete\")\n");
    Answer unsat;
    unsat.verdict = Verdict::Unsat;
    ScriptRun run = runWith(script, unsat);
    EXPECT_EQ(run.out, "unsat\n(error \"3:1: the last check-sat did not answer unknown\")\n");
    EXPECT_EQ(run.status, 1);
}

TEST(SmtlibModel, TheStatusIsThatOfTheLastCheckSat) {
    const char* const script = "(declare-fun x () String)(check-sat)(check-sat)";
    std::vector<Verdict> verdicts;
    const struct {
        Verdict first, second;
        int status;
    } cases[] = {
        {Verdict::Unsat, Verdict::Sat, 0},
        {Verdict::Sat, Verdict::Unsat, 1},
        {Verdict::Sat, Verdict::Unknown, 20},
        {Verdict::Unknown, Verdict::Unsat, 1},
    };
    for (const auto& c : cases) {
        int call = 0;
        ScriptRun run = SmtlibFakes::runScript(script, [&](const Query&) {
            Answer a;
            a.verdict = call++ == 0 ? c.first : c.second;
            if (a.verdict == Verdict::Sat)
                a.strings = {U""};
            return a;
        });
        EXPECT_EQ(run.status, c.status);
    }
}

} // namespace
