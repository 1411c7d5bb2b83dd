#ifndef WORDS_SMTLIB_SYMBOLS_H
#define WORDS_SMTLIB_SYMBOLS_H

// The names a script declares and defines, forgotten level by level as the levels are popped.

#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "smtlib/terms.h"

namespace Words {
namespace Smtlib {

struct Declaration {
    enum class Kind {
        StringConstant,
        IntegerConstant,
        BooleanConstant,
        Defined,        // define-fun without arguments, or :named
        Macro,          // define-fun with arguments: term is the body over parameter terms
        Unsupported,    // declared, but its uses are outside the supported fragment
        RegLanConstant, // declared, not yet defined by an asserted equality; uses are outside
        Transducer      // a predicate of a recursive definition read as a transducer
    };
    Kind kind;
    TermId term;                    // the constant, or the defined term
    Position where;                 // of the declaration
    std::string unsupported;        // Unsupported: what it is ("the Bool constant p"); a RegLan
                                    // constant an equality defined: that term as written
    std::vector<TermId> parameters; // Macro: the parameter terms, in order
    std::size_t group = 0, predicate = 0; // Transducer: TermStore::group, and its predicate
};

class SymbolTable {
  public:
    const Declaration* find(const std::string& name) const;         // null when not declared
    void declare(const std::string& name, Declaration declaration); // a name not declared yet

    // String and integer constants, in declaration order
    const std::vector<std::string>& stringConstants() const { return strings; }
    const std::vector<std::string>& integerConstants() const { return integers; }
    const std::vector<std::string>& booleanConstants() const { return booleans; }
    // The names declared, in declaration order, and their declarations
    std::size_t size() const { return byName.size(); }
    const std::string& name(std::size_t i) const { return byName.nth(i)->first; }
    const Declaration& declaration(std::size_t i) const { return byName.nth(i)->second; }

    // Forgetting what was declared after a point
    struct Mark {
        std::size_t names, strings, integers, booleans;
    };
    // A name declared since the mark takes a new declaration in its place; false for any other.
    bool redeclare(const std::string& name, Declaration declaration, const Mark& since);
    Mark mark() const { return {byName.size(), strings.size(), integers.size(), booleans.size()}; }
    void restore(const Mark& m);

  private:
    // Every name in declaration order, hashed in open addressing: a script may declare many
    // thousands, each looked up at every use, and this index is several times faster there
    // than std::unordered_map's chains. Its values sit in a deque, so that they stay put.
    tsl::ordered_map<std::string, Declaration> byName;
    std::vector<std::string> strings;
    std::vector<std::string> integers;
    std::vector<std::string> booleans;
};

} // namespace Smtlib
} // namespace Words

#endif
