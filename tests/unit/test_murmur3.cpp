#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hash/Murmur3.h"

namespace {

struct Vector {
    std::string input;
    uint32_t seed;
    uint32_t expected;
};

// Published test vectors. They cover every tail length (0 to 3 trailing bytes), the seed entering
// the state, bytes with the high bit set, and inputs of several blocks.
const std::vector<Vector> vectors = {
    {"", 0, 0},
    {"", 1, 0x514E28B7},
    {"", 0xffffffff, 0x81F16F39},
    {std::string("\0\0\0\0", 4), 0, 0x2362F9DE},
    {"\xff\xff\xff\xff", 0, 0x76293B50},
    {"!Ce\x87", 0, 0xF55B516B},
    {"!Ce\x87", 0x5082EDEE, 0x2362F9DE},
    {"!Ce", 0, 0x7E4A8634},
    {"!C", 0, 0xA0F7B07A},
    {"!", 0, 0x72661CF4},
    {std::string("\0\0\0", 3), 0, 0x85F0B427},
    {std::string("\0\0", 2), 0, 0x30F4C306},
    {std::string("\0", 1), 0, 0x514E28B7},
    {"aaaa", 0x9747b28c, 0x5A97808A},
    {"aaa", 0x9747b28c, 0x283E0130},
    {"aa", 0x9747b28c, 0x5D211726},
    {"a", 0x9747b28c, 0x7FA09EA6},
    {"abcd", 0x9747b28c, 0xF0478627},
    {"abc", 0x9747b28c, 0xC84A62DD},
    {"ab", 0x9747b28c, 0x74875592},
    {"Hello, world!", 0x9747b28c, 0x24884CBA},
    {"Hello, world!", 1234, 0xFAF6CDB3},
    {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
    {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
};

} // namespace

TEST(Murmur3, MatchesPublishedVectors) {
    for (const auto& v : vectors) {
        SCOPED_TRACE("input of " + std::to_string(v.input.size()) + " bytes, seed " +
                     std::to_string(v.seed));
        EXPECT_EQ(MurmurHash3_x86_32(v.input.data(), v.input.size(), v.seed), v.expected);
    }
}

// The search hashes arrays of pointers wherever they lie, so the result must not depend on the
// alignment of the input.
TEST(Murmur3, IgnoresAlignment) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    for (size_t offset = 0; offset < 8; ++offset) {
        std::vector<char> buffer(offset + text.size());
        std::memcpy(buffer.data() + offset, text.data(), text.size());
        EXPECT_EQ(MurmurHash3_x86_32(buffer.data() + offset, text.size(), 0), 0x2E4FF723u)
            << "offset " << offset;
    }
}
