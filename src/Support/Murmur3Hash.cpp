#include "Support/Murmur3Hash.h"

#include <bit>
#include <cstring>

namespace Velmo::Support
{
namespace
{
constexpr std::uint64_t C1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t C2 = 0x4cf5ad432745937fULL;

static_assert(std::endian::native == std::endian::little, "blocks are read as little-endian words");

inline std::uint64_t Load64(const unsigned char* in_p)
{
    std::uint64_t v;
    std::memcpy(&v, in_p, sizeof v);
    return v;
}

inline std::uint64_t Mix64(std::uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

inline std::uint64_t ScrambleK1(std::uint64_t k1)
{
    return std::rotl(k1 * C1, 31) * C2;
}

inline std::uint64_t ScrambleK2(std::uint64_t k2)
{
    return std::rotl(k2 * C2, 33) * C1;
}

void Hash128(const unsigned char* in_data, std::uint32_t in_length, std::uint32_t in_seed,
             std::uint64_t& out_h1, std::uint64_t& out_h2)
{
    std::uint64_t h1 = in_seed;
    std::uint64_t h2 = in_seed;

    const std::uint32_t blockCount = in_length / 16;
    for (std::uint32_t i = 0; i < blockCount; ++i)
    {
        const unsigned char* block = in_data + 16 * static_cast<std::size_t>(i);
        h1 ^= ScrambleK1(Load64(block));
        h1 = std::rotl(h1, 27) + h2;
        h1 = h1 * 5 + 0x52dce729;
        h2 ^= ScrambleK2(Load64(block + 8));
        h2 = std::rotl(h2, 31) + h1;
        h2 = h2 * 5 + 0x38495ab5;
    }

    const unsigned char* tail = in_data + 16 * static_cast<std::size_t>(blockCount);
    const std::uint32_t rest = in_length & 15;
    std::uint64_t k1 = 0;
    std::uint64_t k2 = 0;
    for (std::uint32_t i = rest; i > 8; --i)
        k2 ^= static_cast<std::uint64_t>(tail[i - 1]) << (8 * (i - 9));
    if (rest > 8)
        h2 ^= ScrambleK2(k2);
    for (std::uint32_t i = rest < 8 ? rest : 8; i > 0; --i)
        k1 ^= static_cast<std::uint64_t>(tail[i - 1]) << (8 * (i - 1));
    if (rest > 0)
        h1 ^= ScrambleK1(k1);

    h1 ^= in_length;
    h2 ^= in_length;
    h1 += h2;
    h2 += h1;
    h1 = Mix64(h1);
    h2 = Mix64(h2);
    h1 += h2;
    h2 += h1;
    out_h1 = h1;
    out_h2 = h2;
}
} // namespace

std::uint64_t Murmur3Hash64(const void* in_data, std::uint32_t in_length, std::uint32_t in_seed)
{
    if (!in_data)
        return in_seed;
    std::uint64_t h1;
    std::uint64_t h2;
    Hash128(static_cast<const unsigned char*>(in_data), in_length, in_seed, h1, h2);
    return h1;
}

void Murmur3Hash128(const void* in_data, std::uint32_t in_length, std::uint32_t in_seed,
                    std::uint64_t out_hash[2])
{
    if (!in_data)
    {
        out_hash[0] = in_seed;
        out_hash[1] = in_seed;
        return;
    }
    Hash128(static_cast<const unsigned char*>(in_data), in_length, in_seed, out_hash[0], out_hash[1]);
}
} // namespace Velmo::Support
