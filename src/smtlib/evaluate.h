#ifndef WORDS_SMTLIB_EVALUATE_H
#define WORDS_SMTLIB_EVALUATE_H

// The values of terms under a model, computed exactly from the terms as the script wrote them.
// This is the check every model passes before the script hears "sat"; it shares nothing with
// the conversion into a query, so that a fault there cannot hide itself. A membership is decided
// by derivatives with respect to the word's own characters, from the regex terms as written.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "automata/regex.h"
#include "smtlib/query.h"
#include "smtlib/terms.h"

namespace Words {
namespace Smtlib {

struct Model {
    std::vector<std::u32string> strings; // by string constant index
    std::vector<std::int64_t> integers;  // by integer constant index
    std::vector<bool> booleans;          // by Boolean constant index
    std::vector<SharedText> shared;      // instead of strings when the words share parts

    std::size_t numberOfStrings() const { return shared.empty() ? strings.size() : shared.size(); }
    std::uint64_t length(std::size_t i) const {
        return shared.empty() ? strings.at(i).size() : shared.at(i).length();
    }
    std::u32string word(std::size_t i) const; // written out
};

// The value of str.rev, str.to_lower or str.to_upper (op) of w, as cvc5 defines them: the case
// maps change the ASCII letters alone.
std::u32string mapLetters(Op op, std::u32string w);
// The letter of c under the case map op (ToLower or ToUpper).
char32_t mapLetter(Op op, char32_t c);

// The values of terms found so far, by term: a term's value is read far more often than it is
// set, and the terms are numbered densely.
template <class T> class ValuesByTerm {
  public:
    using Stored = std::conditional_t<std::is_same_v<T, bool>, char, T>;
    bool count(TermId t) const { return t < known.size() && known[t]; }
    const Stored& at(TermId t) const {
        if (!count(t))
            throw std::out_of_range("a term without a value yet");
        return values[t];
    }
    // Room for the values of terms below size. Storing a value beyond it moves the others.
    void cover(std::size_t size) {
        if (known.size() < size) {
            known.resize(size, false);
            values.resize(size);
        }
    }
    Stored& operator[](TermId t) {
        cover(std::size_t(t) + 1);
        known[t] = true;
        return values[t];
    }

  private:
    std::vector<bool> known;
    std::vector<Stored> values;
};

class Evaluator {
  public:
    // Raise TooLarge when the characters compared or built pass this many in all, or a number
    // passes largestBits: the model is then too large to check, which is no proof of a fault.
    static constexpr std::size_t characterBudget = std::size_t(1) << 26;
    static constexpr unsigned largestBits = 4096;

    // The model must give a value to every constant the terms name.
    Evaluator(const TermStore& store, const Model& model) : store(store), model(model) {}

    bool truth(TermId t);            // of a Bool term
    BigInt integer(TermId t);        // of an Int term
    std::u32string string(TermId t); // of a String term

  private:
    void evaluate(TermId root); // every term below root, arguments first
    void evaluateOne(TermId t);
    void evaluateStringFunction(TermId t);
    bool equalStrings(TermId a, TermId b);
    void pay(std::uint64_t characters, Position where); // spend, without big numbers
    std::u32string characters(TermId t);                // of a String term already evaluated
    bool member(TermId word, TermId regex);
    bool firstMatch(Automata::RegexId r, const std::u32string& s, std::size_t from, bool longest,
                    std::size_t& start, std::size_t& end);
    bool sameLanguage(TermId a, TermId b);
    Automata::RegexId regexOf(TermId root);
    void spend(const BigInt& characters, Position where);

    const TermStore& store;
    const Model& model;
    ValuesByTerm<BigInt> numbers; // Int values, and lengths of String terms
    ValuesByTerm<bool> truths;
    std::unordered_map<TermId, std::u32string> built; // the values of String-valued functions
    std::size_t spent = 0;                            // characters compared or built
    std::vector<std::uint64_t> seen;                  // by term: the last evaluate that met it
    std::uint64_t seenEpoch = 0;
    Automata::RegexPool pool;
    std::unordered_map<TermId, Automata::RegexId> regexes;
};

} // namespace Smtlib
} // namespace Words

#endif
