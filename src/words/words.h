#ifndef WORDS_WORDS_H
#define WORDS_WORDS_H

// The word model: symbols and the context that owns them, words, equations, substitutions and
// the parsed problem.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include <tsl/ordered_map.h>

#include "words/exceptions.h"

namespace Words {

class Variable;
class Terminal;

// One symbol, named by a text of any length (one character in problem files). Symbols are
// compared by identity everywhere.
class IEntry {
  public:
    IEntry(uint64_t index, std::string repr) : index(index), repr(std::move(repr)) {}
    IEntry(const IEntry&) = delete;
    IEntry& operator=(const IEntry&) = delete;

    virtual ~IEntry() = default;
    virtual uint64_t getIndex() { return index; } // position among symbols of its kind
    virtual bool isVariable() const { return false; }
    virtual bool isTerminal() const { return false; }
    virtual Variable* getVariable() { return nullptr; } // this as a variable, or null
    virtual Terminal* getTerminal() { return nullptr; } // this as a terminal, or null
    virtual const Variable* getVariable() const { return nullptr; }
    virtual const Terminal* getTerminal() const { return nullptr; }

    const std::string& getRepr() const { return repr; } // the name of the symbol

    uint64_t index;   // position among the symbols of its kind, in declaration order
    std::string repr; // the name of the symbol, and how it is printed
};

class Variable : public IEntry {
  public:
    using IEntry::IEntry;
    bool isVariable() const override { return true; }
    Variable* getVariable() override { return this; }
    const Variable* getVariable() const override { return this; }
};

// A terminal stands for one letter, a Unicode code point.
class Terminal : public IEntry {
  public:
    Terminal(uint64_t index, std::string repr, char32_t codePoint)
        : IEntry(index, std::move(repr)), codePoint(codePoint) {}
    bool isTerminal() const override { return true; }
    Terminal* getTerminal() override { return this; }
    const Terminal* getTerminal() const override { return this; }
    // False for every terminal, "_" included: the empty word is recognised by identity with
    // Context::getEpsilon().
    virtual bool isEpsilon() const { return false; }

    char32_t codePoint; // the letter
};

// The alphabet of one problem. A handle: copies share one symbol table.
class Context {
  public:
    struct Internals {
        Internals() = default;
        Internals(const Internals&) = delete;
        Internals& operator=(const Internals&) = delete;
        ~Internals();

        // Both kinds, one symbol per name; hashed in open addressing, as a problem may have
        // many thousands (see smtlib/symbols.h).
        tsl::ordered_map<std::string, IEntry*> symbols;
        std::vector<Variable*> variables; // element i has index i
        std::vector<Terminal*> terminals; // element i has index i; element 0 is "_"
    };

    Context(); // declares "_" as terminal 0

    // Declaring symbols; an existing symbol of that name wins, whatever its kind
    IEntry* addVariable(const std::string& name);
    IEntry* addTerminal(const std::string& name, char32_t codePoint);
    IEntry* addVariable(char ch) { return addVariable(std::string(1, ch)); }
    IEntry* addTerminal(char ch) { // the letter is the character itself
        return addTerminal(std::string(1, ch), static_cast<unsigned char>(ch));
    }

    // Reading state
    IEntry* findSymbol(const std::string& name) const; // throws WordException when undeclared
    IEntry* findSymbol(char ch) const { return findSymbol(std::string(1, ch)); }
    IEntry* getEpsilon() const; // terminal 0, the empty word
    uint64_t nbVars() const { return internals->variables.size(); }
    uint64_t nbTerms() const { return internals->terminals.size(); } // "_" counted
    IEntry* getVariable(size_t i) const { return internals->variables[i]; }
    IEntry* getTerminal(size_t i) const { return internals->terminals[i]; }
    const std::vector<Variable*>& getVariableAlphabet() const { return internals->variables; }
    const std::vector<Terminal*>& getTerminalAlphabet() const { return internals->terminals; }

    // Whether the symbols named by one character follow the convention of problem files:
    // variables are upper-case letters, terminals are not. Reports the first offender on standard
    // error. Longer names, which problem files cannot declare, follow no convention.
    bool conformsToConventions() const;

    std::shared_ptr<Internals> internals;
};

// A sequence of symbols in reading order; a value type, the symbols stay shared.
class Word {
  public:
    using iterator = std::vector<IEntry*>::iterator;
    using const_iterator = std::vector<IEntry*>::const_iterator;

    Word() = default;
    Word(std::vector<IEntry*>&& entries) : entries(std::move(entries)) {}

    // Replaces every occurrence of var by the symbols of replacement, in one pass; returns
    // whether anything was replaced.
    bool substitudeVariable(IEntry* const& var, const Word& replacement);
    // The runs of non-variable symbols that are ended by a variable, in order.
    std::vector<Word> getConstSequences() const;

    size_t characters() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }
    void append(IEntry* entry) { entries.push_back(entry); }
    IEntry* operator[](size_t i) const { return entries[i]; }
    bool containsVariable() const;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

    bool operator==(const Word& other) const { return entries == other.entries; }
    bool operator!=(const Word& other) const { return entries != other.entries; }

    std::vector<IEntry*> entries;
};

std::ostream& operator<<(std::ostream& os, const Word& word);

// Appends symbols, looked up by character in a context, to a word. Empties the word first.
class WordBuilder {
  public:
    WordBuilder(Context& ctx, Word& word) : ctx(&ctx), word(&word) { word.clear(); }
    WordBuilder& operator<<(char ch); // throws WordException for an undeclared character

  private:
    Context* ctx;
    Word* word;
};

struct Equation {
    Word lhs;
    Word rhs;
    Context* ctx = nullptr; // the context the symbols of both words belong to
};

// What each variable stands for, ordered by symbol pointer.
using Substitution = std::map<IEntry*, Word>;

namespace Constraints {
class Constraint;
}

namespace Automata {
struct Dfa;
class Alphabet;
} // namespace Automata

// subject ∈ L(automaton): the complete automaton reads each letter of the subject's word as the
// minterm of the alphabet that holds the letter's code point, and accepts.
struct Membership {
    Word subject;
    std::shared_ptr<const Automata::Dfa> automaton;
    std::shared_ptr<const Automata::Alphabet> alphabet;
};

// The parsed problem. A copy's equations name the copy's own context, so that no equation
// outlives the problem its context pointer leads to.
struct Options {
    Options() = default;
    Options(const Options& other);
    Options(Options&& other) noexcept;
    Options& operator=(const Options& other);
    Options& operator=(Options&& other) noexcept;
    ~Options() = default;

    Context context;
    std::vector<Equation> equations;
    std::vector<std::shared_ptr<Constraints::Constraint>> constraints;
    // Only for the methods that take them (Solvers::Solver::takesMemberships); the problem's
    // letters then hold a character of every minterm of every membership's alphabet.
    std::vector<Membership> memberships;

  private:
    void adoptEquations(const Context* previous); // equations naming previous now name context
};

} // namespace Words

#endif
