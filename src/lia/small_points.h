#ifndef WORDS_LIA_SMALL_POINTS_H
#define WORDS_LIA_SMALL_POINTS_H

// A quick look for an integer point of small coordinates, before the library is asked for one.
// The length conditions of a word-equation search are mostly a dozen rows over a dozen lengths
// with a point near their lower bounds; the library's sampling (tableaux over GMP numbers) costs
// a hundred times more than finding such a point by propagating bounds and trying the smallest
// values first. The look is bounded and may miss a point: then, and only then, the library is
// asked. It never says that there is none.

#include <cstdint>
#include <optional>
#include <vector>

#include "lia/set.h"

namespace Words {
namespace Lia {

// A point meeting every row (checked against each before it is given out), or nothing when the
// look found none within a few tries per coordinate.
std::optional<std::vector<int64_t>> smallPoint(size_t dims, const std::vector<Row>& rows);

} // namespace Lia
} // namespace Words

#endif
