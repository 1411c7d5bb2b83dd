#ifndef WORDS_SMTLIB_SEXPR_H
#define WORDS_SMTLIB_SEXPR_H

// The commands of a script as S-expressions, read one command at a time. A command is stored
// flat, in the order it was written: each node records where its subtree ends, so walking a
// command needs no recursion however deeply it nests.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "smtlib/lexer.h"

namespace Words {
namespace Smtlib {

struct Node {
    Token::Kind kind; // LeftParen for a list
    Position where;
    std::size_t end;  // one past the last node of the subtree
    std::string text; // atoms: as written
};

using SExpr = std::vector<Node>; // node 0 is the root

bool isList(const SExpr& e, std::size_t node);
std::size_t firstChild(std::size_t node);                  // of a list
std::size_t nextSibling(const SExpr& e, std::size_t node); // after the subtree of node
std::size_t childCount(const SExpr& e, std::size_t node);
std::size_t child(const SExpr& e, std::size_t node, std::size_t index); // index < childCount
bool isSymbol(const SExpr& e, std::size_t node);                        // simple or quoted
// That simple symbol, unquoted; asked many times of every term, so the lengths go first.
inline bool isWord(const SExpr& e, std::size_t node, std::string_view word) {
    return e[node].kind == Token::Kind::Symbol && e[node].text == word;
}
std::string name(const SExpr& e, std::size_t node); // of a symbol, unquoted

// The subtree as written, with single spaces between its tokens.
std::string written(const SExpr& e, std::size_t node);

class Reader {
  public:
    explicit Reader(std::istream& in);

    // Reads the next command into command. False at the end of the script. Raises a
    // ScriptError for a stray ')' or an atom outside any list, after which reading goes on with
    // what follows, and for a lexical error or a parenthesis never closed, which end the script.
    bool readCommand(SExpr& command);

    bool ended() const { return finished; }
    Position position() const { return lexer.position(); }

  private:
    Token next();

    Lexer lexer;
    bool finished = false;
};

} // namespace Smtlib
} // namespace Words

#endif
