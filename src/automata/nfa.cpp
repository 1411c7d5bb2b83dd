// Nondeterministic automata by partial derivatives. Why the answers are exact:
// - buildNfa: a state is a term t, and its successors on minterm m are a set P(t, c) of terms (c
//   the representative of m) whose languages unite to c⁻¹L(t):
//     P(∅) = P(ε) = {};  P(C) = {ε} if c ∈ C, else {};  P(r·s) = P(r)·s ∪ (ν(r) ? P(s) : {});
//     P(∪ rᵢ) = ∪ P(rᵢ);  P(r₁ ∩ ... ∩ rₖ) = {p₁ ∩ ... ∩ pₖ : pᵢ ∈ P(rᵢ)}, since
//     c⁻¹(L₁ ∩ L₂) = (∪ L(pᵢ)) ∩ (∪ L(qⱼ)) = ∪ L(pᵢ ∩ qⱼ);  P(r*) = P(r)·r*;
//     P(r{i,j}) = P(r)·r{max(i-1,0), j-1} (the loop rule of regex.cpp, read per summand);
//     P(¬r) = {c⁻¹(¬r)}, the Brzozowski derivative as one term.
//   By induction on the word, the automaton accepts w from t exactly when w ∈ L(t); the classes
//   are unions of minterms, so one representative stands for its minterm. The terms reached are
//   finitely many (Antimirov 1996; the complement parts are Brzozowski's finitely many
//   derivatives), and a budget stop throws, never answers.
// - lengths: let S_k be the set of states reachable by words of length k. S_(k+1) depends on S_k
//   alone, so once S_i = S_j (i < j) the sequence repeats with period j - i, and k is a length of
//   the language exactly when S_k holds an accepting state. No determinism is needed.
// - wordOfLength: B_k, the states from which some word of length k is accepted, repeats likewise;
//   a word is read off letter by letter, each step staying inside the B of the remaining length.

#include "automata/nfa.h"

#include <algorithm>
#include <map>

namespace Words {
namespace Automata {

namespace {

using Kind = RegexPool::Kind;

// The partial derivatives of r by c, without ∅, ascending and duplicate-free.
std::vector<RegexId> partials(RegexPool& pool, RegexId r, char32_t c) {
    const RegexPool::Node n = pool[r]; // a copy: making terms may move the nodes
    std::vector<RegexId> out;
    auto append = [&](const std::vector<RegexId>& heads, RegexId tail) {
        for (RegexId h : heads)
            out.push_back(pool.concat(h, tail));
    };
    switch (n.kind) {
    case Kind::Empty:
    case Kind::Epsilon:
        break;
    case Kind::Class:
        if (pool.derivative(r, c) != pool.empty())
            out.push_back(pool.epsilon());
        break;
    case Kind::Concat: {
        append(partials(pool, n.first, c), n.second);
        if (pool.nullable(n.first)) {
            std::vector<RegexId> rest = partials(pool, n.second, c);
            out.insert(out.end(), rest.begin(), rest.end());
        }
        break;
    }
    case Kind::Union:
        for (RegexId i : n.items) {
            std::vector<RegexId> part = partials(pool, i, c);
            out.insert(out.end(), part.begin(), part.end());
        }
        break;
    case Kind::Inter: {
        std::vector<std::vector<RegexId>> factors;
        for (RegexId i : n.items)
            factors.push_back(partials(pool, i, c));
        std::vector<std::vector<RegexId>> tuples{{}};
        for (const std::vector<RegexId>& f : factors) {
            std::vector<std::vector<RegexId>> longer;
            for (const std::vector<RegexId>& t : tuples) {
                for (RegexId p : f) {
                    longer.push_back(t);
                    longer.back().push_back(p);
                }
            }
            tuples = std::move(longer);
        }
        for (std::vector<RegexId>& t : tuples)
            out.push_back(pool.intersect(std::move(t)));
        break;
    }
    case Kind::Star:
        append(partials(pool, n.first, c), r);
        break;
    case Kind::Loop:
        append(partials(pool, n.first, c),
               pool.loop(n.first, n.low == 0 ? 0 : n.low - 1, n.high - 1));
        break;
    case Kind::Comp:
        out.push_back(pool.derivative(r, c));
        break;
    }
    out.erase(std::remove(out.begin(), out.end(), pool.empty()), out.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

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

std::vector<bool> Nfa::alive() const {
    std::vector<std::vector<State>> back(states());
    for (State s = 0; s < states(); ++s) {
        for (const auto& [m, t] : edges[s])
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

bool Nfa::accepts(const std::u32string& w, const Alphabet& alphabet) const {
    std::vector<bool> current(states(), false);
    current[start] = true;
    for (char32_t c : w) {
        const std::uint32_t m = static_cast<std::uint32_t>(alphabet.mintermOf(c));
        std::vector<bool> next(states(), false);
        for (State s = 0; s < states(); ++s) {
            if (!current[s])
                continue;
            for (const auto& [letter, t] : edges[s]) {
                if (letter == m)
                    next[t] = true;
            }
        }
        current = std::move(next);
    }
    for (State s = 0; s < states(); ++s) {
        if (current[s] && accepting[s])
            return true;
    }
    return false;
}

Nfa buildNfa(RegexPool& pool, const Alphabet& alphabet, RegexId r, std::size_t maxStates) {
    Nfa a;
    a.letters = alphabet.size();
    TermStates states(maxStates);
    auto stateOf = [&](RegexId t) {
        auto [s, fresh] = states.of(t);
        if (fresh) {
            a.edges.emplace_back();
            a.accepting.push_back(pool.nullable(t));
        }
        return s;
    };
    a.start = stateOf(r);
    for (State s = 0; s < states.size(); ++s) {
        std::vector<std::pair<std::uint32_t, State>> row;
        for (std::size_t m = 0; m < a.letters; ++m) {
            for (RegexId p : partials(pool, states.term(s), alphabet.representative(m)))
                row.emplace_back(static_cast<std::uint32_t>(m), stateOf(p));
        }
        a.edges[s] = std::move(row);
    }
    return a;
}

Nfa asNfa(const Dfa& a) {
    Nfa n;
    n.letters = a.letters;
    n.start = a.start;
    n.accepting = a.accepting;
    n.edges.resize(a.states());
    for (State s = 0; s < a.states(); ++s) {
        n.edges[s].reserve(a.letters);
        for (std::size_t m = 0; m < a.letters; ++m)
            n.edges[s].emplace_back(static_cast<std::uint32_t>(m), a.next[s][m]);
    }
    return n;
}

bool isEmpty(const Nfa& a) {
    return !a.alive()[a.start];
}

LengthSet lengths(const Nfa& a, std::size_t maxSteps) {
    std::vector<bool> live = a.alive();
    if (!live[a.start])
        return LengthSet();
    auto step = [&](const std::vector<bool>& from) {
        std::vector<bool> to(a.states(), false);
        for (State s = 0; s < a.states(); ++s) {
            if (!from[s])
                continue;
            for (const auto& [m, t] : a.edges[s])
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

std::optional<std::u32string> wordOfLength(const Nfa& a, const Alphabet& alphabet,
                                           std::uint64_t length, std::size_t maxSteps) {
    std::optional<std::vector<std::size_t>> letters = lettersOfLength(a, length, maxSteps);
    if (!letters)
        return std::nullopt;
    std::u32string word;
    for (std::size_t m : *letters)
        word += alphabet.representative(m);
    return word;
}

std::optional<std::vector<std::size_t>> lettersOfLength(const Nfa& a, std::uint64_t length,
                                                        std::size_t maxSteps) {
    // B_k: the states from which some word of length k is accepted.
    auto step = [&](const std::vector<bool>& to) {
        std::vector<bool> from(a.states(), false);
        for (State s = 0; s < a.states(); ++s) {
            for (const auto& [m, t] : a.edges[s]) {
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
        auto edge = std::find_if(a.edges[s].begin(), a.edges[s].end(),
                                 [&](const auto& e) { return target[e.second]; });
        word.push_back(edge->first);
        s = edge->second;
    }
    return word;
}

} // namespace Automata
} // namespace Words
