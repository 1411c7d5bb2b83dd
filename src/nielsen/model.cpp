// Solutions from lengths. A solved system's node has lengths (none of its own); going up the
// path, each parent's lengths follow from the child's by the branch's affine map, the lengths
// of vanished variables are the smallest ones the parent's conditions allow, and a widened node
// finds its smallest number of cycle turns. At the top stand lengths of a solution of the
// problem; fixed-length union-find then builds words with exactly those lengths. The same
// union-find tries the smallest lengths of the root's conditions before any search.

#include "lia/affine.h"
#include "nielsen/fixed_lengths.h"
#include "nielsen/lengths.h"
#include "nielsen/node.h"

namespace Words {
namespace Nielsen {

namespace {

// The point of the parent (or of the problem, above the root) for a point of the node.
std::optional<std::vector<int64_t>> upward(const Search::Node& n,
                                           const std::vector<int64_t>& point) {
    const Lia::AffineMap free = Lia::fixLeading(n.toParent, point);
    const auto w = n.parentContext.preimage(free).intersectRows(nonNegative(n.freed)).lexmin();
    if (!w)
        return std::nullopt;
    return Lia::applyMap(free, *w);
}

} // namespace

bool Search::buildSolution(size_t id, std::vector<int64_t> point) {
    try {
        for (int64_t cur = static_cast<int64_t>(id);;) {
            const Node& n = *nodes[cur];
            if (n.acceleratedFrom != noNode) {
                const Node& a = *nodes[n.acceleratedFrom];
                const std::vector<int64_t> once = Lia::applyMap(n.cycle, point);
                Lia::AffineMap turns; // k -> point + k (once - point)
                turns.sourceDims = 1;
                turns.targets.resize(point.size());
                for (size_t j = 0; j < point.size(); ++j)
                    turns.targets[j] = {{once[j] - point[j]}, point[j]};
                const auto k = a.context.preimage(turns).intersectRows({atLeast(1, 0, 1)}).lexmin();
                if (!k)
                    return false;
                point = Lia::applyMap(turns, *k);
                cur = n.acceleratedFrom;
                continue;
            }
            const auto up = upward(n, point);
            if (!up)
                return false;
            point = *up;
            if (n.parent == noNode)
                break;
            cur = n.parent;
        }
        return tryLengths(point);
    } catch (const Lia::QuotaExceeded&) {
        return false;
    } catch (const Lia::Error&) {
        return false;
    }
}

bool Search::tryLengths(const std::vector<int64_t>& lengths) {
    FixedResult r = wordsOfLengths(problem, lengths, settings.positionLimit);
    if (r.outcome != FixedOutcome::Found || !solves(problem, r.words))
        return false;
    found = std::move(r.words);
    return true;
}

void Search::tryLengthFirst(const Node& root) {
    ++stats.lengthFirst;
    try {
        const size_t dims = root.system.variables;
        const Lia::Set check = withBalance(root, root.context);
        const size_t all = check.dims();
        // The smallest total length first: a sum dimension in front.
        Lia::AffineMap drop;
        drop.sourceDims = all + 1;
        drop.targets.resize(all);
        for (size_t j = 0; j < all; ++j) {
            drop.targets[j].coefficients.assign(all + 1, 0);
            drop.targets[j].coefficients[j + 1] = 1;
        }
        Lia::Row sum;
        sum.coefficients.assign(dims + 1, -1);
        sum.coefficients[0] = 1;
        sum.equality = true;
        const auto p = check.preimage(drop).intersectRows({sum}).lexmin();
        if (!p)
            return;
        const auto lengths =
            upward(root, std::vector<int64_t>(p->begin() + 1, p->begin() + 1 + dims));
        if (lengths && tryLengths(*lengths))
            final = Outcome::Sat;
    } catch (const Lia::QuotaExceeded&) {
    } catch (const Lia::Error&) {
    }
}

} // namespace Nielsen
} // namespace Words
