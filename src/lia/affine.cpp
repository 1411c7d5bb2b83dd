// Affine-map arithmetic with 128-bit intermediate sums and a check on every result. Expressions
// are sparse: composing the near-renamings of a long path costs their terms, not their squares.

#include "lia/affine.h"

#include <algorithm>
#include <limits>

namespace Words {
namespace Lia {

namespace {

__extension__ typedef __int128 Wide;

int64_t narrow(Wide value) {
    if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
        throw Error("an affine coefficient does not fit in 64 bits");
    return static_cast<int64_t>(value);
}

// Terms by index, summed, zeros dropped.
std::vector<AffineTerm> tidy(std::vector<std::pair<uint32_t, Wide>>& pending) {
    std::sort(pending.begin(), pending.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AffineTerm> terms;
    terms.reserve(pending.size());
    for (size_t i = 0; i < pending.size();) {
        Wide sum = 0;
        const uint32_t index = pending[i].first;
        for (; i < pending.size() && pending[i].first == index; ++i)
            sum += pending[i].second;
        if (sum != 0)
            terms.push_back({index, narrow(sum)});
    }
    return terms;
}

} // namespace

AffineExpr::AffineExpr(const std::vector<int64_t>& dense, int64_t constant) : constant(constant) {
    for (size_t i = 0; i < dense.size(); ++i)
        if (dense[i] != 0)
            terms.push_back({static_cast<uint32_t>(i), dense[i]});
}

int64_t AffineExpr::coefficient(size_t index) const {
    auto it = std::lower_bound(terms.begin(), terms.end(), index,
                               [](const AffineTerm& t, size_t i) { return t.index < i; });
    return it != terms.end() && it->index == index ? it->coefficient : 0;
}

void AffineExpr::add(size_t index, int64_t c) {
    if (c == 0)
        return;
    auto it = std::lower_bound(terms.begin(), terms.end(), index,
                               [](const AffineTerm& t, size_t i) { return t.index < i; });
    if (it == terms.end() || it->index != index) {
        terms.insert(it, {static_cast<uint32_t>(index), c});
        return;
    }
    it->coefficient = narrow(static_cast<Wide>(it->coefficient) + c);
    if (it->coefficient == 0)
        terms.erase(it);
}

AffineMap identityMap(size_t dims) {
    AffineMap map;
    map.sourceDims = dims;
    map.targets.resize(dims);
    for (size_t i = 0; i < dims; ++i)
        map.targets[i].terms.push_back({static_cast<uint32_t>(i), 1});
    return map;
}

AffineMap compose(const AffineMap& outer, const AffineMap& inner) {
    AffineMap result;
    result.sourceDims = inner.sourceDims;
    result.targets.resize(outer.targets.size());
    std::vector<std::pair<uint32_t, Wide>> pending;
    for (size_t j = 0; j < outer.targets.size(); ++j) {
        const AffineExpr& o = outer.targets[j];
        Wide constant = o.constant;
        pending.clear();
        for (const AffineTerm& t : o.terms) {
            if (t.index >= inner.targets.size())
                continue;
            const AffineExpr& in = inner.targets[t.index];
            constant += static_cast<Wide>(t.coefficient) * in.constant;
            for (const AffineTerm& u : in.terms)
                pending.emplace_back(u.index, static_cast<Wide>(t.coefficient) * u.coefficient);
        }
        result.targets[j].constant = narrow(constant);
        result.targets[j].terms = tidy(pending);
    }
    return result;
}

Row composeRow(const Row& row, const AffineMap& map) {
    Wide constant = row.constant;
    std::vector<Wide> sums(map.sourceDims, 0);
    for (size_t j = 0; j < row.coefficients.size() && j < map.targets.size(); ++j) {
        const int64_t c = row.coefficients[j];
        if (c == 0)
            continue;
        constant += static_cast<Wide>(c) * map.targets[j].constant;
        for (const AffineTerm& t : map.targets[j].terms)
            if (t.index < map.sourceDims)
                sums[t.index] += static_cast<Wide>(c) * t.coefficient;
    }
    Row result;
    result.constant = narrow(constant);
    result.equality = row.equality;
    result.coefficients.resize(map.sourceDims);
    for (size_t i = 0; i < map.sourceDims; ++i)
        result.coefficients[i] = narrow(sums[i]);
    return result;
}

std::vector<int64_t> applyMap(const AffineMap& map, const std::vector<int64_t>& point) {
    std::vector<int64_t> image(map.targets.size());
    for (size_t j = 0; j < map.targets.size(); ++j) {
        Wide sum = map.targets[j].constant;
        for (const AffineTerm& t : map.targets[j].terms)
            if (t.index < map.sourceDims && t.index < point.size())
                sum += static_cast<Wide>(t.coefficient) * point[t.index];
        image[j] = narrow(sum);
    }
    return image;
}

std::optional<std::vector<int64_t>> translationOf(const AffineMap& map) {
    if (map.targets.size() != map.sourceDims)
        return std::nullopt;
    std::vector<int64_t> delta(map.sourceDims);
    for (size_t j = 0; j < map.sourceDims; ++j) {
        const auto& terms = map.targets[j].terms;
        if (terms.size() != 1 || terms[0].index != j || terms[0].coefficient != 1)
            return std::nullopt;
        delta[j] = map.targets[j].constant;
    }
    return delta;
}

AffineMap fixLeading(const AffineMap& map, const std::vector<int64_t>& point) {
    AffineMap result;
    const size_t fixed = point.size();
    result.sourceDims = map.sourceDims - fixed;
    result.targets.resize(map.targets.size());
    for (size_t j = 0; j < map.targets.size(); ++j) {
        const AffineExpr& t = map.targets[j];
        Wide constant = t.constant;
        for (const AffineTerm& term : t.terms) {
            if (term.index < fixed)
                constant += static_cast<Wide>(term.coefficient) * point[term.index];
            else
                result.targets[j].terms.push_back(
                    {static_cast<uint32_t>(term.index - fixed), term.coefficient});
        }
        result.targets[j].constant = narrow(constant);
    }
    return result;
}

} // namespace Lia
} // namespace Words
