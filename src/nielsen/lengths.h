#ifndef WORDS_NIELSEN_LENGTHS_H
#define WORDS_NIELSEN_LENGTHS_H

// The length side of a system: the rows the search builds its contexts from, and the letter-count
// abstraction of a system. In a solution, each side of an equation has as many letters of each
// kind as the other; with one hidden count per variable and letter that is an exact linear
// condition on the lengths, implied by the system, so intersecting it never loses a solution.

#include <cstdint>
#include <vector>

#include "lia/set.h"
#include "nielsen/normal.h"

namespace Words {
namespace Nielsen {

// Rows over dims dimensions.
Lia::Row atLeast(size_t dims, uint32_t v, int64_t bound);                       // |v| >= bound
Lia::Row equalTo(size_t dims, uint32_t v, int64_t value);                       // |v| = value
Lia::Row differenceAtLeast(size_t dims, uint32_t v, uint32_t w, int64_t bound); // |v|-|w| >= b
std::vector<Lia::Row> nonNegative(size_t dims, size_t first = 0); // dims first.. are >= 0

// The lengths of the system's variables for which the letters of every equation can balance.
// letters is the problem's alphabet; letters the system does not use count as one kind.
Lia::Set letterBalance(Lia::Library& library, const System& system, uint32_t letters);

} // namespace Nielsen
} // namespace Words

#endif
