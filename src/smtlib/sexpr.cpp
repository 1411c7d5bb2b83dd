// Reading commands into flat S-expressions, with an explicit stack of open lists.

#include "smtlib/sexpr.h"

#include <cstring>

namespace Words {
namespace Smtlib {

bool isList(const SExpr& e, std::size_t node) {
    return e[node].kind == Token::Kind::LeftParen;
}

std::size_t firstChild(std::size_t node) {
    return node + 1;
}

std::size_t nextSibling(const SExpr& e, std::size_t node) {
    return e[node].end;
}

std::size_t childCount(const SExpr& e, std::size_t node) {
    std::size_t count = 0;
    if (!isList(e, node))
        return 0;
    for (std::size_t c = firstChild(node); c < e[node].end; c = nextSibling(e, c))
        ++count;
    return count;
}

std::size_t child(const SExpr& e, std::size_t node, std::size_t index) {
    std::size_t c = firstChild(node);
    while (index-- > 0)
        c = nextSibling(e, c);
    return c;
}

bool isSymbol(const SExpr& e, std::size_t node) {
    return isSymbolKind(e[node].kind);
}

std::string name(const SExpr& e, std::size_t node) {
    return symbolName(e[node].kind, e[node].text);
}

// Node order is writing order, so the subtree is a run of nodes; a list closes where the next
// node lies outside it.
std::string written(const SExpr& e, std::size_t node) {
    std::string out;
    std::vector<std::size_t> open;
    for (std::size_t i = node; i < e[node].end; ++i) {
        while (!open.empty() && e[open.back()].end <= i) {
            out += ')';
            open.pop_back();
        }
        if (!out.empty() && out.back() != '(')
            out += ' ';
        if (isList(e, i)) {
            out += '(';
            open.push_back(i);
        } else {
            out += e[i].text;
        }
    }
    out.append(open.size(), ')');
    return out;
}

Reader::Reader(std::istream& in) : lexer(in) {}

Token Reader::next() {
    try {
        return lexer.next();
    } catch (const ScriptError&) {
        finished = true;
        throw;
    }
}

bool Reader::readCommand(SExpr& command) {
    command.clear();
    if (finished)
        return false;
    Token token = next();
    switch (token.kind) {
    case Token::Kind::End:
        finished = true;
        return false;
    case Token::Kind::RightParen:
        throw ScriptError::malformed(token.where, "unexpected ')'");
    case Token::Kind::LeftParen:
        break;
    default:
        throw ScriptError::malformed(token.where,
                                     "a command must be a parenthesized list, not " + token.text);
    }
    std::vector<std::size_t> open;
    for (;;) {
        if (token.kind == Token::Kind::RightParen) {
            command[open.back()].end = command.size();
            open.pop_back();
            if (open.empty())
                return true;
        } else if (token.kind == Token::Kind::End) {
            finished = true;
            throw ScriptError::malformed(command[0].where, "this command is never closed");
        } else {
            command.push_back({token.kind, token.where, command.size() + 1, {}});
            if (token.kind == Token::Kind::LeftParen)
                open.push_back(command.size() - 1);
            else
                command.back().text = std::move(token.text);
        }
        token = next();
    }
}

} // namespace Smtlib
} // namespace Words
