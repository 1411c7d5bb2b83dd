#ifndef WORDS_PARSER_TOKENS_H
#define WORDS_PARSER_TOKENS_H

#include <istream>
#include <memory>

class FlexLexer;

namespace Words {

// Token kinds; the parser compares the values numerically.
enum Tokens {
    EndOfInput = 0,
    Identifier = 1,
    LeftBrace = 2,
    RightBrace = 3,
    Colon = 4,
    Equals = 5,
    Number = 6,
    Keyword = 7,
    Comma = 8,
    LeftBracket = 9,
    RightBracket = 10,
    LeftParen = 11,
    RightParen = 12,
    Plus = 13,
    Minus = 14,
    Bar = 15,
    LessEqual = 16,
    GreaterEqual = 17,
    Less = 18,
    Greater = 19
};

// A scanner over in that echoes unmatched characters to standard output.
std::unique_ptr<FlexLexer> makeFlexer(std::istream& in);

// The scanner's position: the line, and the column after the last character read. Shared by
// the whole process and never reset by a new scanner.
extern int mylineno;
extern int column;

inline int getLineNumber() {
    return mylineno;
}
inline int getColumn() {
    return column;
}

} // namespace Words

#endif
