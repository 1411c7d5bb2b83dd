#ifndef WORDS_LIA_WIDE_H
#define WORDS_LIA_WIDE_H

// 128-bit integers for the exact arithmetic done in front of the integer library (rows.cpp,
// small_points.cpp): each keeps its numbers far enough inside the range that products of two and
// sums of a few never overflow, and checks them against its own bound.

#include <numeric>

namespace Words {
namespace Lia {
namespace WideArithmetic {

__extension__ typedef __int128 Wide;

inline Wide floorDiv(Wide a, Wide b) { // b > 0
    Wide q = a / b;
    return q * b > a ? q - 1 : q;
}

inline Wide ceilDiv(Wide a, Wide b) { // b > 0
    Wide q = a / b;
    return q * b < a ? q + 1 : q;
}

// The divisor of |a| and |b|. Their magnitudes almost always fit 64 bits, where the remainders
// are single instructions rather than calls for 128-bit division.
inline Wide gcdOf(Wide a, Wide b) {
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    constexpr Wide narrow = Wide(1) << 64;
    if (a < narrow && b < narrow)
        return static_cast<Wide>(
            std::gcd(static_cast<unsigned long long>(a), static_cast<unsigned long long>(b)));
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace WideArithmetic
} // namespace Lia
} // namespace Words

#endif
