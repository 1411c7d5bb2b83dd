#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>

#include "parser/parser.h"
#include "solvers/methods.h"
#include "stream_capture.h"
#include "words/linconstraint.h"

using namespace Words;

namespace {

// One run of the parser over a text.
struct Parsed {
    explicit Parsed(const std::string& input) {
        std::istringstream in(input);
        StreamCapture out(std::cout);
        std::ostringstream msgs;
        try {
            auto parser = Parser::Create(in);
            clause = parser->Parse(options, msgs);
            if (clause)
                solver = Solvers::makeSolver(*clause, Solvers::Settings());
        } catch (...) {
            messages = msgs.str();
            echoed = out.text();
            throw;
        }
        messages = msgs.str();
        echoed = out.text();
    }

    Options options;
    std::optional<Solvers::Clause> clause;
    std::unique_ptr<Solvers::Solver> solver;
    std::string messages; // what the parser wrote to its message stream
    std::string echoed;   // what the scanner wrote to standard output
};

std::string print(const Word& w) {
    std::ostringstream os;
    os << w;
    return os.str();
}

std::string alphabet(const Context& ctx) {
    std::string text;
    for (auto* v : ctx.getVariableAlphabet())
        text += v->repr;
    text += '/';
    for (auto* t : ctx.getTerminalAlphabet())
        text += t->repr;
    return text;
}

struct StoredConstraint {
    std::map<char, int64_t> terms;
    int64_t bound;
};

StoredConstraint stored(const std::shared_ptr<Constraints::Constraint>& c) {
    StoredConstraint s;
    auto* lin = c->getLinconstraint();
    for (const auto& term : lin->lhs)
        s.terms[term.entry->repr[0]] = term.number;
    s.bound = lin->rhs;
    return s;
}

// Whether the parser asked the factory entry of the method with that keyword for this solver.
bool madeBy(const char* keyword, const std::unique_ptr<Solvers::Solver>& solver) {
    if (!solver)
        return false;
    auto reference = Solvers::makeSolver(keyword, 0, Solvers::Settings());
    const Solvers::Solver& made = *solver;
    const Solvers::Solver& expected = *reference;
    return typeid(made) == typeid(expected);
}

const char* const header = "Variables {XY}\nTerminals {ab}\n";

TEST(Parser, CompleteProblem) {
    Parsed p("Variables {XY}\n"
             "Terminals {ab}\n"
             "Equation: XaY = YaX\n"
             "Equation: Xb = bX\n"
             "LinConstraint: [>= +1|X| +1|Y|, +2]\n"
             "SatGlucose(10)\n");
    EXPECT_EQ(p.messages, "");
    EXPECT_EQ(p.echoed, "");
    EXPECT_TRUE(madeBy("SatGlucose", p.solver));

    const Context& ctx = p.options.context;
    EXPECT_EQ(alphabet(ctx), "XY/_ab");
    EXPECT_EQ(ctx.findSymbol('X')->getIndex(), 0u);
    EXPECT_EQ(ctx.findSymbol('Y')->getIndex(), 1u);
    EXPECT_EQ(ctx.findSymbol('a')->getIndex(), 1u);
    EXPECT_EQ(ctx.findSymbol('b')->getIndex(), 2u);

    ASSERT_EQ(p.options.equations.size(), 2u);
    const char* sides[][2] = {{"XaY", "YaX"}, {"Xb", "bX"}};
    for (size_t i = 0; i < 2; ++i) {
        const Equation& eq = p.options.equations[i];
        EXPECT_EQ(print(eq.lhs), sides[i][0]);
        EXPECT_EQ(print(eq.rhs), sides[i][1]);
        EXPECT_EQ(eq.ctx, &p.options.context);
        for (const Word* side : {&eq.lhs, &eq.rhs})
            for (IEntry* e : *side)
                EXPECT_EQ(e, ctx.findSymbol(e->repr));
    }

    ASSERT_EQ(p.options.constraints.size(), 1u);
    StoredConstraint c = stored(p.options.constraints[0]);
    EXPECT_EQ(c.terms, (std::map<char, int64_t>{{'X', -1}, {'Y', -1}}));
    EXPECT_EQ(c.bound, -2);
}

TEST(Parser, EachSolverKeywordReachesItsFactoryEntry) {
    // Blanks and line ends may stand around the parts of the clause; nothing after it is read,
    // not even the undeclared letter in the equation below it.
    std::string tail = "Equation: Q = Q\n";
    Parsed sat(header + std::string("SatGlucose(10)") + tail);
    Parsed old(header + std::string("SatGlucoseOld  (\n4294967297\n)\n") + tail);
    Parsed reach(header + std::string("Reachability\t(0)") + tail);
    EXPECT_TRUE(madeBy("SatGlucose", sat.solver));
    EXPECT_TRUE(madeBy("SatGlucoseOld", old.solver));
    EXPECT_TRUE(madeBy("Reachability", reach.solver));
    for (const Parsed* p : {&sat, &old, &reach}) {
        EXPECT_EQ(p->messages, "");
        EXPECT_TRUE(p->options.equations.empty());
    }
}

TEST(Parser, EmptyTerminalListLeavesOnlyTheEmptyWord) {
    Parsed p("Variables {X}\nTerminals {}\nEquation: X = X\nReachability(3)");
    EXPECT_EQ(p.messages, "");
    EXPECT_EQ(alphabet(p.options.context), "X/_");
    EXPECT_NE(p.solver, nullptr);
}

TEST(Parser, ParserExceptionText) {
    ParserException e;
    const WordException& base = e;
    EXPECT_STREQ(base.what(), "Parser  Error");
}

struct RejectCase {
    const char* name;
    std::string input;
    std::string messages; // exact; empty when the parser gives up silently
    size_t equations;     // what was added before it gave up stays
    size_t constraints;
    std::string echoed = "";
};

class ParserRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(ParserRejects, NoSolverAndExactMessage) {
    const auto& param = GetParam();
    Parsed p(param.input);
    EXPECT_EQ(p.solver, nullptr);
    EXPECT_EQ(p.messages, param.messages);
    EXPECT_EQ(p.options.equations.size(), param.equations);
    EXPECT_EQ(p.options.constraints.size(), param.constraints);
    EXPECT_EQ(p.echoed, param.echoed);
}

const auto caseName = [](const auto& info) { return std::string(info.param.name); };

// Positions are the line and the column after the offending token; the first line counts one
// column ahead.
INSTANTIATE_TEST_SUITE_P(
    ParseErrors, ParserRejects,
    testing::Values(
        RejectCase{"EmptyInput", "", "On 1.1:  unexpected \n", 0, 0},
        RejectCase{"BlankBetweenVariables", "Variables {X Y}\nTerminals {a}\nSatGlucose(1)",
                   "On 1.15:  unexpected Y\n", 0, 0},
        RejectCase{"CarriageReturnCountsOneColumn", "Variables\r{X Y}\n",
                   "On 1.15:  unexpected Y\n", 0, 0, "\r"},
        RejectCase{"NoVariablesSection", "Terminals {a}", "On 1.10:  unexpected Terminals\n", 0, 0},
        RejectCase{"NoTerminalsSection", "Variables {X}\nEquation: X = X\nSatGlucose(1)",
                   "On 2.8:  unexpected Equation\n", 0, 0},
        RejectCase{"TerminalsWithoutBrace", "Variables {X}\nTerminals a}",
                   "On 2.11:  unexpected a\n", 0, 0},
        RejectCase{"EquationWithoutColon", std::string(header) + "Equation X = X",
                   "On 3.10:  unexpected X\n", 0, 0},
        RejectCase{"EquationWithoutEquals", std::string(header) + "Equation: X X",
                   "On 3.13:  unexpected X\n", 0, 0},
        RejectCase{"KeywordAsEquationSide", std::string(header) + "Equation: Length = X",
                   "On 3.16:  unexpected Length\n", 0, 0},
        RejectCase{"NumberAsEquationSide", std::string(header) + "Equation: X = 12",
                   "On 3.16:  unexpected 12\n", 0, 0},
        RejectCase{"TermWithoutSign",
                   std::string(header) + "Equation: X = Y\nLinConstraint: [<= 1|X|, +2]",
                   "On 4.20:  unexpected 1\n", 1, 0},
        RejectCase{"NoComparison", std::string(header) + "LinConstraint: [= +1, +2]",
                   "On 3.17:  unexpected =\n", 0, 0},
        RejectCase{"UnclosedLength", std::string(header) + "LinConstraint: [<= +1|X, +2]",
                   "On 3.24:  unexpected ,\n", 0, 0},
        RejectCase{"LengthOfANumber", std::string(header) + "LinConstraint: [<= +1|2|, +2]",
                   "On 3.23:  unexpected 2\n", 0, 0},
        RejectCase{"SignWithoutNumber", std::string(header) + "LinConstraint: [<= +|X|, +2]",
                   "On 3.21:  unexpected |\n", 0, 0},
        RejectCase{"SecondConstraintBroken",
                   std::string(header) +
                       "LinConstraint: [< +1|X|, +1|Y|]\nLinConstraint: [< +1|X|,\n",
                   "On 5.0:  unexpected \n", 0, 1},
        RejectCase{"SolverWithoutNumber", std::string(header) + "SatGlucose()",
                   "On 3.12:  unexpected )\n", 0, 0},
        RejectCase{"SolverWithSignedNumber", std::string(header) + "SatGlucose(-1)",
                   "On 3.12:  unexpected -\n", 0, 0},
        RejectCase{"EndInsideSolverClause", std::string(header) + "Reachability(",
                   "On 3.13:  unexpected \n", 0, 0},
        // Numbers that 64 bits cannot hold, written or summed, are refused rather than changed.
        RejectCase{"NumberBeyond64Bits",
                   std::string(header) + "LinConstraint: [<= +9223372036854775808|X|, +0]",
                   "On 3.39:  unexpected 9223372036854775808\n", 0, 0},
        RejectCase{"NegativeNumberBeyond64Bits",
                   std::string(header) + "LinConstraint: [<= +1|X|, -9223372036854775809]",
                   "On 3.46:  unexpected 9223372036854775809\n", 0, 0},
        RejectCase{"CoefficientSumBeyond64Bits",
                   std::string(header) +
                       "LinConstraint: [<= +9223372036854775807|X|, -1|X|]\nSatGlucose(1)",
                   "On 4.10:  unexpected SatGlucose\n", 0, 0},
        RejectCase{"ConstantSumBeyond64Bits",
                   std::string(header) +
                       "LinConstraint: [<= -9223372036854775808 -1, +0]\nSatGlucose(1)",
                   "On 4.10:  unexpected SatGlucose\n", 0, 0},
        RejectCase{"StrictBoundBeyond64Bits",
                   std::string(header) +
                       "LinConstraint: [< +1|X|, -9223372036854775808]\nSatGlucose(1)",
                   "On 4.10:  unexpected SatGlucose\n", 0, 0},
        RejectCase{"NegatedCoefficientBeyond64Bits",
                   std::string(header) +
                       "LinConstraint: [>= -9223372036854775808|X|, +0]\nSatGlucose(1)",
                   "On 4.10:  unexpected SatGlucose\n", 0, 0}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    GivesUpSilently, ParserRejects,
    testing::Values(
        RejectCase{"EmptyVariables", "Variables {}\nTerminals {a}\nSatGlucose(1)", "", 0, 0},
        RejectCase{"NumberAsVariables", "Variables {12}\nTerminals {a}\nSatGlucose(1)", "", 0, 0},
        RejectCase{"EndsAfterEquations", std::string(header) + "Equation: X = a\n", "", 1, 0},
        RejectCase{"EquationAfterConstraint",
                   std::string(header) +
                       "Equation: X = a\nLinConstraint: [<= +1|X|, +2]\nEquation: Y = b\n"
                       "SatGlucose(1)",
                   "", 1, 1},
        RejectCase{"ReservedLengthKeyword", std::string(header) + "Length\nSatGlucose(1)", "", 0,
                   0},
        RejectCase{"IdentifierWhereAnItemStarts", std::string(header) + "X = a\nSatGlucose(1)", "",
                   0, 0},
        RejectCase{"NumberWhereAnItemStarts", std::string(header) + "12", "", 0, 0},
        RejectCase{"SecondVariablesSection", std::string(header) + "Variables {Z}", "", 0, 0},
        RejectCase{"LowerCaseSolverName", std::string(header) + "satglucose(1)", "", 0, 0},
        RejectCase{"NoComments", std::string(header) + "Equation: X = a; # note\nSatGlucose(1)", "",
                   1, 0, ";#"}),
    caseName);

struct WarningCase {
    const char* name;
    std::string constraint;
    std::string messages;
    StoredConstraint expected;
};

class ParserLengthTerms : public testing::TestWithParam<WarningCase> {};

TEST_P(ParserLengthTerms, NonVariablesCountAsConstants) {
    const auto& param = GetParam();
    Parsed p(std::string(header) + param.constraint + "\nSatGlucose(1)");
    EXPECT_EQ(p.messages, param.messages);
    EXPECT_NE(p.solver, nullptr);
    ASSERT_EQ(p.options.constraints.size(), 1u);
    StoredConstraint c = stored(p.options.constraints[0]);
    EXPECT_EQ(c.terms, param.expected.terms);
    EXPECT_EQ(c.bound, param.expected.bound);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParserLengthTerms,
    testing::Values(WarningCase{"TerminalLength",
                                "LinConstraint: [<= +2|a|, +3]",
                                " Entity ais not a variable\n",
                                {{}, 1}},
                    WarningCase{"LongName",
                                "LinConstraint: [>= +1|XY| +1|X|, +0]",
                                " ERROR for variable XY\n",
                                {{{'X', -1}}, 1}},
                    WarningCase{"BothWarnings",
                                "LinConstraint: [> -1|b|, +1|Xa| -1|Y|]",
                                " Entity bis not a variable\n ERROR for variable Xa\n",
                                {{{'Y', -1}}, -3}},
                    WarningCase{"NoTermsAtAll", "LinConstraint: [<,]", "", {{}, -1}},
                    WarningCase{"MixedSides",
                                "LinConstraint: [<= -3 +2|Y| +1|X|, +1|Y| -4]",
                                "",
                                {{{'X', 1}, {'Y', 1}}, -1}}),
    caseName);

// Numbers of a constraint stand as written up to 64 bits, in the normal form as well.
TEST(Parser, NumbersAreReadAsWritten) {
    struct {
        const char* constraint;
        StoredConstraint expected;
    } cases[] = {
        {"[<= +4294967297|X| -2147483648|Y|, -2147483649]",
         {{{'X', 4294967297}, {'Y', -2147483648LL}}, -2147483649}},
        {"[<= +1|X|, +4294967296]", {{{'X', 1}}, 4294967296}},
        {"[>= +1|X|, +4294967297]", {{{'X', -1}}, -4294967297}},
        {"[<= +2147483648|X|, +4294967295]", {{{'X', 2147483648}}, 4294967295}},
        {"[<= +9223372036854775807|X|, -9223372036854775808]", {{{'X', INT64_MAX}}, INT64_MIN}},
        {"[>= +9223372036854775807|X|, -9223372036854775807]", {{{'X', -INT64_MAX}}, INT64_MAX}},
        {"[< +1|X|, -9223372036854775807]", {{{'X', 1}}, INT64_MIN}},
        {"[<= +0009223372036854775807|X|, +0]", {{{'X', INT64_MAX}}, 0}},
        // Only the sums of the normal form need to fit, not the sums on the way.
        {"[<= +9223372036854775807|X| +1|X| -1|Y|, +1|X| -9223372036854775808]",
         {{{'X', INT64_MAX}, {'Y', -1}}, INT64_MIN}},
        {"[<= +1|X| -9223372036854775808, -9223372036854775808]", {{{'X', 1}}, 0}},
    };
    for (const auto& c : cases) {
        Parsed p(std::string(header) + "LinConstraint: " + c.constraint + "\nSatGlucose(0)");
        EXPECT_EQ(p.messages, "") << c.constraint;
        ASSERT_EQ(p.options.constraints.size(), 1u) << c.constraint;
        StoredConstraint stored_ = stored(p.options.constraints[0]);
        EXPECT_EQ(stored_.terms, c.expected.terms) << c.constraint;
        EXPECT_EQ(stored_.bound, c.expected.bound) << c.constraint;
        EXPECT_NE(p.solver, nullptr) << c.constraint;
    }
}

TEST(Parser, ExactNumber) {
    EXPECT_EQ(exactNumber(false, "9223372036854775807"), INT64_MAX);
    EXPECT_EQ(exactNumber(true, "9223372036854775808"), INT64_MIN);
    EXPECT_EQ(exactNumber(true, "0"), 0);
    EXPECT_EQ(exactNumber(false, std::string(40, '0') + "42"), 42);
    EXPECT_EQ(exactNumber(false, "9223372036854775808"), std::nullopt);
    EXPECT_EQ(exactNumber(true, "9223372036854775809"), std::nullopt);
    EXPECT_EQ(exactNumber(false, "18446744073709551616"), std::nullopt);
    EXPECT_EQ(exactNumber(false, std::string(100, '9')), std::nullopt);
}

TEST(Parser, NarrowNumber) {
    struct {
        std::string digits;
        int32_t value;
    } cases[] = {
        {"0", 0},
        {"10", 10},
        {"000000000000000000000000000042", 42},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"18446744073709551617", 1},
        {"12345678901234567890123", 1900168395},
        {std::string(100, '9'), -1},
        {std::string(100, '1'), -954437177},
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrowNumber(c.digits), c.value) << c.digits;
}

TEST(Parser, UndeclaredSymbolReachesTheCaller) {
    struct {
        std::string body;
        std::string what;
    } cases[] = {
        {"Equation: Xa = Xc\nSatGlucose(1)", "Symbol 'c' not in context"},
        {"Equation: Za = X\nSatGlucose(1)", "Symbol 'Z' not in context"},
        {"LinConstraint: [<= +1|Z|, +1]\nSatGlucose(1)", "Symbol 'Z' not in context"},
    };
    for (const auto& c : cases) {
        try {
            Parsed p(header + c.body);
            ADD_FAILURE() << "no exception for " << c.body;
        } catch (const ParserException&) {
            ADD_FAILURE() << "a symbol error is not a parse error";
        } catch (const WordException& e) {
            EXPECT_EQ(e.what(), c.what);
        }
    }
}

TEST(Parser, UndeclaredSymbolLeavesTheEquationPartlyBuilt) {
    std::istringstream in(std::string(header) + "Equation: XY = aXcY\nSatGlucose(1)");
    std::ostringstream msgs;
    Options options;
    auto parser = Parser::Create(in);
    EXPECT_THROW(parser->Parse(options, msgs), WordException);
    ASSERT_EQ(options.equations.size(), 1u);
    EXPECT_EQ(print(options.equations[0].lhs), "XY");
    EXPECT_EQ(print(options.equations[0].rhs), "aX");
    EXPECT_EQ(msgs.str(), "");
}

// Arbitrary bytes end in a solver, no solver, or a WordException: never anything worse.
TEST(Parser, SurvivesArbitraryBytes) {
    std::mt19937 random(20240601);
    std::string allBytes;
    for (int b = 255; b >= 0; --b)
        allBytes += static_cast<char>(b);
    std::string tokenSoup;
    const std::string pieces[] = {"Variables",
                                  "Terminals",
                                  "Equation",
                                  "LinConstraint",
                                  "SatGlucose",
                                  "Length",
                                  "{",
                                  "}",
                                  ":",
                                  "=",
                                  "[",
                                  "]",
                                  ",",
                                  "+",
                                  "-",
                                  "|",
                                  "<=",
                                  ">",
                                  "(",
                                  ")",
                                  "XY",
                                  "ab",
                                  "X",
                                  "a",
                                  "4294967297",
                                  "\n",
                                  " ",
                                  "\r",
                                  std::string(1, '\0')};
    for (int i = 0; i < 20000; ++i)
        tokenSoup += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
    std::string noise;
    for (int i = 0; i < 100000; ++i)
        noise += static_cast<char>(random() % 256);
    std::string letters;
    for (int i = 0; i < 1000000; ++i)
        letters += static_cast<char>('A' + random() % 26);

    const std::string inputs[] = {
        std::string(1000, '\0'),
        allBytes,
        tokenSoup,
        noise,
        "Variables {" + letters + "}\nTerminals {ab}\nEquation: " + letters + " = " + letters +
            "\nSatGlucose(" + std::string(100, '9') + ")",
        std::string(header) + "LinConstraint: [<= +" + std::string(100, '7') + "|X|, -" +
            std::string(100, '3') + "]\nReachability(1)",
        std::string(header) + "LinConstraint: [>=" + std::string(50000, '+'),
    };
    for (const std::string& input : inputs) {
        try {
            Parsed p(input);
        } catch (const WordException&) {
        }
    }
}

} // namespace
