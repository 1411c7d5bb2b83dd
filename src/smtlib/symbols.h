#ifndef WORDS_SMTLIB_SYMBOLS_H
#define WORDS_SMTLIB_SYMBOLS_H

// The names a script declares and defines, forgotten level by level as the levels are popped.

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    std::size_t size() const { return entries.size(); }
    const std::string& name(std::size_t i) const { return entries[i].name; }
    const Declaration& declaration(std::size_t i) const { return entries[i].declaration; }

    // Forgetting what was declared after a point
    struct Mark {
        std::size_t names, strings, integers, booleans;
    };
    // A name declared since the mark takes a new declaration in its place; false for any other.
    bool redeclare(const std::string& name, Declaration declaration, const Mark& since);
    Mark mark() const { return {entries.size(), strings.size(), integers.size(), booleans.size()}; }
    void restore(const Mark& m);

  private:
    struct Entry {
        std::string name;
        Declaration declaration;
    };
    // Every name in declaration order; a deque, so that the names the index views stay put.
    // The index's small nodes keep a lookup to one miss of the cache where a node holding the
    // whole declaration would take several.
    std::deque<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> byName;
    std::vector<std::string> strings;
    std::vector<std::string> integers;
    std::vector<std::string> booleans;
};

} // namespace Smtlib
} // namespace Words

#endif
