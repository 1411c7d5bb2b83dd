#ifndef WORDS_PARSER_PARSER_H
#define WORDS_PARSER_PARSER_H

// The parser of problem files: declarations, equations, length constraints and the solver clause.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "parser/key.h"
#include "parser/tokens.h"
#include "solvers/methods.h"
#include "words/exceptions.h"
#include "words/words.h"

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
    // Fills options; returns the solver clause the file ends with, or none after a parse error or
    // without one. An undeclared symbol throws WordException to the caller. The caller builds the
    // method (Solvers::makeSolver).
    std::optional<Solvers::Clause> Parse(Options& options, std::ostream& out);
    // Whether Parse met a parse error (rather than a file without a solver clause).
    bool hadError() const { return error; }

    // A clause written on its own, such as "Reachability(4)"; none, with the problem described in
    // problem, for an unknown method or a malformed clause.
    static std::optional<Solvers::Clause> ParseSolverClause(const std::string& clause,
                                                            std::string& problem);

  private:
    explicit Parser(std::istream& in);

    // Token primitives
    void advance();
    bool tryaccept(Tokens t);
    bool accept(Tokens t);
    bool accept(Tokens t, std::string& s);
    bool tryacceptKeyword(Keywords k);
    const Solvers::Method* tryacceptMethod(); // the method named by the token, or null
    [[noreturn]] void unexpected();

    // Grammar rules
    bool parseVariablesDecl();
    bool parseTerminalsDecl();
    bool parseEquation();
    bool parseLinConstraint();
    int64_t parsePMNumber();
    IEntry* parseVarLength();
    std::optional<Solvers::Clause> parseSolver();

    KeywordChecker keywords;
    std::string text;
    Tokens token = EndOfInput;
    uint64_t line = 0;
    uint64_t column = 0;
    std::unique_ptr<Scanner> lexer;
    Options* options = nullptr;
    std::ostream* out = nullptr;
    bool error = false;
};

// The decimal value of a digit run, modulo 2^32, read as a signed 32-bit number.
int32_t narrowNumber(const std::string& digits);

// The value of a sign and a digit run, exactly, when it is a signed 64-bit number.
std::optional<int64_t> exactNumber(bool negative, const std::string& digits);

} // namespace Words

#endif
