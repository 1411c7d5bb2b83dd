#ifndef WORDS_LIA_SMALL_POINTS_H
#define WORDS_LIA_SMALL_POINTS_H

// A quick look for an integer point of small coordinates, before the library is asked for one.
// The length conditions of a word-equation search are mostly a dozen rows over a dozen lengths
// with a point near their lower bounds; the library's sampling (tableaux over GMP numbers) costs
// a hundred times more than finding such a point by propagating bounds and trying the smallest
// values first. The look is bounded and may find nothing: then the library is asked.
//
// It also says that there is no point when that follows from one of three exact arguments (see
// small_points.cpp): an equality whose coefficients' divisor does not divide its constant, after
// changes of variables that keep the integer points one to one; bounds that cross when every
// row's bounds are propagated before any value is tried, as each propagated bound holds at every
// integer point of the rows; or a row without coefficients and with a negative constant derived
// by a bounded Fourier-Motzkin elimination, each of whose rows holds at every integer point.

#include <cstdint>
#include <optional>
#include <vector>

#include "lia/set.h" // Row, RowAnswer

namespace Words {
namespace Lia {

// A point meeting every row (checked against each before it is given out), or that the rows
// have none; nothing when the look can tell neither.
std::optional<RowAnswer> quickAnswer(size_t dims, const std::vector<Row>& rows);

} // namespace Lia
} // namespace Words

#endif
