// Reading SMT-LIB text: tokens and their places, literal escapes both ways, symbols, terms
// written back, nesting far deeper than a call stack allows, and answers given before the rest
// of the input arrives.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "smtlib/lexer.h"
#include "smtlib/literals.h"
#include "smtlib/sexpr.h"
#include "smtlib_fakes.h"

using namespace Words::Smtlib;
using Kind = Token::Kind;

namespace {

std::string describeTokens(const std::string& text) {
    std::istringstream in(text);
    Lexer lexer(in);
    std::string out;
    try {
        for (Token t = lexer.next(); t.kind != Kind::End; t = lexer.next())
            out += std::to_string(static_cast<int>(t.kind)) + ":" + t.text + "@" +
                   describe(t.where) + " ";
    } catch (const ScriptError& e) {
        out += "error " + e.response();
    }
    return out;
}

TEST(SmtlibReader, TokensKnowTheirKindsTextsAndPlaces) {
    const struct {
        const char* text;
        const char* tokens; // kind:text@line:column, kinds numbered as declared
    } cases[] = {
        {"(a)", "0:(@1:1 7:a@1:2 1:)@1:3 "},
        {" 42 4.2 #x2A #b101 ", "2:42@1:2 3:4.2@1:5 4:#x2A@1:9 5:#b101@1:14 "},
        {"\"a\"\"b\" |x y|\n:named", "6:\"a\"\"b\"@1:1 8:|x y|@1:8 9::named@2:1 "},
        {"; comment (\n  x ; more\r\ny", "7:x@2:3 7:y@3:1 "},
        {"\"é\" é", "6:\"é\"@1:1 error 1:5: unexpected byte 0xc3"},
        {"\"日本\" x", "6:\"日本\"@1:1 7:x@1:6 "},
        {"\"two\nlines\" x", "6:\"two\nlines\"@1:1 7:x@2:8 "},
        {"~!@$%^&*_-+=<>.?/ a1", "7:~!@$%^&*_-+=<>.?/@1:1 7:a1@1:19 "},
        {"\"open", "error 1:1: a string literal is never closed"},
        {"|open", "error 1:1: a quoted symbol is never closed"},
        {"|a\\b|", "error 1:3: a quoted symbol cannot hold '\\'"},
        {"12ab", "error 1:1: a number runs into the symbol character 'a'"},
        {"1.", "error 1:1: a decimal needs digits after '.'"},
        {"#y", "error 1:1: '#' starts #x or #b numbers only"},
        {"#x", "error 1:1: a #x or #b number needs digits"},
        {": a", "error 1:1: a keyword needs a name after ':'"},
        {"x\x01", "7:x@1:1 error 1:2: unexpected byte 0x01"},
        {"\xef\xbb\xbf(x", "0:(@1:1 7:x@1:2 "},
        {"\xef\xbb(", "error 1:1: unexpected byte 0xef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeTokens(c.text), c.tokens) << c.text;
}

TEST(SmtlibReader, LiteralsDecodeTheirEscapes) {
    const struct {
        const char* literal;
        std::u32string characters;
    } cases[] = {
        {R"("")", U""},
        {R"("a""b")", U"a\"b"},
        {R"("\u0041\u{41}\u{041}\u{0041}\u{00041}")", U"AAAAA"},
        {R"("\u{2FFFF}\u{2ffff}\uFFFF\u{10000}")", U"\U0002FFFF\U0002FFFF\uFFFF\U00010000"},
        {R"("\u{0}\u0000")", std::u32string(2, 0)},
        {R"("\u00411")", U"A1"},
        {R"("\u41")", U"\\u41"},
        {R"("\u{}\u{41\u{x}\u")", U"\\u{}\\u{41\\u{x}\\u"},
        {R"("\\u{41}")", U"\\A"},
        {R"("\U{41}\x41\n")", U"\\U{41}\\x41\\n"},
        {"\"é日\U0001F600\"", U"é日\U0001F600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeLiteral(c.literal, Position()), c.characters) << c.literal;
}

TEST(SmtlibReader, LiteralsThatMakeNoCharactersAreRefused) {
    for (const char* literal :
         {R"("\u{30000}")", R"("\u{000041}")", R"("\u{FFFFFFFFF}")", "\"\xff\"", "\"\xc3\"",
          "\"\xc0\x80\"", "\"\xed\xa0\x80x\xf4\x90\x80\x80\"", "\"\xf3\xa0\x80\x81\""}) {
        EXPECT_THROW(decodeLiteral(literal, Position()), ScriptError) << literal;
    }
}

TEST(SmtlibReader, LiteralsAreWrittenWithPrintableAsciiOnly) {
    const struct {
        std::u32string characters;
        const char* literal;
    } cases[] = {
        {U"", R"("")"},
        {U"ab ~", R"("ab ~")"},
        {U"\"", R"("""")"},
        {U"\\u{41}", R"("\u{5c}u{41}")"},
        {U"\n\t\x7f", R"("\u{a}\u{9}\u{7f}")"},
        {U"é\U0002FFFF", R"("\u{e9}\u{2ffff}")"},
        {std::u32string(1, 0), R"("\u{0}")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeLiteral(c.characters), c.literal);
}

TEST(SmtlibReader, EveryCharacterSurvivesWritingAndReading) {
    for (char32_t c = 0; c <= largestCharacter; ++c) {
        std::u32string word{U'\\', c, U'u', c};
        ASSERT_EQ(decodeLiteral(encodeLiteral(word), Position()), word) << c;
    }
}

TEST(SmtlibReader, SymbolsAreWrittenInBarsWhenTheyMustBe) {
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"x", "x"},
        {"x1", "x1"},
        {"~!@$%^&*_-+=<>.?/", "~!@$%^&*_-+=<>.?/"},
        {"a b", "|a b|"},
        {"1x", "|1x|"},
        {"let", "|let|"},
        {"assert", "|assert|"},
        {"", "||"},
        {"é", "|é|"},
        {"a\nb", "|a\nb|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeSymbol(c.name), c.written) << c.name;
}

TEST(SmtlibReader, TermsAreWrittenBackAsTheyWereWritten) {
    std::istringstream in("( get-value  ( x (str.len\n x) \"a \"\"b\" |q r| ( ( y ) ) ) )");
    Reader reader(in);
    SExpr command;
    ASSERT_TRUE(reader.readCommand(command));
    EXPECT_EQ(written(command, 0), "(get-value (x (str.len x) \"a \"\"b\" |q r| ((y))))");
    std::size_t terms = child(command, 0, 1);
    EXPECT_EQ(childCount(command, terms), 5u);
    EXPECT_EQ(written(command, child(command, terms, 1)), "(str.len x)");
    EXPECT_FALSE(reader.readCommand(command));
    EXPECT_TRUE(reader.ended());
}

// Each construct nested this deep would overflow a recursive reader.
TEST(SmtlibReader, NestingFarDeeperThanACallStackAllows) {
    const int depth = 200000;
    auto nest = [&](const std::string& open, const std::string& inner, const std::string& close) {
        std::string out;
        for (int i = 0; i < depth; ++i)
            out += open;
        out += inner;
        for (int i = 0; i < depth; ++i)
            out += close;
        return out;
    };
    std::string lets;
    for (int i = 0; i < depth; ++i)
        lets += "(let ((v" + std::to_string(i + 1) + " v" + std::to_string(i) + ")) ";
    std::string script = "(declare-fun x () String)\n"
                         "(assert (= x " +
                         nest("(str.++ ", "\"a\"", ")") +
                         "))\n"
                         "(assert " +
                         nest("(and ", "(= x \"a\")", ")") +
                         ")\n"
                         "(assert " +
                         nest("(not (not ", "(= x \"a\")", "))") +
                         ")\n"
                         "(assert (= (str.len x) " +
                         nest("(+ ", "1", ")") +
                         "))\n"
                         "(assert (let ((v0 x)) " +
                         lets + "(= v" + std::to_string(depth) + " \"a\")" +
                         std::string(depth + 1, ')') +
                         ")\n"
                         "(check-sat)\n(get-value (" +
                         nest("(str.++ ", "x", ")") +
                         "))\n"
                         "(assert " +
                         std::string(depth, '(');
    SmtlibFakes::ScriptRun run = SmtlibFakes::runScript(script);
    ASSERT_EQ(run.out.substr(0, 4), "sat\n");
    const std::string end =
        "x" + std::string(depth, ')') + " \"a\"))\n(error \"9:1: this command is never closed\")\n";
    EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

// Serves the script in two parts and notes, when asked for the second, what was answered.
class TwoPartInput : public std::streambuf {
  public:
    TwoPartInput(std::string first, std::string second, const std::ostringstream& out)
        : parts{std::move(first), std::move(second)}, out(out) {
        setg(parts[0].data(), parts[0].data(), parts[0].data() + parts[0].size());
    }
    std::string answeredBeforeSecond;

  protected:
    int_type underflow() override {
        if (served == 1)
            return traits_type::eof();
        served = 1;
        answeredBeforeSecond = out.str();
        setg(parts[1].data(), parts[1].data(), parts[1].data() + parts[1].size());
        return traits_type::to_int_type(parts[1][0]);
    }

  private:
    std::string parts[2];
    const std::ostringstream& out;
    int served = 0;
};

TEST(SmtlibReader, EachCommandIsAnsweredBeforeTheNextIsRead) {
    std::ostringstream out, err;
    TwoPartInput input("(declare-fun x () String)(check-sat)(echo \"a\")", "(exit)", out);
    std::istream in(&input);
    auto status =
        runScript(in, out, err, [](const Query& q) { return SmtlibFakes::bruteForce(q); });
    EXPECT_EQ(input.answeredBeforeSecond, "sat\n\"a\"\n");
    EXPECT_EQ(out.str(), "sat\n\"a\"\n");
    EXPECT_EQ(status, Words::Host::ExitStatus::SolutionFound);
}

} // namespace
