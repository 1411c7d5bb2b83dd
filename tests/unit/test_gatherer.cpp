#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/gatherer.h"
#include "words/words.h"

using namespace Words;
using namespace Words::Driver;

namespace {

// Variables X and Y, terminals a and b, equations XaY = YaX and Xb = bX.
struct CommutingProblem {
    CommutingProblem() {
        for (char c : std::string("XY"))
            problem.context.addVariable(c);
        for (char c : std::string("ab"))
            problem.context.addTerminal(c);
        addEquation("XaY", "YaX");
        addEquation("Xb", "bX");
    }

    void addEquation(const std::string& lhs, const std::string& rhs) {
        problem.equations.emplace_back();
        Equation& eq = problem.equations.back();
        WordBuilder left(problem.context, eq.lhs);
        for (char c : lhs)
            left << c;
        WordBuilder right(problem.context, eq.rhs);
        for (char c : rhs)
            right << c;
        eq.ctx = &problem.context;
    }

    Word word(const std::string& text) {
        Word w;
        WordBuilder builder(problem.context, w);
        for (char c : text)
            builder << c;
        return w;
    }

    IEntry* symbol(char c) { return problem.context.findSymbol(c); }

    Options problem;
};

TEST(CoutResultGatherer, SubstitutionReportLayout) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, std::string>> values;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"both variables b",
         {{'X', "b"}, {'Y', "b"}},
         "Substitution: \nX: b\nY: b\n\nEquations after substition\nbab == bab\nbb == bb\n\n"},
        // An absent variable is the empty word, in its own line and in the equations.
        {"Y without entry",
         {{'X', "bb"}},
         "Substitution: \nX: bb\nY: \n\nEquations after substition\nbba == abb\nbbb == bbb\n\n"},
        {"empty substitution",
         {},
         "Substitution: \nX: \nY: \n\nEquations after substition\na == a\nb == b\n\n"},
        // The empty-word terminal inside a value is printed as it is.
        {"value holding the empty-word terminal",
         {{'X', "_b"}, {'Y', "a"}},
         "Substitution: \nX: _b\nY: a\n\nEquations after substition\n_baa == aa_b\n_bb == b_b\n\n"},
        // The report prints what it is given; it does not check the sides.
        {"non-solution",
         {{'X', "a"}, {'Y', "b"}},
         "Substitution: \nX: a\nY: b\n\nEquations after substition\naab == baa\nab == ba\n\n"},
    };
    for (const Case& c : cases) {
        CommutingProblem p;
        Substitution s;
        for (const auto& [var, value] : c.values)
            s[p.symbol(var)] = p.word(value);
        std::ostringstream out;
        CoutResultGatherer gatherer(p.problem, out);
        gatherer.setSubstitution(s);
        EXPECT_EQ(out.str(), c.expected) << c.name;
        // Looking a variable up gives it an entry; nothing else is added.
        EXPECT_EQ(s.size(), 2u) << c.name;
    }
}

TEST(CoutResultGatherer, PrintWordWithSubstitutionInsertsEmptyWordForUnknownVariables) {
    CommutingProblem p;
    Substitution s{{p.symbol('X'), p.word("ab")}};
    std::ostringstream out;
    CoutResultGatherer gatherer(p.problem, out);
    gatherer.printWordWithSubstitution(p.word("XaY_X"), s);
    EXPECT_EQ(out.str(), "aba_ab");
    ASSERT_EQ(s.count(p.symbol('Y')), 1u);
    EXPECT_TRUE(s[p.symbol('Y')].empty());
}

TEST(CoutResultGatherer, TimingInfo) {
    struct Case {
        std::vector<std::pair<std::string, double>> entries;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "Timing info\n\n"},
        {{{"Encoding ", 3}, {"Solving", 0}, {"Overall Solving Time", 12}},
         "Timing info\nEncoding  : 3 milliseconds\nSolving : 0 milliseconds\n"
         "Overall Solving Time : 12 milliseconds\n\n"},
        // The stream's default floating-point format, as for any double.
        {{{"Long", 1234567}}, "Timing info\nLong : 1.23457e+06 milliseconds\n\n"},
    };
    for (const Case& c : cases) {
        Solvers::Timing::Keeper keeper;
        for (const auto& [name, ms] : c.entries)
            keeper.add(name, ms);
        CommutingProblem p;
        std::ostringstream out;
        CoutResultGatherer(p.problem, out).timingInfo(keeper);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(CoutResultGatherer, DiagnosticString) {
    CommutingProblem p;
    std::ostringstream out;
    CoutResultGatherer(p.problem, out).diagnosticString("c first\nc second");
    EXPECT_EQ(out.str(), "Diagnostic from Solvers\nc first\nc second\n");
}

} // namespace
