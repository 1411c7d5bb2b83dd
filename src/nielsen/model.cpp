// Solutions from lengths. A solved system's node has lengths (none of its own); going up, the
// lengths at the anchor of its path (paths.cpp) follow from the node's by the path's affine map,
// with the lengths of the variables that vanished on the way the smallest ones the anchor's
// conditions allow, and a widened node finds its smallest number of cycle turns to go on from
// its ancestor. At the top stand lengths of a solution of the problem; fixed-length union-find
// then builds words with exactly those lengths. The same union-find tries the smallest lengths
// of the root's conditions before any search.

#include "lia/affine.h"
#include "nielsen/fixed_lengths.h"
#include "nielsen/lengths.h"
#include "nielsen/node.h"

namespace Words {
namespace Nielsen {

namespace {

// The row over the hidden dimensions that holds where row holds with the node's lengths fixed.
Lia::Row fixed(const Lia::Row& row, const std::vector<int64_t>& point, size_t hidden) {
    Lia::AffineMap unfix;
    unfix.sourceDims = hidden;
    unfix.targets.resize(point.size() + hidden);
    for (size_t i = 0; i < point.size(); ++i)
        unfix.targets[i].constant = point[i];
    for (size_t h = 0; h < hidden; ++h)
        unfix.targets[point.size() + h].terms.push_back({static_cast<uint32_t>(h), 1});
    return Lia::composeRow(row, unfix);
}

} // namespace

bool Search::buildSolution(size_t id, std::vector<int64_t> point) {
    try {
        for (int64_t cur = static_cast<int64_t>(id);;) {
            const Node& n = *nodes[static_cast<size_t>(cur)];
            if (n.acceleratedFrom != noNode) {
                const Lia::Set& at = contextOf(static_cast<size_t>(n.acceleratedFrom));
                const std::vector<int64_t> once = Lia::applyMap(n.cycle, point);
                Lia::AffineMap turns; // k -> point + k (once - point)
                turns.sourceDims = 1;
                turns.targets.resize(point.size());
                for (size_t j = 0; j < point.size(); ++j)
                    turns.targets[j] = {{once[j] - point[j]}, point[j]};
                const auto k = at.preimage(turns).intersectRows({atLeast(1, 0, 1)}).lexmin();
                if (!k)
                    return false;
                point = Lia::applyMap(turns, *k);
                cur = n.acceleratedFrom;
                continue;
            }
            const Path path = pathOf(n);
            const Lia::AffineMap free = Lia::fixLeading(path.toAnchor, point);
            std::vector<int64_t> hidden;
            if (path.hidden != 0) {
                std::vector<Lia::Row> rows = nonNegative(path.hidden);
                for (const Lia::Row& side : path.sides)
                    rows.push_back(fixed(side, point, path.hidden));
                const auto w = path.anchorSet->preimage(free).intersectRows(rows).lexmin();
                if (!w)
                    return false;
                hidden = *w;
            }
            point = Lia::applyMap(free, hidden);
            if (path.anchor == noNode)
                break;
            cur = path.anchor;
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

// The smallest total length of the root's conditions with its letter counts (on a large root, a
// point of them), which is also the root's point; no point at all proves that the problem has no
// solution.
void Search::tryLengthFirst(Node& root) {
    ++stats.lengthFirst;
    const Balance balance(root.system, problem.letters);
    Question question(*this, root, balance);
    Probe smallest;
    if (root.system.symbols() <= settings.smallestUpTo) {
        try {
            smallest = question.smallest();
        } catch (const Lia::QuotaExceeded&) {
        } catch (const Lia::Error&) {
        }
    }
    if (!smallest.point && !smallest.empty) {
        // No smallest point to be had: a point of any size, or none.
        try {
            smallest = question.ask();
        } catch (const Lia::QuotaExceeded&) {
        }
    }
    if (smallest.empty) {
        final = Outcome::Unsat;
        return;
    }
    if (!smallest.point)
        return;
    root.point = smallest.point;
    try {
        // The lengths above the root: the path's hidden ones as the point gave them.
        const Path path = pathOf(root);
        const size_t dims = root.system.variables;
        const auto hiddenFrom =
            smallest.raw.begin() + static_cast<std::ptrdiff_t>(dims + balance.hidden());
        if (smallest.raw.end() - hiddenFrom != static_cast<std::ptrdiff_t>(path.hidden))
            return;
        std::vector<int64_t> source(smallest.raw.begin(),
                                    smallest.raw.begin() + static_cast<std::ptrdiff_t>(dims));
        source.insert(source.end(), hiddenFrom, smallest.raw.end());
        if (tryLengths(Lia::applyMap(path.toAnchor, source)))
            final = Outcome::Sat;
    } catch (const Lia::Error&) {
    }
}

} // namespace Nielsen
} // namespace Words
