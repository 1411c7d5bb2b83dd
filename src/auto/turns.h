#ifndef WORDS_AUTO_TURNS_H
#define WORDS_AUTO_TURNS_H

// How the automatic strategy's Nielsen turns grow, on one thread or in a portfolio's lanes.

#include <cstdint>
#include <limits>

namespace Words {
namespace Auto {

// The next Nielsen turn's systems, growth times the last, saturating.
inline uint64_t grown(uint64_t budget, uint64_t growth) {
    return budget > std::numeric_limits<uint64_t>::max() / growth
               ? std::numeric_limits<uint64_t>::max()
               : budget * growth;
}

} // namespace Auto
} // namespace Words

#endif
