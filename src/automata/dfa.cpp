// Automata over minterms. Soundness of the answers the solvers build on:
// - buildDfa: state r on minterm m goes to ∂r for m's representative; every class of the pool is
//   a union of minterms (the alphabet is made from them), so that derivative is the same for
//   every character of m, and the automaton accepts exactly L(r).
// - emptiness and products explore every reachable state; a budget stop throws, never answers.
// - lengths: let S_k be the set of states reachable by words of length k. S_(k+1) depends on S_k
//   alone, so once S_i = S_j (i < j) the sequence repeats with period j - i, and k is a length of
//   the language exactly when S_k holds an accepting state.
// - wordOfLength: B_k, the states from which some word of length k is accepted, repeats likewise;
//   a word is read off letter by letter, each step staying inside the B of the remaining length.

#include "automata/dfa.h"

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

std::vector<bool> Dfa::alive() const {
    std::vector<std::vector<State>> back(states());
    for (State s = 0; s < states(); ++s) {
        for (State t : next[s])
            back[t].push_back(s);
    }
    std::vector<bool> live = accepting;
    std::vector<State> work;
    for (State s = 0; s < states(); ++s) {
        if (live[s])
            work.push_back(s);
    }
    while (!work.empty()) {
        State t = work.back();
        work.pop_back();
        for (State s : back[t]) {
            if (!live[s]) {
                live[s] = true;
                work.push_back(s);
            }
        }
    }
    return live;
}

Dfa buildDfa(RegexPool& pool, const Alphabet& alphabet, RegexId r, std::size_t maxStates) {
    Dfa a;
    a.letters = alphabet.size();
    std::unordered_map<RegexId, State> index;
    std::vector<RegexId> terms;
    auto stateOf = [&](RegexId t) {
        auto found = index.emplace(t, static_cast<State>(terms.size()));
        if (found.second) {
            if (terms.size() >= maxStates)
                throw BudgetExceeded();
            terms.push_back(t);
            a.next.emplace_back();
            a.accepting.push_back(pool.nullable(t));
        }
        return found.first->second;
    };
    a.start = stateOf(r);
    for (State s = 0; s < terms.size(); ++s) {
        std::vector<State> row(a.letters);
        for (std::size_t m = 0; m < a.letters; ++m)
            row[m] = stateOf(pool.derivative(terms[s], alphabet.representative(m)));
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

namespace {

// The sequence X_0 = first, X_(k+1) = step(X_k) of state sets, up to its first repetition:
// sets[0..j-1] with sets[j] == sets[i]; returns i.
template <typename Step>
std::size_t periodicSequence(std::vector<bool> first, Step step, std::size_t maxSteps,
                             std::vector<std::vector<bool>>& sets) {
    std::map<std::vector<bool>, std::size_t> seen;
    std::vector<bool> current = std::move(first);
    for (;;) {
        auto found = seen.emplace(current, sets.size());
        if (!found.second)
            return found.first->second;
        if (sets.size() >= maxSteps)
            throw BudgetExceeded();
        sets.push_back(current);
        current = step(sets.back());
    }
}

} // namespace

LengthSet lengths(const Dfa& a, std::size_t maxSteps) {
    std::vector<bool> live = a.alive();
    if (!live[a.start])
        return LengthSet();
    auto step = [&](const std::vector<bool>& from) {
        std::vector<bool> to(a.states(), false);
        for (State s = 0; s < a.states(); ++s) {
            if (!from[s])
                continue;
            for (State t : a.next[s])
                to[t] = to[t] || live[t];
        }
        return to;
    };
    std::vector<bool> first(a.states(), false);
    first[a.start] = true;
    std::vector<std::vector<bool>> sets;
    std::size_t i = periodicSequence(first, step, maxSteps, sets);
    auto accepts = [&](const std::vector<bool>& set) {
        for (State s = 0; s < a.states(); ++s) {
            if (set[s] && a.accepting[s])
                return true;
        }
        return false;
    };
    std::vector<bool> below, cycle;
    for (std::size_t k = 0; k < sets.size(); ++k)
        (k < i ? below : cycle).push_back(accepts(sets[k]));
    return LengthSet(below, cycle.size(), cycle);
}

std::optional<std::u32string> wordOfLength(const Dfa& a, const Alphabet& alphabet,
                                           std::uint64_t length, std::size_t maxSteps) {
    std::optional<std::vector<std::size_t>> letters = lettersOfLength(a, length, maxSteps);
    if (!letters)
        return std::nullopt;
    std::u32string word;
    for (std::size_t m : *letters)
        word += alphabet.representative(m);
    return word;
}

std::optional<std::vector<std::size_t>> lettersOfLength(const Dfa& a, std::uint64_t length,
                                                        std::size_t maxSteps) {
    auto step = [&](const std::vector<bool>& to) {
        std::vector<bool> from(a.states(), false);
        for (State s = 0; s < a.states(); ++s) {
            for (State t : a.next[s]) {
                if (to[t]) {
                    from[s] = true;
                    break;
                }
            }
        }
        return from;
    };
    std::vector<std::vector<bool>> sets;
    std::size_t i = periodicSequence(a.accepting, step, maxSteps, sets);
    std::size_t period = sets.size() - i;
    auto acceptsIn = [&](std::uint64_t k) -> const std::vector<bool>& {
        return k < sets.size() ? sets[k] : sets[i + (k - i) % period];
    };
    State s = a.start;
    if (!acceptsIn(length)[s])
        return std::nullopt;
    std::vector<std::size_t> word;
    word.reserve(static_cast<std::size_t>(length));
    for (std::uint64_t remaining = length; remaining > 0; --remaining) {
        const std::vector<bool>& target = acceptsIn(remaining - 1);
        std::size_t m = 0;
        while (!target[a.next[s][m]])
            ++m;
        word.push_back(m);
        s = a.next[s][m];
    }
    return word;
}

} // namespace Automata
} // namespace Words
