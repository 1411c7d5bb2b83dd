#ifndef WORDS_HASH_MURMUR3_H
#define WORDS_HASH_MURMUR3_H

// MurmurHash3, the published non-cryptographic hash, in its 32-bit variant.

#include <cstddef>
#include <cstdint>

// MurmurHash3, 32-bit variant for x86: a fast non-cryptographic hash with a 32-bit seed and
// result. The input is read as little-endian blocks whatever the host's byte order, so equal bytes
// hash equally everywhere; any alignment of key is fine. Only the low 32 bits of len enter the
// finalisation, as in the published algorithm.
uint32_t MurmurHash3_x86_32(const void* key, size_t len, uint32_t seed);

#endif
