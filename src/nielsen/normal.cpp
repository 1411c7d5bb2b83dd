// Trimming, forced empty variables, clashes and the canonical renaming; see normal.h for why
// each step keeps the solutions.

#include "nielsen/normal.h"

#include <algorithm>
#include <limits>

namespace Words {
namespace Nielsen {

namespace {

constexpr int32_t sideEnd = std::numeric_limits<int32_t>::min();
constexpr int32_t equationEnd = std::numeric_limits<int32_t>::min() + 1;
constexpr int32_t viewEnd = std::numeric_limits<int32_t>::min() + 2;

// Removes the common prefix and suffix of the two sides.
void trim(Equation& e) {
    size_t p = 0;
    while (p < e.lhs.size() && p < e.rhs.size() && e.lhs[p] == e.rhs[p])
        ++p;
    size_t s = 0;
    while (s + p < e.lhs.size() && s + p < e.rhs.size() &&
           e.lhs[e.lhs.size() - 1 - s] == e.rhs[e.rhs.size() - 1 - s])
        ++s;
    e.lhs.erase(e.lhs.end() - static_cast<std::ptrdiff_t>(s), e.lhs.end());
    e.rhs.erase(e.rhs.end() - static_cast<std::ptrdiff_t>(s), e.rhs.end());
    e.lhs.erase(e.lhs.begin(), e.lhs.begin() + static_cast<std::ptrdiff_t>(p));
    e.rhs.erase(e.rhs.begin(), e.rhs.begin() + static_cast<std::ptrdiff_t>(p));
}

bool clash(Symbol a, Symbol b) {
    return !isVariable(a) && !isVariable(b) && a != b;
}

// Variables stand for one placeholder, below every letter: an order that renaming keeps.
bool patternLess(const Side& a, const Side& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int64_t x = isVariable(a[i]) ? -1 : a[i];
        const int64_t y = isVariable(b[i]) ? -1 : b[i];
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool patternEqual(const Side& a, const Side& b) {
    return !patternLess(a, b) && !patternLess(b, a);
}

bool contains(const Side& side, Symbol s) {
    return std::find(side.begin(), side.end(), s) != side.end();
}

// Finds an equation x = t, x not in t, whose substitution does not lengthen the system; moves
// the definition to definitions[x], drops the equation and replaces x everywhere.
bool eliminateDefinition(std::vector<Equation>& equations, std::vector<Side>& definitions,
                         std::vector<bool>& defined) {
    for (size_t i = 0; i < equations.size(); ++i)
        for (int orientation = 0; orientation < 2; ++orientation) {
            const Side& one = orientation == 0 ? equations[i].lhs : equations[i].rhs;
            const Side& word = orientation == 0 ? equations[i].rhs : equations[i].lhs;
            if (one.size() != 1 || !isVariable(one[0]) || contains(word, one[0]))
                continue;
            const Symbol x = one[0];
            int64_t uses = 0;
            for (size_t j = 0; j < equations.size(); ++j)
                if (j != i)
                    for (const Side* side : {&equations[j].lhs, &equations[j].rhs})
                        uses += std::count(side->begin(), side->end(), x);
            const int64_t length = static_cast<int64_t>(word.size());
            if (uses * (length - 1) > length + 1)
                continue;
            const Side definition = word;
            equations.erase(equations.begin() + static_cast<std::ptrdiff_t>(i));
            for (auto& e : equations)
                for (Side* side : {&e.lhs, &e.rhs}) {
                    Side replaced;
                    replaced.reserve(side->size() + definition.size());
                    for (Symbol s : *side) {
                        if (s == x)
                            replaced.insert(replaced.end(), definition.begin(), definition.end());
                        else
                            replaced.push_back(s);
                    }
                    *side = std::move(replaced);
                }
            definitions[variableOf(x)] = definition;
            defined[variableOf(x)] = true;
            return true;
        }
    return false;
}

// The subject with the empty variables dropped and the defined ones written out (a definition
// names only variables defined after it, so this ends).
void expandSubject(const Side& in, const std::vector<bool>& zero, const std::vector<bool>& defined,
                   const std::vector<Side>& definitions, Side& out) {
    for (Symbol s : in) {
        if (!isVariable(s)) {
            out.push_back(s);
        } else if (defined[variableOf(s)]) {
            expandSubject(definitions[variableOf(s)], zero, defined, definitions, out);
        } else if (!zero[variableOf(s)]) {
            out.push_back(s);
        }
    }
}

// Reads the leading letters of the view; false when it leaves no solution, and then or when it
// holds always, the subject is left empty.
bool settle(View& view, const ViewAutomata& automata) {
    const Automata::Dfa& dfa = automata.automata[view.automaton];
    const std::vector<bool>& alive = automata.alive[view.automaton];
    size_t read = 0;
    while (read < view.subject.size() && !isVariable(view.subject[read])) {
        view.state = dfa.next[view.state][static_cast<size_t>(view.subject[read])];
        ++read;
    }
    view.subject.erase(view.subject.begin(), view.subject.begin() + static_cast<std::ptrdiff_t>(read));
    if (!alive[view.state]) {
        view.subject.clear();
        return false;
    }
    return !view.subject.empty() || dfa.accepting[view.state];
}

bool viewLess(const View& a, const View& b) {
    if (a.automaton != b.automaton)
        return a.automaton < b.automaton;
    if (a.state != b.state)
        return a.state < b.state;
    return patternLess(a.subject, b.subject);
}

} // namespace

ViewAutomata::ViewAutomata(const std::vector<Automata::Dfa>& automata) : automata(automata) {
    for (const Automata::Dfa& dfa : automata)
        alive.push_back(dfa.alive());
}

bool clashes(Equation e) {
    trim(e);
    if (e.lhs.empty() || e.rhs.empty()) {
        const Side& rest = e.lhs.empty() ? e.rhs : e.lhs;
        return !std::all_of(rest.begin(), rest.end(), isVariable);
    }
    return clash(e.lhs.front(), e.rhs.front()) || clash(e.lhs.back(), e.rhs.back());
}

size_t System::symbols() const {
    size_t n = 0;
    for (const auto& e : equations)
        n += e.lhs.size() + e.rhs.size();
    for (const auto& v : views)
        n += v.subject.size();
    return n;
}

Key keyOf(const System& system) {
    Key key;
    key.reserve(system.symbols() + 2 * system.equations.size());
    for (const auto& e : system.equations) {
        key.insert(key.end(), e.lhs.begin(), e.lhs.end());
        key.push_back(sideEnd);
        key.insert(key.end(), e.rhs.begin(), e.rhs.end());
        key.push_back(equationEnd);
    }
    for (const auto& v : system.views) {
        key.insert(key.end(), v.subject.begin(), v.subject.end());
        key.push_back(sideEnd);
        key.push_back(static_cast<int32_t>(v.automaton));
        key.push_back(static_cast<int32_t>(v.state));
        key.push_back(viewEnd);
    }
    return key;
}

size_t KeyHash::operator()(const Key& key) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t v : key) {
        h ^= static_cast<uint32_t>(v);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h ^ (h >> 29));
}

Normalised normalise(std::vector<Equation> equations, uint32_t slots, std::vector<bool> zero,
                     std::vector<View> views, const ViewAutomata* automata) {
    Normalised result;
    zero.resize(slots, false);
    std::vector<Side> definitions(slots);
    std::vector<bool> defined(slots, false);

    // Trimming, forced empty variables and definitions until nothing changes.
    bool changed = true;
    while (changed) {
        changed = false;
        std::vector<Equation> kept;
        kept.reserve(equations.size());
        for (auto& e : equations) {
            trim(e);
            if (e.lhs.empty() && e.rhs.empty())
                continue;
            if (e.lhs.empty() || e.rhs.empty()) {
                for (Symbol s : e.lhs.empty() ? e.rhs : e.lhs) {
                    if (!isVariable(s)) {
                        result.conflict = true;
                        return result;
                    }
                    zero[variableOf(s)] = true;
                }
                changed = true;
                continue;
            }
            if (clash(e.lhs.front(), e.rhs.front()) || clash(e.lhs.back(), e.rhs.back())) {
                result.conflict = true;
                return result;
            }
            kept.push_back(std::move(e));
        }
        equations = std::move(kept);
        if (changed) {
            auto isZero = [&](Symbol s) { return isVariable(s) && zero[variableOf(s)]; };
            for (auto& e : equations) {
                e.lhs.erase(std::remove_if(e.lhs.begin(), e.lhs.end(), isZero), e.lhs.end());
                e.rhs.erase(std::remove_if(e.rhs.begin(), e.rhs.end(), isZero), e.rhs.end());
            }
        } else {
            changed = eliminateDefinition(equations, definitions, defined);
        }
    }

    // The views over what is left, their leading letters read.
    std::vector<View> settled;
    for (View& view : views) {
        View v;
        v.automaton = view.automaton;
        v.state = view.state;
        expandSubject(view.subject, zero, defined, definitions, v.subject);
        if (!settle(v, *automata)) {
            result.conflict = true;
            return result;
        }
        if (!v.subject.empty())
            settled.push_back(std::move(v));
    }
    std::stable_sort(settled.begin(), settled.end(), viewLess);
    settled.erase(std::unique(settled.begin(), settled.end()), settled.end());

    // A renaming-independent orientation and order, then duplicates go.
    for (auto& e : equations)
        if (patternLess(e.rhs, e.lhs))
            std::swap(e.lhs, e.rhs);
    std::stable_sort(equations.begin(), equations.end(), [](const Equation& a, const Equation& b) {
        if (!patternEqual(a.lhs, b.lhs))
            return patternLess(a.lhs, b.lhs);
        return patternLess(a.rhs, b.rhs);
    });
    std::vector<Equation> unique;
    for (auto& e : equations) {
        bool seen = false;
        for (const auto& u : unique)
            seen = seen || u == e || (u.lhs == e.rhs && u.rhs == e.lhs);
        if (!seen)
            unique.push_back(std::move(e));
    }

    // Renaming by first occurrence.
    result.slots.assign(slots, SlotFate{});
    std::vector<bool> named(slots, false);
    uint32_t next = 0;
    std::vector<Side*> sides;
    for (auto& e : unique) {
        sides.push_back(&e.lhs);
        sides.push_back(&e.rhs);
    }
    for (auto& v : settled)
        sides.push_back(&v.subject);
    for (Side* side : sides)
            for (Symbol& s : *side) {
                if (!isVariable(s))
                    continue;
                const uint32_t v = variableOf(s);
                if (!named[v]) {
                    named[v] = true;
                    result.slots[v] = {Fate::Kept, next++};
                }
                s = variableSymbol(result.slots[v].index);
            }
    for (uint32_t v = 0; v < slots; ++v) {
        if (named[v])
            continue;
        if (zero[v])
            result.slots[v] = {Fate::Zero, 0};
        else if (defined[v])
            result.slots[v] = {Fate::Defined, 0};
        else
            result.slots[v] = {Fate::Free, result.freed++};
    }
    result.system.equations = std::move(unique);
    result.system.views = std::move(settled);
    result.system.variables = next;
    result.definitions = std::move(definitions);
    return result;
}

} // namespace Nielsen
} // namespace Words
