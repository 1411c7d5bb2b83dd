// Acceleration of translation cycles. When a system comes back on its own path with
// conditions that the ancestor's do not contain, and the substitutions along the way change
// the lengths only by a constant vector delta (each variable keeps itself and gains letters),
// one turn maps lengths v here to v + delta at the ancestor; k turns to v + k delta. Every
// solution h of the system whose lengths satisfy v + k delta in the ancestor's conditions for
// some k >= 1 gives, by applying the cycle's substitution k times, a solution of the ancestor's
// system within its conditions, hence one of the problem. So the node's conditions can be
// widened to that union over all k (exact: one integer k more, quantified away), which
// contains the node's own. Later turns of the cycle are then subsumed by this node. A widened
// node is not widened again, and its solution is rebuilt by finding its k.

#include <algorithm>

#include "lia/affine.h"
#include "nielsen/lengths.h"
#include "nielsen/node.h"

namespace Words {
namespace Nielsen {

bool Search::accelerate(size_t id) {
    Node& node = *nodes[id];
    const size_t dims = node.system.variables;
    if (dims == 0)
        return false;
    // Ancestors with the same system; the path up stops where variables vanished, since
    // variables never come back lower down.
    std::vector<size_t> path{id};
    bool candidate = false;
    for (int64_t cur = static_cast<int64_t>(id);;) {
        const Node& c = *nodes[cur];
        if (c.parent == noNode || c.freed != 0 || c.toParent.targets.size() != dims)
            break;
        cur = c.parent;
        path.push_back(static_cast<size_t>(cur));
        const Node& a = *nodes[cur];
        candidate = candidate || (a.hash == node.hash && a.key == node.key);
    }
    if (!candidate)
        return false;
    try {
        Lia::AffineMap cycle = Lia::identityMap(dims);
        for (size_t i = 1; i < path.size(); ++i) {
            cycle = Lia::compose(nodes[path[i - 1]]->toParent, cycle);
            const Node& a = *nodes[path[i]];
            if (a.hash != node.hash || a.key != node.key)
                continue;
            const auto delta = Lia::translationOf(cycle);
            if (!delta ||
                std::all_of(delta->begin(), delta->end(), [](int64_t d) { return d == 0; }))
                continue;
            Lia::AffineMap turns; // (v, k) -> v + k delta
            turns.sourceDims = dims + 1;
            turns.targets.resize(dims);
            for (size_t j = 0; j < dims; ++j) {
                turns.targets[j].coefficients.assign(dims + 1, 0);
                turns.targets[j].coefficients[j] = 1;
                turns.targets[j].coefficients[dims] = (*delta)[j];
            }
            std::vector<Lia::Row> rows = nonNegative(dims + 1);
            rows.push_back(atLeast(dims + 1, static_cast<uint32_t>(dims), 1));
            node.context = a.context.preimage(turns).intersectRows(rows).projectOut(dims, 1);
            node.acceleratedFrom = static_cast<int64_t>(path[i]);
            node.delta = *delta;
            ++stats.accelerated;
            return subsumed(node);
        }
    } catch (const Lia::QuotaExceeded&) {
        // no widening: the node is explored as it is
    } catch (const Lia::Error&) {
    }
    return false;
}

} // namespace Nielsen
} // namespace Words
