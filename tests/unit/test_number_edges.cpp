// Numbers at and beyond the 32-bit and 64-bit edges, in both readers. Each case is one problem
// written twice: as a problem file and as an SMT-LIB script saying the same. z3 and cvc5 must give
// the case's verdict on the script; kelvane must give it on both, or say unknown, or (where the
// case says so) refuse the problem file with a parse error. So no number may be read as another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell_command.h"

namespace fs = std::filesystem;

namespace {

using Outcome = CommandOutcome;

Outcome run(const std::string& command) {
    return runCommand(command + " 2>/dev/null");
}

// The check-sat answer: the last line (an assertion the reader refuses answers an error before).
std::string lastLine(std::string s) {
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s.substr(s.rfind('\n') + 1);
}

struct EdgeCase {
    const char* name;
    std::vector<const char*> constraints; // LinConstraint items over X
    std::vector<const char*> assertions;  // the same over (str.len x)
    const char* verdict;
    bool fileRefused = false; // the problem file's numbers do not fit: a parse error
};

// X commutes with a, so X = a^|X| and the constraints alone decide.
const char* const fileHead = "Variables {X}\nTerminals {a}\nEquation: Xa = aX\n";
const char* const scriptHead = "(set-logic QF_SLIA)\n(declare-const x String)\n(assert (= (str.++ "
                               "x \"a\") (str.++ \"a\" x)))\n";

const EdgeCase cases[] = {
    {"Bound2To32", {"[<= +1|X|, +4294967296]"}, {"(<= (str.len x) 4294967296)"}, "sat"},
    {"LowerBound2To32Plus1",
     {"[>= +1|X|, +4294967297]", "[<= +1|X|, +5]"},
     {"(>= (str.len x) 4294967297)", "(<= (str.len x) 5)"},
     "unsat"},
    {"Coefficient2To32",
     {"[<= +4294967296|X|, +4294967295]"},
     {"(<= (* 4294967296 (str.len x)) 4294967295)"},
     "sat"},
    {"Coefficient2To32Positive",
     {"[<= +4294967296|X|, +4294967295]", "[> +1|X|, +0]"},
     {"(<= (* 4294967296 (str.len x)) 4294967295)", "(> (str.len x) 0)"},
     "unsat"},
    {"Coefficient2To32Twice",
     {"[>= +4294967296|X|, +4294967297]", "[<= +1|X|, +3]"},
     {"(>= (* 4294967296 (str.len x)) 4294967297)", "(<= (str.len x) 3)"},
     "sat"},
    {"Coefficient2To31",
     {"[<= +2147483648|X|, +2147483647]", "[>= +1|X|, +1]"},
     {"(<= (* 2147483648 (str.len x)) 2147483647)", "(>= (str.len x) 1)"},
     "unsat"},
    {"Largest32Bit",
     {"[<= +2147483647|X|, +2147483647]", "[>= +1|X|, +1]"},
     {"(<= (* 2147483647 (str.len x)) 2147483647)", "(>= (str.len x) 1)"},
     "sat"},
    {"Smallest32Bit",
     {"[<= -2147483648|X|, -2147483648]", "[<= +1|X|, +1]"},
     {"(<= (* (- 2147483648) (str.len x)) (- 2147483648))", "(<= (str.len x) 1)"},
     "sat"},
    {"Largest64BitCoefficient",
     {"[<= +9223372036854775807|X|, +9223372036854775806]", "[>= +1|X|, +1]"},
     {"(<= (* 9223372036854775807 (str.len x)) 9223372036854775806)", "(>= (str.len x) 1)"},
     "unsat"},
    {"Largest64BitBoth",
     {"[>= +9223372036854775807|X|, +9223372036854775807]", "[<= +1|X|, +1]"},
     {"(>= (* 9223372036854775807 (str.len x)) 9223372036854775807)", "(<= (str.len x) 1)"},
     "sat"},
    {"Smallest64Bit",
     {"[<= -9223372036854775808|X|, -9223372036854775808]", "[<= +1|X|, +2]"},
     {"(<= (* (- 9223372036854775808) (str.len x)) (- 9223372036854775808))", "(<= (str.len x) 2)"},
     "sat"},
    {"Smallest64BitOnBothSides",
     {"[<= +1|X| -9223372036854775808, -9223372036854775808]", "[>= +1|X|, +1]"},
     {"(<= (- (str.len x) 9223372036854775808) (- 9223372036854775808))", "(>= (str.len x) 1)"},
     "unsat"},
    {"Coefficient2To63",
     {"[>= +9223372036854775808|X|, +1]", "[<= +1|X|, +1]"},
     {"(>= (* 9223372036854775808 (str.len x)) 1)", "(<= (str.len x) 1)"},
     "sat",
     true},
    {"Bound2To64",
     {"[<= +1|X|, +18446744073709551616]", "[>= +1|X|, +2]", "[<= +1|X|, +2]"},
     {"(<= (str.len x) 18446744073709551616)", "(>= (str.len x) 2)", "(<= (str.len x) 2)"},
     "sat",
     true},
    {"Bound2To64Plus1Unsat",
     {"[>= +1|X|, +18446744073709551617]", "[<= +1|X|, +1]"},
     {"(>= (str.len x) 18446744073709551617)", "(<= (str.len x) 1)"},
     "unsat",
     true},
    {"NormalFormBeyond64Bits",
     {"[<= +9223372036854775807|X|, -1|X|]", "[<= +1|X|, +1]"},
     {"(<= (* 9223372036854775807 (str.len x)) (- (str.len x)))", "(<= (str.len x) 1)"},
     "sat",
     true},
};

using NumberEdges = ScratchFolderTest<EdgeCase>;

TEST_P(NumberEdges, BothReadersKeepTheNumbersAsWritten) {
    const EdgeCase& c = GetParam();
    const std::string problem = (dir / "problem.eq").string();
    const std::string script = (dir / "script.smt2").string();
    {
        std::ofstream eq(problem);
        eq << fileHead;
        for (const char* constraint : c.constraints)
            eq << "LinConstraint: " << constraint << "\n";
        eq << "Auto(0)\n";
        std::ofstream smt(script);
        smt << scriptHead;
        for (const char* assertion : c.assertions)
            smt << "(assert " << assertion << ")\n";
        smt << "(check-sat)\n";
    }
    const std::string verdict = c.verdict;
    for (const std::string peer : {"z3 ", "cvc5 --lang smt2 "}) {
        const Outcome answer = run("timeout 60 " + peer + script);
        EXPECT_EQ(answer.output, verdict + "\n") << peer << "on " << c.name;
    }

    const std::string kelvane = std::string("timeout 120 ") + KELVANE_BINARY + " -n -C 5 ";
    const Outcome onScript = run(kelvane + script);
    ASSERT_NE(onScript.status, -1) << "kelvane ended by a signal on the script";
    const std::string scriptAnswer = lastLine(onScript.output);
    EXPECT_TRUE(scriptAnswer == verdict || scriptAnswer == "unknown")
        << "kelvane on the script of " << c.name << ": " << onScript.output;

    const Outcome onFile = run(kelvane + problem);
    ASSERT_NE(onFile.status, -1) << "kelvane ended by a signal on the problem file";
    if (c.fileRefused) {
        EXPECT_EQ(onFile.status, 50) << onFile.output;
        EXPECT_NE(onFile.output.find("unexpected"), std::string::npos) << onFile.output;
        return;
    }
    const int decided = verdict == "sat" ? 0 : 1;
    const bool undecided = onFile.status == 20 || onFile.status == 40;
    EXPECT_TRUE(onFile.status == decided || undecided)
        << "kelvane on the problem file of " << c.name << ": status " << onFile.status << "\n"
        << onFile.output;
}

INSTANTIATE_TEST_SUITE_P(Table, NumberEdges, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });

// Scripts whose length terms reach coefficients near 2^63 once a word equation is substituted
// into them. The automatic strategy ends each with the verdict of z3 or with unknown.
struct ExtremeScript {
    const char* name;
    const char* script;
    const char* verdict;
};

const ExtremeScript extremeScripts[] = {
    {"FixedWord",
     "(declare-fun x0 () String)(declare-const n Int)(assert (and (= x0 \"a\") (= (* (- 3) n) "
     "(- 0))))(assert (= (str.++ x0 x0) (str.++ x0 \"a\")))(assert (= (+ (str.len x0) (- "
     "9223372036854775808 1)) 0))(assert (= (str.len x0) n))(check-sat)",
     "unsat"},
    {"Triple",
     "(declare-const x0 String)(declare-fun x1 () String)(assert (and (= (str.++ x1 x1 x1) x0) "
     "(= (+ (str.len x1) (* (str.len x0) (- 9223372036854775807))) (- 16))))(check-sat)",
     "unsat"},
    {"LongSide",
     "(declare-const x0 String)(declare-fun x1 () String)(assert (= (str.++ x0 x0 x1 x0 x0 x0 "
     "\"a\") (str.++ \"a\" x1)))(assert (>= 10 (+ (* (str.len x0) (- 2)) (* (str.len x1) "
     "9223372036854775808))))(assert (< 0 (+ (str.len x0) (str.len x1) 2)))(assert (= \"aaaa\" "
     "x1))(check-sat)",
     "unsat"},
    {"TwoEquations",
     "(declare-fun x0 () String)(declare-fun x2 () String)(declare-const x1 String)(assert (and "
     "(= (str.++ x2 \"b\" x1) (str.++ \"a\" x0 \"b\" x1 \"b\" x1)) (= (str.++ x0 x2) (str.++ "
     "x0 \"a\" x0 \"b\" x1))))(assert (not (> (+ (* (str.len x2) (- 9223372036854775808 2)) "
     "(* (- 1) (str.len x0)) (str.len x1)) 78)))(check-sat)",
     "unsat"},
    {"Substituted",
     "(declare-const x String)(declare-const y String)(assert (= x (str.++ y y)))(assert (>= (+ "
     "(str.len y) (* 4611686018427387904 (str.len x))) 1))(check-sat)",
     "sat"},
};

class ExtremeCoefficients : public ::testing::TestWithParam<ExtremeScript> {};

TEST_P(ExtremeCoefficients, AVerdictOfThePeersOrUnknown) {
    const ExtremeScript& c = GetParam();
    char pattern[] = "/tmp/kelvane-extreme-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const std::string script = (dir / "script.smt2").string();
    std::ofstream(script) << c.script << "\n";
    const Outcome z3 = run("timeout 60 z3 " + script);
    EXPECT_EQ(z3.output, std::string(c.verdict) + "\n");
    const Outcome answer = run(std::string("timeout 120 ") + KELVANE_BINARY + " -n -C 2 " + script);
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_NE(answer.status, -1) << "kelvane ended by a signal";
    const std::string verdict = lastLine(answer.output);
    EXPECT_TRUE(verdict == c.verdict || verdict == "unknown") << answer.output;
}

INSTANTIATE_TEST_SUITE_P(Reproducers, ExtremeCoefficients, ::testing::ValuesIn(extremeScripts),
                         [](const ::testing::TestParamInfo<ExtremeScript>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
