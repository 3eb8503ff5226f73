#pragma once
// MurmurHash3, x64-128 variant: the hash behind the value hashes of the typed-data layer.

#include <cstdint>

namespace Velmo::Support
{
// The first 64-bit half of MurmurHash3 x64-128 over in_length bytes with the given seed.
// A null in_data gives back the seed unchanged.
std::uint64_t Murmur3Hash64(const void* in_data, std::uint32_t in_length, std::uint32_t in_seed);

// Both halves of MurmurHash3 x64-128; out_hash[0] is what Murmur3Hash64 returns.
// A null in_data gives the seed in both halves.
void Murmur3Hash128(const void* in_data, std::uint32_t in_length, std::uint32_t in_seed,
                    std::uint64_t out_hash[2]);
} // namespace Velmo::Support
