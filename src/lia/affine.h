#ifndef WORDS_LIA_AFFINE_H
#define WORDS_LIA_AFFINE_H

// Plain arithmetic on affine maps: composing them, applying them to points, recognising
// translations. Exact: results that do not fit in 64 bits throw Lia::Error.

#include <cstdint>
#include <optional>
#include <vector>

#include "lia/set.h"

namespace Words {
namespace Lia {

AffineMap identityMap(size_t dims);

// outer after inner: the source of inner to the targets of outer.
AffineMap compose(const AffineMap& outer, const AffineMap& inner);

// The row over the map's sources that holds exactly where row holds at the map's image.
Row composeRow(const Row& row, const AffineMap& map);

// The image of point (of map.sourceDims coordinates).
std::vector<int64_t> applyMap(const AffineMap& map, const std::vector<int64_t>& point);

// The map's constants if it is v -> v + delta (square, identity coefficients); else nothing.
std::optional<std::vector<int64_t>> translationOf(const AffineMap& map);

// The map with every coordinate of point fixed as a constant, leaving the extra sources
// (those after point) as the new sources.
AffineMap fixLeading(const AffineMap& map, const std::vector<int64_t>& point);

} // namespace Lia
} // namespace Words

#endif
