#include "Support/Murmur3Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Murmur3HashTestFile
{
using Velmo::Support::Murmur3Hash128;
using Velmo::Support::Murmur3Hash64;

namespace
{
struct HashCase
{
    const char* text;
    std::uint32_t seed;
    std::uint64_t h1;
    std::uint64_t h2;
};

// Reference values of MurmurHash3 x64-128; the fox line is the widely published one
// (bytes 6c1b07bc7bbc4be347939ac4a93c437a).
constexpr HashCase kCases[] = {
    {"", 0, 0x0ULL, 0x0ULL},
    {"", 1, 0x4610abe56eff5cb5ULL, 0x51622daa78f83583ULL},
    {"The quick brown fox jumps over the lazy dog", 0, 0xe34bbc7bbc071b6cULL, 0x7a433ca9c49a9347ULL},
    {"hello", 0, 0xcbd8a7b341bd9b02ULL, 0x5b1e906a48ae1d19ULL},
    {"hello, world", 0, 0x342fac623a5ebc8eULL, 0x4cdcbc079642414dULL},
    {"12", 0, 0x4a533c6209e3fd95ULL, 0x88c72c695e0b311dULL},
    {"12", 42, 0xbfab9151613dc03bULL, 0x7377d6480cbeb669ULL},
    {"0", 0, 0x2ac9debed546a380ULL, 0x3a8de9e53c875e09ULL},
    {"-1.5", 7, 0xe01430ef6c42c4a3ULL, 0xb12170b35d8afd74ULL},
    {"abcdefghijklmnopq", 0x9747b28cU, 0x42eb73cd91a97da6ULL, 0x12001c04fbbee318ULL},
};
} // namespace

TEST(Murmur3HashTest, KnownVectors)
{
    for (const HashCase& c : kCases)
    {
        const auto len = static_cast<std::uint32_t>(std::strlen(c.text));
        std::uint64_t both[2] = {};
        Murmur3Hash128(c.text, len, c.seed, both);
        EXPECT_EQ(c.h1, both[0]) << '"' << c.text << "\" seed " << c.seed;
        EXPECT_EQ(c.h2, both[1]) << '"' << c.text << "\" seed " << c.seed;
        EXPECT_EQ(c.h1, Murmur3Hash64(c.text, len, c.seed)) << '"' << c.text << '"';
    }
}

// The verification value that SMHasher publishes for MurmurHash3_x64_128: hash the keys
// {}, {0}, {0,1}, ..., {0..254} with seeds 256..1, then hash the 256 results with seed 0.
TEST(Murmur3HashTest, SMHasherVerificationValue)
{
    unsigned char key[256];
    unsigned char hashes[256 * 16];
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        std::uint64_t h[2];
        Murmur3Hash128(key, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(256 - i), h);
        std::memcpy(hashes + 16 * i, h, 16);
    }
    std::uint64_t final[2];
    Murmur3Hash128(hashes, sizeof hashes, 0, final);
    EXPECT_EQ(0x6384BA69U, static_cast<std::uint32_t>(final[0]));
}

TEST(Murmur3HashTest, NullDataGivesTheSeed)
{
    EXPECT_EQ(12345U, Murmur3Hash64(nullptr, 10, 12345));
    EXPECT_EQ(0U, Murmur3Hash64(nullptr, 0, 0));
}

TEST(Murmur3HashTest, EveryTailLengthAndAlignment)
{
    // Same bytes at different alignments must hash alike; each tail length must change the hash.
    std::string text = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";
    char shifted[64];
    std::uint64_t previous = 0;
    for (std::uint32_t len = 0; len <= 33; ++len)
    {
        std::memcpy(shifted + 3, text.data(), len);
        const std::uint64_t h = Murmur3Hash64(text.data(), len, 99);
        EXPECT_EQ(h, Murmur3Hash64(shifted + 3, len, 99)) << len;
        EXPECT_NE(previous, h) << len;
        previous = h;
    }
}
} // namespace Murmur3HashTestFile
