#ifndef WORDS_NIELSEN_LENGTHS_H
#define WORDS_NIELSEN_LENGTHS_H

// The length side of a system: the rows the search builds its contexts from, and the linear
// abstraction of a system. In a solution, each side of an equation has as many letters of each
// kind as the other; with one hidden count per variable and letter that is an exact linear
// condition on the lengths. Two facts of commuting words add to it: x w = w x with w a word of
// letters makes x a power of the primitive root of w (its counts a multiple of the root's), and
// then x Q = Q x makes Q a power of that root too unless x is empty, so a letter of Q outside the
// root forces |x| = 0. Everything here is implied by the system, so intersecting it never loses
// a solution.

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

// The lengths of the system's variables allowed by the letter counts and the commuting facts.
// letters is the problem's alphabet; letters the system does not use count as one kind, and
// when the counts would be too many all letters count as one kind (the lengths alone).
Lia::Set letterBalance(Lia::Library& library, const System& system, uint32_t letters);

// The primitive root of each variable that some equation x w = w x (w letters) makes a power
// of it; an empty root for the others.
std::vector<Side> powerRoots(const System& system);

} // namespace Nielsen
} // namespace Words

#endif
