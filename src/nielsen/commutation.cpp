// Replacing commutation equations by powers of a known primitive root (the argument is in
// commutation.h).

#include "nielsen/commutation.h"

#include <algorithm>
#include <optional>

#include "nielsen/lengths.h"

namespace Words {
namespace Nielsen {

namespace {

bool holdsVariable(const Side& side) {
    return std::any_of(side.begin(), side.end(), isVariable);
}

Side concatenated(const Side& a, const Side& b) {
    Side ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    return ab;
}

// The sides P, Q of an equation P Q = Q P with at least one holding a variable.
std::optional<std::pair<Side, Side>> commutingParts(const Equation& e) {
    const Side& l = e.lhs;
    const Side& r = e.rhs;
    if (l.size() != r.size())
        return std::nullopt;
    for (size_t i = 1; i < l.size(); ++i) {
        Side p(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(i));
        Side q(l.begin() + static_cast<std::ptrdiff_t>(i), l.end());
        if (r == concatenated(q, p) && (holdsVariable(p) || holdsVariable(q)))
            return std::make_pair(std::move(p), std::move(q));
    }
    return std::nullopt;
}

// The primitive root of w for an equation P w = w P (either way round) other than the one at
// skip, w non-empty letters.
std::optional<Side> knownRoot(const Problem& problem, size_t skip, const Side& p) {
    for (size_t k = 0; k < problem.equations.size(); ++k) {
        if (k == skip)
            continue;
        const Equation& e = problem.equations[k];
        for (const auto& [a, b] : {std::pair(&e.lhs, &e.rhs), std::pair(&e.rhs, &e.lhs)}) {
            if (a->size() <= p.size() || a->size() != b->size() ||
                !std::equal(p.begin(), p.end(), a->begin()))
                continue;
            const Side w(a->begin() + static_cast<std::ptrdiff_t>(p.size()), a->end());
            if (!holdsVariable(w) && *b == concatenated(w, p))
                return primitiveRoot(w);
        }
    }
    return std::nullopt;
}

// Whether the constraints leave the side no empty word.
bool forcedNonEmpty(const Problem& problem, const Side& side, Lia::Library& library) {
    if (!std::all_of(side.begin(), side.end(), isVariable))
        return true;
    const size_t n = problem.variables;
    std::vector<Lia::Row> rows = problem.constraints;
    for (auto& row : rows)
        row.coefficients.resize(n, 0);
    const auto nonNeg = nonNegative(n);
    rows.insert(rows.end(), nonNeg.begin(), nonNeg.end());
    Lia::Row empty;
    empty.coefficients.assign(n, 0);
    for (Symbol s : side)
        empty.coefficients[variableOf(s)] = 1;
    empty.equality = true;
    rows.push_back(std::move(empty));
    try {
        return Lia::Set::fromRows(library, n, rows).isEmpty();
    } catch (const Lia::QuotaExceeded&) {
        return false;
    } catch (const Lia::Error&) {
        return false;
    }
}

} // namespace

size_t rewriteCommutations(Problem& problem, Lia::Library& library) {
    // A rewritten equation can have commuting parts again, so the rewriting has a bound.
    const size_t most = 2 * problem.equations.size();
    size_t replaced = 0;
    bool changed = true;
    while (changed && replaced < most) {
        changed = false;
        for (size_t k = 0; k < problem.equations.size() && !changed; ++k) {
            const auto parts = commutingParts(problem.equations[k]);
            if (!parts)
                continue;
            for (const auto& [p, q] : {*parts, std::pair(parts->second, parts->first)}) {
                if (!holdsVariable(p))
                    continue;
                const auto root = knownRoot(problem, k, p);
                if (!root || !forcedNonEmpty(problem, p, library))
                    continue;
                Equation powers{concatenated(q, *root), concatenated(*root, q)};
                if (powers == problem.equations[k])
                    continue;
                problem.equations[k] = std::move(powers);
                ++replaced;
                changed = true;
                break;
            }
        }
    }
    return replaced;
}

} // namespace Nielsen
} // namespace Words
