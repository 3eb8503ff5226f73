#pragma once
// Orders two strings of one encoding.

#include <cstdint>

namespace Velmo::DSI
{
class ICollator
{
  public:
    virtual ~ICollator() = default;

    // -1, 0 or 1 as the first string orders before, with or after the second.
    virtual int Compare(const void* in_string1, std::uint32_t in_length1, const void* in_string2,
                        std::uint32_t in_length2) = 0;
};
} // namespace Velmo::DSI
