// Length rows and the letter-count abstraction of a system. Letters that no equation uses are
// merged into one kind: a balance of the merged counts splits into one for each such letter by
// giving all of it to one of them, so merging is exact.

#include "nielsen/lengths.h"

#include <algorithm>
#include <map>

namespace Words {
namespace Nielsen {

Lia::Row atLeast(size_t dims, uint32_t v, int64_t bound) {
    Lia::Row row;
    row.coefficients.assign(dims, 0);
    row.coefficients[v] = 1;
    row.constant = -bound;
    return row;
}

Lia::Row equalTo(size_t dims, uint32_t v, int64_t value) {
    Lia::Row row = atLeast(dims, v, value);
    row.equality = true;
    return row;
}

Lia::Row differenceAtLeast(size_t dims, uint32_t v, uint32_t w, int64_t bound) {
    Lia::Row row;
    row.coefficients.assign(dims, 0);
    row.coefficients[v] = 1;
    row.coefficients[w] = -1;
    row.constant = -bound;
    return row;
}

std::vector<Lia::Row> nonNegative(size_t dims, size_t first) {
    std::vector<Lia::Row> rows;
    for (size_t v = first; v < dims; ++v)
        rows.push_back(atLeast(dims, static_cast<uint32_t>(v), 0));
    return rows;
}

namespace {

Side primitiveRoot(const Side& w) {
    for (size_t p = 1; p < w.size(); ++p) {
        if (w.size() % p != 0)
            continue;
        bool periodic = true;
        for (size_t i = p; i < w.size() && periodic; ++i)
            periodic = w[i] == w[i - p];
        if (periodic)
            return Side(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(p));
    }
    return w;
}

bool lettersOnly(const Side& w) {
    return std::none_of(w.begin(), w.end(), isVariable);
}

// For an equation x Q = Q x (in either orientation): x, with Q in q. Else false.
bool commutes(const Equation& e, Symbol& x, Side& q) {
    for (int orientation = 0; orientation < 2; ++orientation) {
        const Side& a = orientation == 0 ? e.lhs : e.rhs;
        const Side& b = orientation == 0 ? e.rhs : e.lhs;
        if (a.size() < 2 || a.size() != b.size() || !isVariable(a.front()) || b.back() != a.front())
            continue;
        if (std::equal(a.begin() + 1, a.end(), b.begin())) {
            x = a.front();
            q.assign(a.begin() + 1, a.end());
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<Side> powerRoots(const System& system) {
    std::vector<Side> roots(system.variables);
    std::vector<bool> conflicting(system.variables, false);
    for (const auto& e : system.equations) {
        Symbol x;
        Side q;
        if (!commutes(e, x, q) || !lettersOnly(q))
            continue;
        Side root = primitiveRoot(q);
        Side& known = roots[variableOf(x)];
        if (known.empty())
            known = std::move(root);
        else if (known != root)
            conflicting[variableOf(x)] = true;
    }
    // Powers of two different primitive words: only the empty word. Marked by a root holding a
    // variable, which no word of letters does.
    for (uint32_t v = 0; v < system.variables; ++v)
        if (conflicting[v])
            roots[v] = {variableSymbol(v)};
    return roots;
}

Lia::Set letterBalance(Lia::Library& library, const System& system, uint32_t letters) {
    // The kinds: each letter the system uses, then one for all others if there are any.
    std::map<Symbol, size_t> kindOf;
    for (const auto& e : system.equations)
        for (const Side* side : {&e.lhs, &e.rhs})
            for (Symbol s : *side)
                if (!isVariable(s))
                    kindOf.emplace(s, 0);
    size_t kinds = 0;
    for (auto& entry : kindOf)
        entry.second = kinds++;
    if (kindOf.size() < letters)
        ++kinds;
    // Merging every letter into one kind only weakens the abstraction; many counts make every
    // question about the set slow, and quantifying them away slower still.
    constexpr size_t maxCounts = 64;
    if (system.variables * kinds > maxCounts) {
        for (auto& entry : kindOf)
            entry.second = 0;
        kinds = 1;
    }

    const size_t n = system.variables;
    const std::vector<Side> roots = powerRoots(system);
    // Lengths, the count of kind k in variable v, then the exponent of each power.
    std::vector<size_t> exponentOf(n, 0);
    size_t powers = 0;
    for (size_t v = 0; v < n; ++v)
        if (!roots[v].empty())
            exponentOf[v] = n + n * kinds + powers++;
    const size_t all = n + n * kinds + powers;
    auto count = [&](size_t v, size_t k) { return n + v * kinds + k; };
    auto exponent = [&](size_t v) { return exponentOf[v]; };
    std::vector<Lia::Row> rows = nonNegative(all);
    for (size_t v = 0; v < n; ++v) {
        const Side& root = roots[v];
        if (root.empty())
            continue;
        if (!lettersOnly(root)) {
            rows.push_back(equalTo(all, static_cast<uint32_t>(v), 0));
            continue;
        }
        for (size_t k = 0; k < kinds; ++k) {
            Lia::Row multiple;
            multiple.coefficients.assign(all, 0);
            multiple.equality = true;
            multiple.coefficients[count(v, k)] = 1;
            for (Symbol s : root)
                if (kindOf[s] == k)
                    multiple.coefficients[exponent(v)] -= 1;
            rows.push_back(std::move(multiple));
        }
    }
    for (const auto& e : system.equations) {
        Symbol x;
        Side q;
        if (!commutes(e, x, q) || roots[variableOf(x)].empty())
            continue;
        const Side& root = roots[variableOf(x)];
        for (Symbol s : q)
            if (!isVariable(s) && std::find(root.begin(), root.end(), s) == root.end())
                rows.push_back(equalTo(all, variableOf(x), 0));
    }
    for (size_t v = 0; v < n; ++v) {
        Lia::Row sum;
        sum.coefficients.assign(all, 0);
        sum.equality = true;
        sum.coefficients[v] = -1;
        for (size_t k = 0; k < kinds; ++k)
            sum.coefficients[count(v, k)] = 1;
        rows.push_back(std::move(sum));
    }
    for (const auto& e : system.equations)
        for (size_t k = 0; k < kinds; ++k) {
            Lia::Row balance;
            balance.coefficients.assign(all, 0);
            balance.equality = true;
            for (int sign : {1, -1})
                for (Symbol s : sign > 0 ? e.lhs : e.rhs) {
                    if (isVariable(s))
                        balance.coefficients[count(variableOf(s), k)] += sign;
                    else if (kindOf[s] == k)
                        balance.constant += sign;
                }
            rows.push_back(std::move(balance));
        }
    return Lia::Set::fromRows(library, n, rows, all - n);
}

} // namespace Nielsen
} // namespace Words
