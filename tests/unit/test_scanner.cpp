#include <gtest/gtest.h>

#include <FlexLexer.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "parser/key.h"
#include "parser/tokens.h"
#include "solvers/methods.h"
#include "stream_capture.h"
#include "words/exceptions.h"

using namespace Words;

namespace {

struct Token {
    int kind;
    std::string text;
    int line;
    int column;

    bool operator==(const Token& o) const {
        return kind == o.kind && text == o.text && line == o.line && column == o.column;
    }
};

std::ostream& operator<<(std::ostream& os, const Token& t) {
    return os << "{" << t.kind << " '" << t.text << "' " << t.line << "." << t.column << "}";
}

struct Scan {
    std::vector<Token> tokens; // up to and including EndOfInput
    std::string echoed;        // what the scanner wrote to standard output
};

Scan scan(const std::string& input) {
    std::istringstream in(input);
    StreamCapture out(std::cout);
    auto lexer = makeFlexer(in);
    Scan result;
    for (;;) {
        int kind = lexer->yylex();
        result.tokens.push_back({kind, lexer->YYText(), lexer->getLineNumber(), lexer->getColumn()});
        if (kind == EndOfInput || result.tokens.size() > input.size() + 1)
            break;
    }
    result.echoed = out.text();
    return result;
}

std::vector<int> kinds(const Scan& s) {
    std::vector<int> k;
    for (const Token& t : s.tokens)
        k.push_back(t.kind);
    return k;
}

std::vector<std::string> texts(const Scan& s) {
    std::vector<std::string> k;
    for (const Token& t : s.tokens)
        k.push_back(t.text);
    return k;
}

struct KindCase {
    std::string input;
    std::vector<int> kinds; // EndOfInput is implied at the end
    std::vector<std::string> texts;
    std::string echoed;
};

class ScannerKinds : public testing::TestWithParam<KindCase> {};

TEST_P(ScannerKinds, TokensAndTexts) {
    const auto& param = GetParam();
    SCOPED_TRACE(testing::PrintToString(param.input));
    Scan s = scan(param.input);
    auto expectedKinds = param.kinds;
    expectedKinds.push_back(EndOfInput);
    auto expectedTexts = param.texts;
    expectedTexts.push_back("");
    EXPECT_EQ(kinds(s), expectedKinds);
    EXPECT_EQ(texts(s), expectedTexts);
    EXPECT_EQ(s.echoed, param.echoed);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ScannerKinds,
    testing::Values(
        KindCase{"Variables Terminals Equation Length LinConstraint SatGlucose SatGlucoseOld "
                 "Reachability",
                 {Keyword, Keyword, Keyword, Keyword, Keyword, Keyword, Keyword, Keyword},
                 {"Variables", "Terminals", "Equation", "Length", "LinConstraint", "SatGlucose",
                  "SatGlucoseOld", "Reachability"},
                 ""},
        KindCase{"variables EQUATION Equations Equatio SatGlucoseOldX LinConstrain XaY x",
                 {Identifier, Identifier, Identifier, Identifier, Identifier, Identifier,
                  Identifier, Identifier},
                 {"variables", "EQUATION", "Equations", "Equatio", "SatGlucoseOldX", "LinConstrain",
                  "XaY", "x"},
                 ""},
        KindCase{"ab12 12ab 007",
                 {Identifier, Number, Number, Identifier, Number},
                 {"ab", "12", "12", "ab", "007"},
                 ""},
        KindCase{"-12 +3", {Minus, Number, Plus, Number}, {"-", "12", "+", "3"}, ""},
        KindCase{"SatGlucose(10)",
                 {Keyword, LeftParen, Number, RightParen},
                 {"SatGlucose", "(", "10", ")"},
                 ""},
        KindCase{"LengthX Length", {Identifier, Keyword}, {"LengthX", "Length"}, ""}));

INSTANTIATE_TEST_SUITE_P(
    Punctuation, ScannerKinds,
    testing::Values(
        KindCase{"{}:=,[]()+-|",
                 {LeftBrace, RightBrace, Colon, Equals, Comma, LeftBracket, RightBracket, LeftParen,
                  RightParen, Plus, Minus, Bar},
                 {"{", "}", ":", "=", ",", "[", "]", "(", ")", "+", "-", "|"},
                 ""},
        KindCase{"<= >= < >", {LessEqual, GreaterEqual, Less, Greater}, {"<=", ">=", "<", ">"}, ""},
        KindCase{"< =", {Less, Equals}, {"<", "="}, ""},
        KindCase{"> =", {Greater, Equals}, {">", "="}, ""},
        KindCase{"<<=>>=", {Less, LessEqual, Greater, GreaterEqual}, {"<", "<=", ">", ">="}, ""},
        KindCase{"=<", {Equals, Less}, {"=", "<"}, ""}));

INSTANTIATE_TEST_SUITE_P(
    Echo, ScannerKinds,
    testing::Values(
        KindCase{"", {}, {}, ""}, KindCase{"X_Y", {Identifier, Identifier}, {"X", "Y"}, "_"},
        KindCase{"#*;", {}, {}, "#*;"},
        KindCase{"a\r\nb\r\n", {Identifier, Identifier}, {"a", "b"}, "\r\r"},
        KindCase{
            std::string("a\0b", 3), {Identifier, Identifier}, {"a", "b"}, std::string("\0", 1)},
        KindCase{"\xc3\xa9t\xff", {Identifier}, {"t"}, "\xc3\xa9\xff"}));

struct PositionCase {
    std::string input;
    std::vector<Token> tokens; // with the position right after each one
};

class ScannerPositions : public testing::TestWithParam<PositionCase> {};

TEST_P(ScannerPositions, LineAndColumnAfterEachToken) {
    SCOPED_TRACE(testing::PrintToString(GetParam().input));
    StreamCapture ignoreEcho(std::cout);
    EXPECT_EQ(scan(GetParam().input).tokens, GetParam().tokens);
}

// The first line counts from one column ahead: column starts at 1, a newline resets it to 0.
INSTANTIATE_TEST_SUITE_P(
    Counting, ScannerPositions,
    testing::Values(
        PositionCase{"", {{EndOfInput, "", 1, 1}}},
        PositionCase{
            "Variables\nEquation",
            {{Keyword, "Variables", 1, 10}, {Keyword, "Equation", 2, 8}, {EndOfInput, "", 2, 8}}},
        PositionCase{"Variables {X Y}",
                     {{Keyword, "Variables", 1, 10},
                      {LeftBrace, "{", 1, 12},
                      {Identifier, "X", 1, 13},
                      {Identifier, "Y", 1, 15},
                      {RightBrace, "}", 1, 16},
                      {EndOfInput, "", 1, 16}}},
        PositionCase{"\t\tab <=\n\n  12\n",
                     {{Identifier, "ab", 1, 5},
                      {LessEqual, "<=", 1, 8},
                      {Number, "12", 3, 4},
                      {EndOfInput, "", 4, 0}}},
        PositionCase{"a\r\nb\r",
                     {{Identifier, "a", 1, 2}, {Identifier, "b", 2, 1}, {EndOfInput, "", 2, 2}}},
        PositionCase{"#x", {{Identifier, "x", 1, 3}, {EndOfInput, "", 1, 3}}}));

TEST(Scanner, EachScannerCountsItsOwnPositions) {
    StreamCapture ignoreEcho(std::cout);
    std::istringstream first("ab\ncd");
    auto lexer = makeFlexer(first);
    while (lexer->yylex() != EndOfInput) {
    }
    std::istringstream second("xyz");
    auto next = makeFlexer(second);
    EXPECT_EQ(next->yylex(), Identifier);
    EXPECT_EQ(next->getLineNumber(), 1);
    EXPECT_EQ(next->getColumn(), 4);
    EXPECT_EQ(lexer->getLineNumber(), 2);
}

TEST(Scanner, LongTokensSurviveBufferGrowth) {
    std::string letters(300000, 'Q');
    std::string digits(100000, '7');
    Scan s = scan(" " + letters + "\n" + digits + "+");
    ASSERT_EQ(kinds(s), (std::vector<int>{Identifier, Number, Plus, EndOfInput}));
    EXPECT_EQ(s.tokens[0].text, letters);
    EXPECT_EQ(s.tokens[0].column, 300002);
    EXPECT_EQ(s.tokens[1].text, digits);
    EXPECT_EQ(s.tokens[2].line, 2);
    EXPECT_EQ(s.tokens[2].column, 100001);
}

// A stream whose reads fail, as reading a directory does.
class FailingBuffer : public std::streambuf {
  protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }
};

TEST(Scanner, FailedReadIsAWordExceptionNotAnExit) {
    FailingBuffer buffer;
    std::istream in(&buffer);
    auto lexer = makeFlexer(in);
    try {
        lexer->yylex();
        ADD_FAILURE() << "no exception";
    } catch (const WordException& e) {
        EXPECT_STREQ(e.what(), "input in flex scanner failed");
    }
}

TEST(Keywords, ExactCaseSensitiveLookup) {
    struct {
        const char* text;
        bool keyword;
        Keywords value;
    } cases[] = {
        {"Variables", true, Keywords::Variables},
        {"Terminals", true, Keywords::Terminals},
        {"Equation", true, Keywords::Equation},
        {"Length", true, Keywords::Length},
        {"LinConstraint", true, Keywords::LinConstraint},
        {"SatGlucose", true, Keywords::Method},
        {"SatGlucoseOld", true, Keywords::Method},
        {"Reachability", true, Keywords::Method},
        {"", false, {}},
        {"X", false, {}},
        {"Lengths", false, {}},
        {"Equations", false, {}},
        {"Tength", false, {}},
        {"Eength", false, {}},
        {"LinConstraintX", false, {}},
        {"variables", false, {}},
        {"SatGlucoseOle", false, {}}, // last character differs
        {"Variables ", false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeywordChecker::isKeyword(c.text), c.keyword) << c.text;
        const char* found = Perfect_Hash::in_word_set(c.text, std::strlen(c.text));
        if (c.keyword) {
            ASSERT_NE(found, nullptr) << c.text;
            EXPECT_STREQ(found, c.text);
            EXPECT_EQ(KeywordChecker::getKeyword(c.text), c.value) << c.text;
        } else {
            EXPECT_EQ(found, nullptr) << c.text;
            try {
                KeywordChecker::getKeyword(c.text);
                ADD_FAILURE() << "no exception for " << c.text;
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Not a keyword");
            }
        }
    }
    // The lookup reads only the given length.
    EXPECT_STREQ(Perfect_Hash::in_word_set("EquationXYZ", 8), "Equation");
}

TEST(Keywords, EveryMethodOfTheTableIsAKeyword) {
    for (const Solvers::Method& method : Solvers::methods()) {
        EXPECT_TRUE(KeywordChecker::isKeyword(method.keyword)) << method.keyword;
        EXPECT_EQ(KeywordChecker::getKeyword(method.keyword), Keywords::Method) << method.keyword;
    }
}

} // namespace
