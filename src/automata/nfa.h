#ifndef WORDS_AUTOMATA_NFA_H
#define WORDS_AUTOMATA_NFA_H

// Nondeterministic automata over the minterms of an Alphabet, built from a regex by partial
// derivatives (Antimirov 1996). They answer what the deterministic ones answer (emptiness, the
// exact length set, a word of a given length) for languages whose deterministic automaton is too
// large: `Σ*·a·Σ^1000` needs 2^1000 deterministic states and about a thousand here, and the
// intersection of two such regexes needs the product of their sizes, not an exponential.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automata/dfa.h"

namespace Words {
namespace Automata {

struct Nfa {
    std::size_t letters = 0; // minterms
    State start = 0;
    std::vector<std::vector<std::pair<std::uint32_t, State>>> edges; // [state]: (minterm, target)
    std::vector<bool> accepting;

    std::size_t states() const { return edges.size(); }
    // The states from which an accepting state is reachable.
    std::vector<bool> alive() const;
    bool accepts(const std::u32string& w, const Alphabet& alphabet) const;
};

// The automaton of r, one state per partial derivative reached (terms of the pool).
// BudgetExceeded past maxStates states.
Nfa buildNfa(RegexPool& pool, const Alphabet& alphabet, RegexId r, std::size_t maxStates);

// The same automaton seen as nondeterministic, for the questions both kinds share.
Nfa asNfa(const Dfa& a);

bool isEmpty(const Nfa& a);
// As for Dfa (dfa.h): exact, BudgetExceeded when the reachable state sets take more than
// maxSteps steps to repeat.
LengthSet lengths(const Nfa& a, std::size_t maxSteps);
std::optional<std::u32string> wordOfLength(const Nfa& a, const Alphabet& alphabet,
                                           std::uint64_t length, std::size_t maxSteps);
std::optional<std::vector<std::size_t>> lettersOfLength(const Nfa& a, std::uint64_t length,
                                                        std::size_t maxSteps); // minterms

} // namespace Automata
} // namespace Words

#endif
