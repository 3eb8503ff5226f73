#pragma once
// Hashes values of one column type; equal values (as the column's collation compares them) hash alike.

#include <cstdint>

namespace Velmo::DSI
{
class IHasher
{
  public:
    virtual ~IHasher() = default;

    // The hash of in_length bytes of a value; a null value gives the seed.
    virtual std::uint64_t Hash(const void* in_data, std::uint32_t in_length) = 0;

    virtual void SetSeed(std::uint32_t in_seed) = 0;
};
} // namespace Velmo::DSI
