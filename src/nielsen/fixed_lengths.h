#ifndef WORDS_NIELSEN_FIXED_LENGTHS_H
#define WORDS_NIELSEN_FIXED_LENGTHS_H

// Word equations with every length fixed. Then each equation says which letter positions of the
// variables are equal to each other or to a letter; the positions fall into classes (union-find),
// and words exist exactly when no class holds two different letters. Linear in the total length,
// which is how long solutions are built once their lengths are known.

#include <cstdint>
#include <vector>

#include "nielsen/problem.h"

namespace Words {
namespace Nielsen {

enum class FixedOutcome { Found, None, TooLong };

struct FixedResult {
    FixedOutcome outcome = FixedOutcome::None;
    Assignment words; // for Found: solves every equation (constraints are not looked at)
};

// Words with exactly these lengths for the problem's equations; TooLong when the lengths add up
// to more than positionLimit.
FixedResult wordsOfLengths(const Problem& problem, const std::vector<int64_t>& lengths,
                           uint64_t positionLimit);

} // namespace Nielsen
} // namespace Words

#endif
