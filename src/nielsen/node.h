#ifndef WORDS_NIELSEN_NODE_H
#define WORDS_NIELSEN_NODE_H

// One system of the Nielsen search with its length conditions and the way back to its parent,
// shared by the files of the search.

#include <cstdint>
#include <vector>

#include "lia/set.h"
#include "nielsen/normal.h"
#include "nielsen/search.h"

namespace Words {
namespace Nielsen {

constexpr int64_t noNode = -1;

// Counts of a part's search into those of the whole (the integer library's time is shared).
void addStatistics(Statistics& into, const Statistics& from);

struct Search::Node {
    System system;
    Key key;
    size_t hash = 0;
    // Lengths of the system's variables under which its solutions are solutions of the problem.
    Lia::Set context;
    uint32_t depth = 0;

    // The way back: the parent's lengths (the problem's variables for the root) as an affine
    // function of this node's lengths followed by those of the variables that vanished on the
    // way here, and the parent's context with the branch's side condition.
    int64_t parent = noNode;
    Lia::AffineMap toParent;
    uint32_t freed = 0;
    Lia::Set parentContext;

    // For a node widened by acceleration: lengths v here stand for lengths f^k(v), k >= 1, at
    // the ancestor, where f is the cycle's map and f^k(v) = v + k (f(v) - v).
    int64_t acceleratedFrom = noNode;
    Lia::AffineMap cycle;
};

} // namespace Nielsen
} // namespace Words

#endif
