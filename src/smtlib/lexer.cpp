// The SMT-LIB 2.6 lexicon. Every character is read once through the stream buffer, so reading
// takes time linear in the script.

#include "smtlib/lexer.h"

#include <array>
#include <cstring>
#include <string_view>

namespace Words {
namespace Smtlib {

namespace {

// Negative, while the stream buffer gives bytes as 0 to 255, so no byte of the script can be
// mistaken for the end.
constexpr int endOfInput = std::char_traits<char>::eof();

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// Asked of every character of every symbol: a table of the ASCII range.
constexpr std::array<bool, 128> symbolCharacters = [] {
    // Characters left false, such as '(', '"', ';', '|', '#' and ':', end a symbol that runs up to
    // them.
    std::array<bool, 128> t{};
    for (int d = 0; d < 128; ++d)
        t[d] = (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || (d >= '0' && d <= '9');
    for (char d : std::string_view("~!@$%^&*_-+=<>.?/"))
        t[static_cast<unsigned char>(d)] = true;
    return t;
}();

// The range test comes first because c may be endOfInput or a byte of 128 and above, either of
// which would index outside the table.
bool isSymbolCharacter(int c) {
    return c > 0 && c < 128 && symbolCharacters[c];
}

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Printable ASCII is quoted as itself; blanks, control characters and bytes from 127 up are given
// in hex, so 0xE9 becomes "byte 0xe9" from its high half 14 and low half 9.
std::string describeCharacter(int c) {
    if (c > 32 && c < 127)
        return std::string("'") + static_cast<char>(c) + "'";
    static const char digits[] = "0123456789abcdef";
    return std::string("byte 0x") + digits[(c >> 4) & 15] + digits[c & 15];
}

} // namespace

bool isSymbolKind(Token::Kind kind) {
    return kind == Token::Kind::Symbol || kind == Token::Kind::QuotedSymbol;
}

// Takes off the two bars that readQuotedSymbol keeps in the text, so |abc| (5 characters) gives
// the 3 of abc, the same name as the plain symbol. A QuotedSymbol text must hold both bars, or the
// length would wrap below zero.
std::string symbolName(Token::Kind kind, const std::string& text) {
    if (kind == Token::Kind::QuotedSymbol)
        return text.substr(1, text.size() - 2);
    return text;
}

// Only borrows the stream's buffer, which must outlive the lexer. Reading past the stream object
// leaves its state flags unchanged.
Lexer::Lexer(std::istream& in) : source(in.rdbuf()) {}

// Looks at the next byte without consuming it. The end is sticky: once it is seen, source is null
// and the buffer is not asked again.
int Lexer::peek() {
    if (!source)
        return endOfInput;
    int c = source->sgetc();
    if (c == endOfInput)
        source = nullptr;
    return c;
}

// Columns count characters: continuation bytes of UTF-8 do not advance them. Both counters stop
// at their largest value rather than wrap.
int Lexer::take() {
    int c = peek();
    if (c == endOfInput)
        return c;
    source->sbumpc();
    if (c == '\n') {
        if (here.line != UINT32_MAX)
            ++here.line;
        here.column = 1;
    } else if ((c & 0xC0) != 0x80 && here.column != UINT32_MAX) {
        // A UTF-8 continuation byte has the form 10xxxxxx, so the two bytes of 0xC3 0xA9 move the
        // column once, at the first.
        ++here.column;
    }
    return c;
}

void Lexer::fail(Position where, const std::string& message) {
    // Dropping the source before throwing makes any later call of next() return End instead of
    // resuming in the middle of a broken token.
    source = nullptr;
    throw ScriptError::malformed(where, message);
}

void Lexer::skipBlanksAndComments() {
    for (;;) {
        int c = peek();
        if (isBlank(c)) {
            take();
        } else if (c == ';') {
            // The first take() consumes the ';' itself, the last one the line break, or it meets
            // the end of input.
            while (c != '\n' && c != endOfInput)
                c = take();
        } else {
            return;
        }
    }
}

Token Lexer::next() {
    // Editors may start a UTF-8 file with a byte order mark; it is no token.
    if (here.line == 1 && here.column == 1 && peek() == 0xEF) {
        take();
        if (take() != 0xBB || take() != 0xBF)
            fail(Position(), "unexpected byte 0xef");
        // The mark's first byte moved the column to 2; setting it back makes the first real
        // character count as column 1.
        here.column = 1;
    }
    skipBlanksAndComments();
    Token token;
    // Taken after the blanks, so that errors point at the token's first character, even when they
    // are found much later.
    token.where = here;
    int c = peek();
    if (c == endOfInput) {
        token.kind = Token::Kind::End;
    } else if (c == '(' || c == ')') {
        token.kind = c == '(' ? Token::Kind::LeftParen : Token::Kind::RightParen;
        token.text = static_cast<char>(take());
    } else if (isDigit(c)) {
        readNumber(token);
    } else if (c == '#') {
        readHashNumber(token);
    } else if (c == '"') {
        readString(token);
    } else if (c == '|') {
        readQuotedSymbol(token);
    } else if (c == '\'') {
        readSingleQuoted(token);
    } else if (c == ':') {
        // The colon stays in the text, so a size of 1 after readSimpleSymbol means no name
        // followed.
        token.text = static_cast<char>(take());
        readSimpleSymbol(token);
        if (token.text.size() == 1)
            fail(token.where, "a keyword needs a name after ':'");
        token.kind = Token::Kind::Keyword;
    } else if (isSymbolCharacter(c)) {
        readSimpleSymbol(token);
        token.kind = Token::Kind::Symbol;
    } else {
        fail(here, "unexpected " + describeCharacter(c));
    }
    return token;
}

// Appends to the text, which may already hold a keyword's colon, and may add nothing. The caller
// checks for that and sets the kind.
void Lexer::readSimpleSymbol(Token& token) {
    // Symbol characters are ASCII and no line break: each moves the column by one.
    for (int c = peek(); isSymbolCharacter(c); c = peek()) {
        // Bypasses take() for speed; source cannot be null here, since peek() has just returned a
        // symbol character.
        source->sbumpc();
        if (here.column != UINT32_MAX)
            ++here.column;
        token.text += static_cast<char>(c);
    }
}

void Lexer::readNumber(Token& token) {
    token.kind = Token::Kind::Numeral;
    while (isDigit(peek()))
        token.text += static_cast<char>(take());
    if (peek() == '.') {
        token.kind = Token::Kind::Decimal;
        token.text += static_cast<char>(take());
        if (!isDigit(peek()))
            fail(token.where, "a decimal needs digits after '.'");
        while (isDigit(peek()))
            token.text += static_cast<char>(take());
    }
    // Without this check 12ab would split into a numeral and a symbol. It also refuses 1.2.3,
    // because '.' is a symbol character.
    if (isSymbolCharacter(peek()))
        fail(token.where, "a number runs into the symbol character " + describeCharacter(peek()));
}

void Lexer::readHashNumber(Token& token) {
    token.text += static_cast<char>(take());
    int base = peek();
    if (base != 'x' && base != 'b')
        fail(token.where, "'#' starts #x or #b numbers only");
    token.kind = base == 'x' ? Token::Kind::Hexadecimal : Token::Kind::Binary;
    token.text += static_cast<char>(take());
    auto isDigitOfBase = [base](int c) {
        if (base == 'b')
            return c == '0' || c == '1';
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    while (isDigitOfBase(peek()))
        token.text += static_cast<char>(take());
    // Size 2 means that only the prefix, #x or #b, was read.
    if (token.text.size() == 2)
        fail(token.where, "a #x or #b number needs digits");
    // Catches digits of the wrong base too: #b102 stops before the 2, which is a symbol character.
    if (isSymbolCharacter(peek()))
        fail(token.where, "a number runs into the symbol character " + describeCharacter(peek()));
}

// A doubled quote stands for one quote; any other character, line ends included, is itself.
void Lexer::readString(Token& token) {
    token.kind = Token::Kind::String;
    token.text += static_cast<char>(take());
    for (;;) {
        int c = take();
        if (c == endOfInput)
            fail(token.where, "a string literal is never closed");
        token.text += static_cast<char>(c);
        if (c == '"') {
            // Only the character after a quote tells whether the literal ends. In "a""b" the
            // second quote is followed by another, so both are kept and reading goes on; the text
            // stays as written, outer quotes and doubling included.
            if (peek() != '"')
                return;
            token.text += static_cast<char>(take());
        }
    }
}

// A backslash keeps the next character, the closing quote included.
void Lexer::readSingleQuoted(Token& token) {
    token.kind = Token::Kind::SingleQuoted;
    token.text += static_cast<char>(take());
    for (;;) {
        int c = take();
        if (c == endOfInput)
            fail(token.where, "a single-quoted literal is never closed");
        token.text += static_cast<char>(c);
        if (c == '\'')
            return;
        // Taking the escaped character here keeps the loop from seeing it as a closing quote, as
        // in 'a\'b'. If the input ends after the backslash, the next round reports the literal as
        // unclosed.
        if (c == '\\' && peek() != endOfInput)
            token.text += static_cast<char>(take());
    }
}

void Lexer::readQuotedSymbol(Token& token) {
    token.kind = Token::Kind::QuotedSymbol;
    token.text += static_cast<char>(take());
    for (;;) {
        // Saved before take() moves on, so the error names the backslash's own place, while an
        // unclosed symbol is reported where it began.
        Position at = here;
        int c = take();
        if (c == endOfInput)
            fail(token.where, "a quoted symbol is never closed");
        if (c == '\\')
            fail(at, "a quoted symbol cannot hold '\\'");
        token.text += static_cast<char>(c);
        if (c == '|')
            return;
    }
}

} // namespace Smtlib
} // namespace Words
