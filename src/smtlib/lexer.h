#ifndef WORDS_SMTLIB_LEXER_H
#define WORDS_SMTLIB_LEXER_H

// The tokens of SMT-LIB 2.6, read from a stream one at a time, so that a script arriving through
// a pipe is answered command by command. Comments and white space are skipped.

#include <istream>
#include <string>

#include "smtlib/script_error.h"

namespace Words {
namespace Smtlib {

struct Token {
    enum class Kind {
        LeftParen,
        RightParen,
        Numeral,      // 0, 42 (leading zeros are accepted)
        Decimal,      // 4.2
        Hexadecimal,  // #x2A
        Binary,       // #b101010
        String,       // "a""b": the text keeps the quotes and the doubled quotes
        Symbol,       // simple symbol
        QuotedSymbol, // |a b|: the text keeps the bars
        Keyword,      // :named
        SingleQuoted, // 'a+b+': no SMT-LIB token, but OSTRICH writes its ECMAScript regexes so;
                      // read whole, so that only the term using it is refused
        End
    };
    Kind kind = Kind::End;
    std::string text; // as written
    Position where;   // of the first character
};

bool isSymbolKind(Token::Kind kind);

// A symbol's name: the text without the bars of a quoted symbol.
std::string symbolName(Token::Kind kind, const std::string& text);

class Lexer {
  public:
    explicit Lexer(std::istream& in);

    // The next token, or End at the end of the input. A character that starts no token, an
    // unterminated literal or quoted symbol, and a malformed number raise a Malformed error;
    // the lexer then stays at the end of the input.
    Token next();

    Position position() const { return here; } // of the next unread character

  private:
    int peek();
    int take();
    [[noreturn]] void fail(Position where, const std::string& message);
    void skipBlanksAndComments();
    void readSimpleSymbol(Token& token);
    void readNumber(Token& token);
    void readHashNumber(Token& token);
    void readString(Token& token);
    void readQuotedSymbol(Token& token);
    void readSingleQuoted(Token& token);

    std::streambuf* source; // null once the input ended or failed
    Position here;          // of the next unread character
};

} // namespace Smtlib
} // namespace Words

#endif
