// Points carried down the search. A point of the parent's conditions within a branch's side
// condition, with letter counts that balance the parent's equations, gives the child's point by
// undoing the substitution (x -> a x: one letter a less in x; x -> y x: y's counts less) and
// following the normalisation's renaming. Keeping a child needs no more than that: the child's
// conditions are the lengths that map into the parent's, so once the derived lengths map back
// exactly onto the parent's point they lie in them, and the counts are checked against the
// child's own letter-count abstraction. Only pruning needs the integer library.

#include "lia/affine.h"
#include "nielsen/node.h"

namespace Words {
namespace Nielsen {

std::optional<Point> childPoint(const Point& parent, const Rule& rule,
                                const std::vector<SlotFate>& slots, uint32_t freed,
                                uint32_t variables, const Lia::AffineMap& toParent,
                                const Balance& balance) {
    const size_t n = parent.lengths.size();
    const size_t kinds = parent.kinds;
    if (slots.size() != n || parent.counts.size() != n * kinds)
        return std::nullopt;
    std::vector<int64_t> lengths = parent.lengths;
    std::vector<int64_t> counts = parent.counts;
    const size_t x = rule.variable;
    if (rule.toEmpty) {
        if (lengths[x] != 0)
            return std::nullopt;
    } else if (isVariable(rule.with)) {
        const size_t y = variableOf(rule.with);
        lengths[x] -= lengths[y];
        for (size_t k = 0; k < kinds; ++k)
            counts[x * kinds + k] -= counts[y * kinds + k];
    } else {
        if (kinds == 0)
            return std::nullopt;
        lengths[x] -= 1;
        counts[x * kinds + parent.kindsOf[static_cast<size_t>(rule.with)]] -= 1;
    }
    if (lengths[x] < 0)
        return std::nullopt;
    for (size_t k = 0; k < kinds; ++k)
        if (counts[x * kinds + k] < 0)
            return std::nullopt;

    // The child's kinds merge the parent's, unless the child counts letters the parent merged.
    const size_t childKinds = balance.kinds();
    std::vector<int64_t> kindInChild(kinds, -1);
    const auto& childKindOf = balance.kindsOfLetters();
    if (childKindOf.size() != parent.kindsOf.size())
        return std::nullopt;
    for (size_t a = 0; a < childKindOf.size(); ++a) {
        int64_t& k = kindInChild[parent.kindsOf[a]];
        if (k == -1)
            k = childKindOf[a];
        else if (k != childKindOf[a])
            return std::nullopt;
    }

    Point child;
    child.lengths.assign(variables, 0);
    child.counts.assign(variables * childKinds, 0);
    std::vector<int64_t> source(variables + freed, 0);
    for (size_t s = 0; s < n; ++s) {
        const SlotFate& fate = slots[s];
        if (fate.fate == Fate::Free) {
            source[variables + fate.index] = lengths[s];
            continue;
        }
        if (fate.fate != Fate::Kept)
            continue;
        child.lengths[fate.index] = lengths[s];
        source[fate.index] = lengths[s];
        for (size_t k = 0; k < kinds; ++k) {
            const int64_t c = counts[s * kinds + k];
            if (c == 0)
                continue;
            if (kindInChild[k] < 0)
                return std::nullopt;
            child.counts[fate.index * childKinds + static_cast<size_t>(kindInChild[k])] += c;
        }
    }
    try {
        if (Lia::applyMap(toParent, source) != parent.lengths)
            return std::nullopt;
    } catch (const Lia::Error&) {
        return std::nullopt;
    }
    if (!balance.holds(child.lengths, child.counts))
        return std::nullopt;
    child.kindsOf = childKindOf;
    child.kinds = static_cast<uint32_t>(childKinds);
    return child;
}

bool meets(const std::vector<Lia::Row>& rows, const std::vector<int64_t>& point) {
    for (const Lia::Row& row : rows) {
        int64_t sum = row.constant;
        for (size_t i = 0; i < row.coefficients.size(); ++i) {
            if (row.coefficients[i] == 0)
                continue;
            int64_t product;
            if (i >= point.size() ||
                __builtin_mul_overflow(row.coefficients[i], point[i], &product) ||
                __builtin_add_overflow(sum, product, &sum))
                return false;
        }
        if (row.equality ? sum != 0 : sum < 0)
            return false;
    }
    return true;
}

} // namespace Nielsen
} // namespace Words
