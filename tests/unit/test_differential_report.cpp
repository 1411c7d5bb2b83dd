// Reading kelvane's report and checking a claimed solution: a checker that lets a wrong
// solution through would hide exactly the faults the differential test is for.

#include <gtest/gtest.h>

#include "peers.h"
#include "process.h"
#include "report.h"

using namespace Differential;

namespace {

Gen::Problem commuting() {
    Gen::Problem p;
    p.variables = "XY";
    p.terminals = "ab";
    p.equations = {{"XaY", "YaX"}, {"Xb", "bX"}};
    p.constraints = {{">=", {{1, 'X'}, {1, 'Y'}}, {{2, 0}}}};
    return p;
}

const char* good = "Substitution: \n"
                   "X: b\n"
                   "Y: b\n"
                   "\n"
                   "Equations after substition\n"
                   "bab == bab\n"
                   "bb == bb\n"
                   "\n"
                   "Timing info\n"
                   "Overall Solving Time : 3 milliseconds\n"
                   "\n"
                   "Found a solution\n";

TEST(DifferentialReport, ReadsTheSubstitutionReport) {
    Report r = readReport(good);
    EXPECT_EQ(r.verdict, "Found a solution");
    ASSERT_TRUE(r.hasSubstitution);
    EXPECT_EQ(r.malformed, "");
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values[0], std::make_pair(std::string("X"), std::string("b")));
    EXPECT_EQ(r.equations, (std::vector<std::string>{"bab == bab", "bb == bb"}));
    EXPECT_EQ(checkSolution(commuting(), r), "");
}

TEST(DifferentialReport, ProgressLinesAreOverwritten) {
    Report r = readReport(std::string("- 12\r\\ 40\r") + good);
    EXPECT_EQ(checkSolution(commuting(), r), "");
    EXPECT_EQ(readReport("| 3\rEquation might have solution\n").verdict,
              "Equation might have solution");
}

TEST(DifferentialReport, UnderscoreStandsForTheEmptyWord) {
    Report r = readReport("Substitution: \nX: _b_\nY: b\n\nEquations after substition\n"
                          "_b_ab == ba_b_\n_b_b == b_b_\n\nFound a solution\n");
    EXPECT_EQ(checkSolution(commuting(), r), "");
    EXPECT_EQ(assignmentOf(r).at('X'), "b");
}

TEST(DifferentialReport, RejectsWhatIsNoSolution) {
    struct Case {
        const char* what;
        const char* out;
        const char* complaint; // a part of the expected complaint
    };
    const Case cases[] = {
        {"a word that breaks an equation",
         "Substitution: \nX: a\nY: b\n\nEquations after substition\naab == bab\nab == ba\n\n",
         "no solution: equation XaY"},
        {"words too short for the constraint",
         "Substitution: \nX: \nY: \n\nEquations after substition\na == a\nb == b\n\n",
         "length constraint 1"},
        {"a variable left out",
         "Substitution: \nX: b\n\nEquations after substition\nbab == bab\nbb == bb\n\n",
         "lists 1 variables"},
        {"variables out of order",
         "Substitution: \nY: b\nX: b\n\nEquations after substition\nbab == bab\nbb == bb\n\n",
         "variable 1 of the substitution is \"Y\""},
        {"a letter that is not a terminal",
         "Substitution: \nX: c\nY: c\n\nEquations after substition\ncac == cac\ncb == bc\n\n",
         "no terminal"},
        {"an equation printed wrong",
         "Substitution: \nX: b\nY: b\n\nEquations after substition\nbab == bab\nb == b\n\n",
         "equation 2 is printed as \"b == b\""},
        {"equations missing from the report",
         "Substitution: \nX: b\nY: b\n\nEquations after substition\nbab == bab\n\n",
         "prints 1 equations"},
        {"no equations heading", "Substitution: \nX: b\nY: b\n\nbab == bab\nbb == bb\n\n",
         "Equations after"},
        {"a value line without its colon", "Substitution: \nX b\nY: b\n\n", "without"},
        {"no report at all", "Found a solution\n", "no substitution report"},
    };
    for (const Case& c : cases) {
        std::string complaint = checkSolution(commuting(), readReport(c.out));
        EXPECT_NE(complaint.find(c.complaint), std::string::npos)
            << c.what << ": got \"" << complaint << "\"";
    }
}

TEST(DifferentialPeers, BoundedScriptBoundsEveryVariableBeforeTheCheck) {
    std::string script = "(set-logic QF_S)\n(declare-fun X() String)\n(declare-fun Y() String)\n"
                         "(assert (=(str.++ X  \"\")(str.++ Y  \"\")) )\n(check-sat)\n";
    EXPECT_EQ(boundedScript(script, "XY", 9),
              "(set-logic QF_SLIA)\n(declare-fun X() String)\n(declare-fun Y() String)\n"
              "(assert (=(str.++ X  \"\")(str.++ Y  \"\")) )\n"
              "(assert (<= (str.len X) 9))\n(assert (<= (str.len Y) 9))\n(check-sat)\n");
}

TEST(DifferentialPeers, ReadsModelsOfBothPeers) {
    // As z3 and cvc5 print them; z3 picks letters the problem does not know.
    const char* z3 = "sat\n(\n  (define-fun Y () String\n    \"Aab\")\n  (define-fun X () String\n"
                     "    \"aA\")\n)\n";
    const char* cvc5 = "sat\n(\n(define-fun X () String \"aA\")\n(define-fun Y () String "
                       "\"Aab\")\n)\n";
    for (const char* out : {z3, cvc5}) {
        Gen::Assignment model = readModel(out);
        EXPECT_EQ(model, (Gen::Assignment{{'X', "aA"}, {'Y', "Aab"}})) << out;
        EXPECT_EQ(overTerminals(model, "ab"), (Gen::Assignment{{'X', "aa"}, {'Y', "aab"}}));
    }
    // Escapes are one character each; a doubled quote is a quote.
    EXPECT_EQ(readModel("(define-fun X () String \"a\\u{1F600}b\\x41\"\"c\")"),
              (Gen::Assignment{{'X', "a?b?\"c"}}));
    EXPECT_EQ(readModel("(define-fun n () Int 3)\n(define-fun X () String \"\")"),
              (Gen::Assignment{{'X', ""}}));
}

TEST(DifferentialPeers, FixedScriptPinsEveryWord) {
    EXPECT_EQ(fixedScript("(declare-fun X() String)\n(check-sat)\n", {{'X', "ab"}, {'Y', ""}}),
              "(declare-fun X() String)\n(assert (= X \"ab\"))\n(assert (= Y \"\"))\n"
              "(check-sat)\n");
}

TEST(DifferentialProcess, ReportsHowARunEnded) {
    Outcome normal = run({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, 20);
    EXPECT_EQ(normal.status, 3);
    EXPECT_EQ(normal.out, "out\n");
    EXPECT_EQ(normal.err, "err\n");
    EXPECT_FALSE(normal.timedOut);

    Outcome crashed = run({"/bin/sh", "-c", "kill -SEGV $$"}, 20);
    EXPECT_EQ(crashed.signal, SIGSEGV);
    EXPECT_EQ(crashed.status, -1);

    Outcome hung = run({"/bin/sh", "-c", "sleep 30"}, 0.2);
    EXPECT_TRUE(hung.timedOut);

    Outcome closedEarly = run({"/bin/sh", "-c", "exec >&- 2>&-; sleep 30"}, 0.2);
    EXPECT_TRUE(closedEarly.timedOut);

    Outcome missing = run({"/nonexistent/program"}, 20);
    EXPECT_EQ(missing.status, 127);
}

} // namespace
