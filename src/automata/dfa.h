#ifndef WORDS_AUTOMATA_DFA_H
#define WORDS_AUTOMATA_DFA_H

// Complete deterministic automata over the minterms of an Alphabet, and what the solvers ask of
// them: construction from a regex by derivatives, products, complement, emptiness, minimisation,
// the shortest word, a word of a given length, and the exact set of lengths of the language.
//
// Why our own: the automata libraries Debian ships either read 8-bit alphabets only (augeas'
// libfa), key symbols by strings (foma), carry weights and heavy templates (OpenFst), or only
// match (re2, hyperscan). The solvers need minterm alphabets over all of Unicode, lazy derivative
// construction, and every state in hand (for the splits of a concatenation over states, and for
// length sets); each of those is a few hundred lines here and an adapter as large there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automata/charclass.h"
#include "automata/lengths.h"
#include "automata/regex.h"
#include "words/exceptions.h"

namespace Words {
namespace Automata {

// A construction would pass its budget of states; the question it served stays open.
class BudgetExceeded : public WordException {
  public:
    BudgetExceeded() : WordException("Automaton state budget exceeded") {}
};

using State = std::uint32_t;

struct Dfa {
    std::size_t letters = 0; // minterms
    State start = 0;
    std::vector<std::vector<State>> next; // [state][minterm], complete
    std::vector<bool> accepting;

    std::size_t states() const { return next.size(); }
    State run(State from, const std::u32string& w, const Alphabet& alphabet) const;
    bool accepts(const std::u32string& w, const Alphabet& alphabet) const {
        return accepting[run(start, w, alphabet)];
    }
    // The states from which an accepting state is reachable.
    std::vector<bool> alive() const;
};

// The states of an automaton built from terms: one per term, numbered in order of discovery.
class TermStates {
  public:
    explicit TermStates(std::size_t maxStates) : maxStates(maxStates) {}
    // The state of t, and whether it is new; BudgetExceeded past maxStates states.
    std::pair<State, bool> of(RegexId t);
    RegexId term(State s) const { return terms[s]; }
    std::size_t size() const { return terms.size(); }

  private:
    std::size_t maxStates;
    std::unordered_map<RegexId, State> index;
    std::vector<RegexId> terms;
};

// The automaton of r, one state per derivative reached (the states are the terms of the pool).
// BudgetExceeded past maxStates states.
Dfa buildDfa(RegexPool& pool, const Alphabet& alphabet, RegexId r, std::size_t maxStates);

// One factor of a product: the words leading dfa from start into one of the accepting states.
struct Constraint {
    const Dfa* dfa;
    State start;
    std::vector<bool> accepting;
};

// The automaton of the intersection of the factors' languages (all over one alphabet), over the
// reachable tuples; tuples from which some factor can no longer accept merge into one dead state.
// No factor: every word. BudgetExceeded past maxStates states.
Dfa product(const std::vector<Constraint>& factors, std::size_t letters, std::size_t maxStates);

Dfa complement(const Dfa& a);
Dfa minimize(const Dfa& a); // Moore's partition refinement over the reachable states
bool isEmpty(const Dfa& a);
// The letters (minterm indices) of a shortest accepted word; nothing for an empty language.
std::optional<std::vector<std::size_t>> shortestWord(const Dfa& a);
// An accepted word of exactly `length` letters, written with the minterms' representatives;
// nothing when there is none. Linear in length after a precomputation bounded by maxSteps
// (BudgetExceeded beyond).
std::optional<std::u32string> wordOfLength(const Dfa& a, const Alphabet& alphabet,
                                           std::uint64_t length, std::size_t maxSteps);
// The same word as its letters (minterm indices).
std::optional<std::vector<std::size_t>> lettersOfLength(const Dfa& a, std::uint64_t length,
                                                        std::size_t maxSteps);
// The exact set {|w| : w accepted}; BudgetExceeded when the reachable sets of states need more
// than maxSteps steps to repeat.
LengthSet lengths(const Dfa& a, std::size_t maxSteps);

} // namespace Automata
} // namespace Words

#endif
