// MurmurHash3_x86_32 after Austin Appleby's published algorithm: the input is mixed in 4-byte
// blocks, the 1 to 3 trailing bytes are mixed as one partial block, and a final avalanche (fmix32)
// spreads every input bit over the whole result.
#include "hash/Murmur3.h"

namespace {

constexpr uint32_t c1 = 0xcc9e2d51;
constexpr uint32_t c2 = 0x1b873593;

inline uint32_t rotl32(uint32_t x, int r) {
    return (x << r) | (x >> (32 - r));
}

// Byte by byte, so neither the alignment nor the byte order of the host matters.
inline uint32_t readBlock(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint32_t mixKey(uint32_t k) {
    k *= c1;
    k = rotl32(k, 15);
    return k * c2;
}

inline uint32_t fmix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace

uint32_t MurmurHash3_x86_32(const void* key, size_t len, uint32_t seed) {
    const auto* data = static_cast<const unsigned char*>(key);
    const size_t blocks = len / 4;
    uint32_t h = seed;

    for (size_t i = 0; i < blocks; ++i) {
        h ^= mixKey(readBlock(data + 4 * i));
        h = rotl32(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const unsigned char* tail = data + 4 * blocks;
    uint32_t k = 0;
    switch (len & 3) {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= mixKey(k);
    }

    h ^= static_cast<uint32_t>(len);
    return fmix32(h);
}
