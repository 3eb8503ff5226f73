#pragma once
// Matches values against one compiled SQL search pattern ("%", "_" and an escape character), on the encoded
// bytes of the value.

#include <cstdint>

namespace Velmo::DSI
{
class ILikeMatcher
{
  public:
    virtual ~ILikeMatcher() = default;

    // Whether the value (its bytes; an empty value has length 0) matches the pattern.
    virtual bool IsMatch(const void* in_value, std::uint32_t in_length) = 0;
};
} // namespace Velmo::DSI
