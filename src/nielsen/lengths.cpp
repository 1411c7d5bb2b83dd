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

namespace {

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

std::vector<BlockPower> blockPowers(const System& system) {
    std::vector<BlockPower> found;
    for (const auto& e : system.equations)
        for (const auto& [a, b] : {std::pair(&e.lhs, &e.rhs), std::pair(&e.rhs, &e.lhs)}) {
            // P u = v P with u the letters after a's last variable, v as many letters.
            const auto last = std::find_if(a->rbegin(), a->rend(), isVariable);
            if (last == a->rend())
                continue;
            const Side p(a->begin(), last.base());
            const Side u(last.base(), a->end());
            const auto split = b->begin() + static_cast<std::ptrdiff_t>(u.size());
            if (u.empty() || b->size() != a->size() || !std::equal(p.begin(), p.end(), split))
                continue;
            const Side v(b->begin(), split);
            if (u == v) {
                if (p.size() > 1) // one variable: see powerRoots
                    found.push_back({p, primitiveRoot(u), {}});
                break;
            }
            // With u primitive, v is one rotation of it at most: u = s t, v = t s.
            if (primitiveRoot(u) != u || !lettersOnly(v))
                break;
            for (size_t d = 1; d < u.size(); ++d) {
                Side rotated(u.begin() + static_cast<std::ptrdiff_t>(d), u.end());
                rotated.insert(rotated.end(), u.begin(),
                               u.begin() + static_cast<std::ptrdiff_t>(d));
                if (rotated == v) {
                    found.push_back(
                        {p, u, Side(u.begin() + static_cast<std::ptrdiff_t>(d), u.end())});
                    break;
                }
            }
            break;
        }
    return found;
}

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

Balance::Balance(const System& system, uint32_t letters, size_t mostCounts)
    : variables(system.variables), kindOfLetter(letters, 0) {
    // The kinds: each letter the system uses, then one for all others if there are any.
    std::vector<bool> used(letters, false);
    for (const auto& e : system.equations)
        for (const Side* side : {&e.lhs, &e.rhs})
            for (Symbol s : *side)
                if (!isVariable(s))
                    used[static_cast<size_t>(s)] = true;
    uint32_t usedKinds = 0;
    for (uint32_t a = 0; a < letters; ++a)
        if (used[a])
            kindOfLetter[a] = usedKinds++;
    kindCount = usedKinds;
    if (usedKinds < letters) {
        for (uint32_t a = 0; a < letters; ++a)
            if (!used[a])
                kindOfLetter[a] = usedKinds;
        ++kindCount;
    }
    // Merging every letter into one kind only weakens the abstraction; many counts make every
    // question about the set slow. (Keeping the letters most out of balance apart, as far as the
    // counts allow, made each question far slower on systems of a dozen variables and more.)
    if (variables * kindCount > mostCounts) {
        std::fill(kindOfLetter.begin(), kindOfLetter.end(), 0);
        lettersMerged = usedKinds > 1;
        kindCount = 1;
    }
    build(system);
}

Balance::Balance(const System& system, std::vector<uint32_t> kinds, uint32_t count)
    : variables(system.variables), kindCount(count), kindOfLetter(std::move(kinds)) {
    build(system);
}

Balance Balance::ofLetter(const System& system, uint32_t letters, Symbol letter) {
    std::vector<uint32_t> kinds(letters, 1);
    kinds[static_cast<size_t>(letter)] = 0;
    return Balance(system, std::move(kinds), letters > 1 ? 2 : 1);
}

void Balance::build(const System& system) {
    const size_t n = variables;
    const size_t kinds = kindCount;
    const std::vector<Side> roots = powerRoots(system);
    const size_t counted = kinds > 1 ? n * (kinds - 1) : 0;
    rootLength.assign(n, 0);
    exponentDim.assign(n, 0);
    size_t powers = 0;
    for (size_t v = 0; v < n; ++v)
        if (!roots[v].empty() && lettersOnly(roots[v])) {
            rootLength[v] = static_cast<int64_t>(roots[v].size());
            exponentDim[v] = n + counted + powers++;
        }
    blocks = blockPowers(system);
    hiddenDims = counted + powers + blocks.size();

    auto length = [](size_t v) { return std::vector<Lia::AffineTerm>{{uint32_t(v), 1}}; };
    auto add = [&](std::vector<Lia::AffineTerm> terms, int64_t constant, bool equality) {
        sparseRows.push_back({std::move(terms), constant, equality});
    };
    for (size_t v = 0; v < n; ++v) {
        add(length(v), 0, false);
        if (kinds == 0) {
            add(length(v), 0, true); // no letters: only the empty word
            continue;
        }
        for (size_t k = 0; kinds > 1 && k < kinds; ++k)
            add(count(v, k), 0, false);
    }
    for (size_t v = 0; v < n; ++v) {
        const Side& root = roots[v];
        if (root.empty())
            continue;
        if (!lettersOnly(root)) {
            add(length(v), 0, true);
            continue;
        }
        add({{uint32_t(exponentDim[v]), 1}}, 0, false);
        for (size_t k = 0; k < kinds; ++k) {
            int64_t inRoot = 0;
            for (Symbol s : root)
                inRoot += kindOfLetter[static_cast<size_t>(s)] == k;
            std::vector<Lia::AffineTerm> terms = count(v, k);
            if (inRoot != 0)
                terms.push_back({uint32_t(exponentDim[v]), -inRoot});
            add(std::move(terms), 0, true);
        }
    }
    for (size_t j = 0; j < blocks.size(); ++j) {
        const uint32_t exponent = uint32_t(n + counted + powers + j);
        add({{exponent, 1}}, 0, false);
        for (size_t k = 0; k < kinds; ++k) {
            std::map<uint32_t, int64_t> sum;
            int64_t constant = 0;
            for (Symbol s : blocks[j].side) {
                if (!isVariable(s)) {
                    constant += kindOfLetter[static_cast<size_t>(s)] == k;
                    continue;
                }
                for (const auto& t : count(variableOf(s), k))
                    sum[t.index] += t.coefficient;
            }
            for (Symbol s : blocks[j].root)
                sum[exponent] -= kindOfLetter[static_cast<size_t>(s)] == k;
            for (Symbol s : blocks[j].offset)
                constant -= kindOfLetter[static_cast<size_t>(s)] == k;
            std::vector<Lia::AffineTerm> terms;
            for (const auto& [dim, c] : sum)
                if (c != 0)
                    terms.push_back({dim, c});
            add(std::move(terms), constant, true);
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
                add(length(variableOf(x)), 0, true);
    }
    // Each equation's balance of each kind, summed densely over the dimensions (in order, as
    // the rows list their terms).
    std::vector<int64_t> sum(n + hiddenDims, 0);
    for (const auto& e : system.equations)
        for (size_t k = 0; k < kinds; ++k) {
            int64_t constant = 0;
            for (int sign : {1, -1})
                for (Symbol s : sign > 0 ? e.lhs : e.rhs) {
                    if (!isVariable(s)) {
                        if (kindOfLetter[static_cast<size_t>(s)] == k)
                            constant += sign;
                        continue;
                    }
                    addCount(variableOf(s), k, sign, sum);
                }
            std::vector<Lia::AffineTerm> terms;
            for (size_t dim = 0; dim < sum.size(); ++dim)
                if (sum[dim] != 0) {
                    terms.push_back({uint32_t(dim), sum[dim]});
                    sum[dim] = 0;
                }
            add(std::move(terms), constant, true);
        }
}

void Balance::addCount(size_t v, size_t k, int64_t factor, std::vector<int64_t>& sum) const {
    const size_t first = variables + v * (kindCount - 1);
    if (k + 1 < kindCount) {
        sum[first + k] += factor;
        return;
    }
    sum[v] += factor;
    for (size_t other = 0; other + 1 < kindCount; ++other)
        sum[first + other] -= factor;
}

std::vector<Lia::AffineTerm> Balance::count(size_t v, size_t k) const {
    const size_t kinds = kindCount;
    const size_t first = variables + v * (kinds - 1);
    if (k + 1 < kinds)
        return {{uint32_t(first + k), 1}};
    // The last kind: the length less the other kinds.
    std::vector<Lia::AffineTerm> terms{{uint32_t(v), 1}};
    for (size_t other = 0; other + 1 < kinds; ++other)
        terms.push_back({uint32_t(first + other), -1});
    return terms;
}

bool Balance::holds(const std::vector<int64_t>& lengths, const std::vector<int64_t>& counts) const {
    const size_t n = variables;
    const size_t kinds = kindCount;
    if (lengths.size() != n || counts.size() != n * kinds)
        return false;
    std::vector<int64_t> point(n + hiddenDims, 0);
    std::copy(lengths.begin(), lengths.end(), point.begin());
    for (size_t v = 0; v < n; ++v) {
        int64_t total = 0;
        for (size_t k = 0; k < kinds; ++k)
            if (__builtin_add_overflow(total, counts[v * kinds + k], &total))
                return false;
        if (kinds > 0 && total != lengths[v])
            return false;
        for (size_t k = 0; k + 1 < kinds; ++k)
            point[n + v * (kinds - 1) + k] = counts[v * kinds + k];
        if (rootLength[v] != 0) {
            if (lengths[v] % rootLength[v] != 0)
                return false;
            point[exponentDim[v]] = lengths[v] / rootLength[v];
        }
    }
    for (size_t j = 0; j < blocks.size(); ++j) {
        int64_t total = 0;
        for (Symbol s : blocks[j].side)
            if (__builtin_add_overflow(total, isVariable(s) ? lengths[variableOf(s)] : 1, &total))
                return false;
        total -= static_cast<int64_t>(blocks[j].offset.size());
        const auto rootSize = static_cast<int64_t>(blocks[j].root.size());
        if (total < 0 || total % rootSize != 0)
            return false;
        point[hiddenDims + n - blocks.size() + j] = total / rootSize;
    }
    for (const SparseRow& row : sparseRows) {
        int64_t sum = row.constant;
        for (const auto& t : row.terms) {
            int64_t product;
            if (__builtin_mul_overflow(t.coefficient, point[t.index], &product) ||
                __builtin_add_overflow(sum, product, &sum))
                return false;
        }
        if (row.equality ? sum != 0 : sum < 0)
            return false;
    }
    return true;
}

std::vector<int64_t> Balance::countsOf(const std::vector<int64_t>& point) const {
    const size_t n = variables;
    const size_t kinds = kindCount;
    std::vector<int64_t> counts(n * kinds, 0);
    for (size_t v = 0; v < n && kinds > 0; ++v) {
        int64_t rest = point[v];
        for (size_t k = 0; k + 1 < kinds; ++k) {
            counts[v * kinds + k] = point[n + v * (kinds - 1) + k];
            rest -= counts[v * kinds + k];
        }
        counts[v * kinds + kinds - 1] = rest;
    }
    return counts;
}

std::vector<Lia::Row> Balance::rows(size_t dims, size_t first, bool nonNegativeRows) const {
    std::vector<Lia::Row> out;
    out.reserve(sparseRows.size());
    for (const SparseRow& sparse : sparseRows) {
        if (!nonNegativeRows && !sparse.equality && sparse.constant == 0 &&
            sparse.terms.size() == 1 && sparse.terms[0].coefficient == 1)
            continue;
        Lia::Row row;
        row.coefficients.assign(dims, 0);
        for (const auto& t : sparse.terms)
            row.coefficients[t.index < variables ? t.index : first + (t.index - variables)] =
                t.coefficient;
        row.constant = sparse.constant;
        row.equality = sparse.equality;
        out.push_back(std::move(row));
    }
    return out;
}

Lia::Set Balance::lengthSet(Lia::Library& library) const {
    const size_t all = variables + hiddenDims;
    return Lia::Set::fromRows(library, variables, rows(all, variables), hiddenDims);
}

} // namespace Nielsen
} // namespace Words
