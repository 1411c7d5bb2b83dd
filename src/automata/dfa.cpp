// Automata over minterms. Soundness of the answers the solvers build on:
// - buildDfa: state r on minterm m goes to ∂r for m's representative; every class of the pool is
//   a union of minterms (the alphabet is made from them), so that derivative is the same for
//   every character of m, and the automaton accepts exactly L(r).
// - emptiness and products explore every reachable state; a budget stop throws, never answers.
// - lengths and wordOfLength: see nfa.cpp, which serves both kinds of automata.

#include "automata/dfa.h"
#include "automata/nfa.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace Words {
namespace Automata {

State Dfa::run(State from, const std::u32string& w, const Alphabet& alphabet) const {
    for (char32_t c : w)
        from = next[from][alphabet.mintermOf(c)];
    return from;
}

std::vector<bool> Dfa::alive() const { return asNfa(*this).alive(); }

std::pair<State, bool> TermStates::of(RegexId t) {
    auto found = index.emplace(t, static_cast<State>(terms.size()));
    if (found.second) {
        if (terms.size() >= maxStates)
            throw BudgetExceeded();
        terms.push_back(t);
    }
    return {found.first->second, found.second};
}

Dfa buildDfa(RegexPool& pool, const Alphabet& alphabet, RegexId r, std::size_t maxStates) {
    Dfa a;
    a.letters = alphabet.size();
    TermStates states(maxStates);
    auto stateOf = [&](RegexId t) {
        auto [s, fresh] = states.of(t);
        if (fresh) {
            a.next.emplace_back();
            a.accepting.push_back(pool.nullable(t));
        }
        return s;
    };
    a.start = stateOf(r);
    for (State s = 0; s < states.size(); ++s) {
        std::vector<State> row(a.letters);
        for (std::size_t m = 0; m < a.letters; ++m)
            row[m] = stateOf(pool.derivative(states.term(s), alphabet.representative(m)));
        a.next[s] = std::move(row);
    }
    return a;
}

Dfa product(const std::vector<Constraint>& factors, std::size_t letters, std::size_t maxStates) {
    Dfa a;
    a.letters = letters;
    std::vector<std::vector<bool>> live;
    for (const Constraint& f : factors) {
        Dfa copy = *f.dfa;
        copy.accepting = f.accepting;
        live.push_back(copy.alive());
    }
    // State 0 is dead: some factor cannot accept any more.
    a.next.push_back(std::vector<State>(letters, 0));
    a.accepting.push_back(false);
    std::map<std::vector<State>, State> index;
    std::vector<std::vector<State>> tuples{{}};
    auto stateOf = [&](const std::vector<State>& tuple) -> State {
        for (std::size_t k = 0; k < factors.size(); ++k) {
            if (!live[k][tuple[k]])
                return 0;
        }
        auto found = index.emplace(tuple, static_cast<State>(tuples.size()));
        if (found.second) {
            if (tuples.size() > maxStates)
                throw BudgetExceeded();
            tuples.push_back(tuple);
            bool accepts = true;
            for (std::size_t k = 0; k < factors.size(); ++k)
                accepts = accepts && factors[k].accepting[tuple[k]];
            a.next.emplace_back();
            a.accepting.push_back(accepts);
        }
        return found.first->second;
    };
    std::vector<State> first;
    for (const Constraint& f : factors)
        first.push_back(f.start);
    a.start = stateOf(first);
    for (State s = 1; s < tuples.size(); ++s) {
        std::vector<State> row(letters);
        std::vector<State> successor(factors.size());
        for (std::size_t m = 0; m < letters; ++m) {
            for (std::size_t k = 0; k < factors.size(); ++k)
                successor[k] = factors[k].dfa->next[tuples[s][k]][m];
            row[m] = stateOf(successor);
        }
        a.next[s] = std::move(row);
    }
    return a;
}

Dfa complement(const Dfa& a) {
    Dfa c = a;
    c.accepting.flip();
    return c;
}

bool isEmpty(const Dfa& a) {
    return !shortestWord(a).has_value();
}

std::optional<std::vector<std::size_t>> shortestWord(const Dfa& a) {
    std::vector<std::int64_t> from(a.states(), -1); // predecessor state
    std::vector<std::size_t> via(a.states(), 0);
    std::vector<bool> seen(a.states(), false);
    std::deque<State> queue{a.start};
    seen[a.start] = true;
    while (!queue.empty()) {
        State s = queue.front();
        queue.pop_front();
        if (a.accepting[s]) {
            std::vector<std::size_t> word;
            for (State t = s; from[t] >= 0; t = static_cast<State>(from[t]))
                word.push_back(via[t]);
            std::reverse(word.begin(), word.end());
            return word;
        }
        for (std::size_t m = 0; m < a.letters; ++m) {
            State t = a.next[s][m];
            if (!seen[t]) {
                seen[t] = true;
                from[t] = s;
                via[t] = m;
                queue.push_back(t);
            }
        }
    }
    return std::nullopt;
}

Dfa minimize(const Dfa& a) {
    // The reachable states, renumbered.
    std::vector<std::int64_t> number(a.states(), -1);
    std::vector<State> order{a.start};
    number[a.start] = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (State t : a.next[order[k]]) {
            if (number[t] < 0) {
                number[t] = static_cast<std::int64_t>(order.size());
                order.push_back(t);
            }
        }
    }
    std::size_t n = order.size();
    std::vector<std::size_t> block(n);
    for (std::size_t k = 0; k < n; ++k)
        block[k] = a.accepting[order[k]] ? 1 : 0;
    std::size_t blocks = 0;
    for (;;) {
        std::map<std::vector<std::size_t>, std::size_t> signatures;
        std::vector<std::size_t> refined(n);
        for (std::size_t k = 0; k < n; ++k) {
            std::vector<std::size_t> signature{block[k]};
            for (State t : a.next[order[k]])
                signature.push_back(block[static_cast<std::size_t>(number[t])]);
            refined[k] = signatures.emplace(signature, signatures.size()).first->second;
        }
        bool stable = signatures.size() == blocks;
        blocks = signatures.size();
        block = std::move(refined);
        if (stable)
            break;
    }
    Dfa m;
    m.letters = a.letters;
    m.start = static_cast<State>(block[0]);
    m.next.assign(blocks, std::vector<State>(a.letters, 0));
    m.accepting.assign(blocks, false);
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t l = 0; l < a.letters; ++l)
            m.next[block[k]][l] =
                static_cast<State>(block[static_cast<std::size_t>(number[a.next[order[k]][l]])]);
        m.accepting[block[k]] = a.accepting[order[k]];
    }
    return m;
}

namespace {} // namespace

// The questions of lengths need no determinism; nfa.cpp answers them for both kinds.
LengthSet lengths(const Dfa& a, std::size_t maxSteps) {
    return lengths(asNfa(a), maxSteps);
}

std::optional<std::u32string> wordOfLength(const Dfa& a, const Alphabet& alphabet,
                                           std::uint64_t length, std::size_t maxSteps) {
    return wordOfLength(asNfa(a), alphabet, length, maxSteps);
}

std::optional<std::vector<std::size_t>> lettersOfLength(const Dfa& a, std::uint64_t length,
                                                        std::size_t maxSteps) {
    return lettersOfLength(asNfa(a), length, maxSteps);
}

} // namespace Automata
} // namespace Words
