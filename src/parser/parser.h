#ifndef WORDS_PARSER_PARSER_H
#define WORDS_PARSER_PARSER_H

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "parser/key.h"
#include "parser/tokens.h"
#include "solvers/solver.h"
#include "words/exceptions.h"
#include "words/words.h"

class FlexLexer;

namespace Words {

class ParserException : public WordException {
  public:
    ParserException() : WordException("Parser  Error") {}
};

// Reads one problem file with one token of lookahead.
class Parser {
  public:
    ~Parser();

    // A parser over in, positioned on the first token.
    static std::unique_ptr<Parser> Create(std::istream& in);
    // Fills options; returns the solver the file names, or null after a parse error or without a
    // solver clause. An undeclared symbol throws WordException to the caller.
    std::unique_ptr<Solvers::Solver> Parse(Options& options, std::ostream& out);

  private:
    explicit Parser(std::istream& in);

    // Token primitives
    void advance();
    bool tryaccept(Tokens t);
    bool accept(Tokens t);
    bool accept(Tokens t, std::string& s);
    bool tryacceptKeyword(Keywords k);
    [[noreturn]] void unexpected();

    // Grammar rules
    bool parseVariablesDecl();
    bool parseTerminalsDecl();
    bool parseEquation();
    bool parseLinConstraint();
    int64_t parsePMNumber();
    IEntry* parseVarLength();
    std::unique_ptr<Solvers::Solver> parseSolver();

    KeywordChecker keywords;
    std::string text;
    Tokens token = EndOfInput;
    uint64_t line = 0;
    uint64_t column = 0;
    std::unique_ptr<FlexLexer> lexer;
    Options* options = nullptr;
    std::ostream* out = nullptr;
};

// The decimal value of a digit run, modulo 2^32, read as a signed 32-bit number.
int32_t narrowNumber(const std::string& digits);

} // namespace Words

#endif
