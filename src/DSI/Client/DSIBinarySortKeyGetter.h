#pragma once
// Sort keys of the binary collation: the value's bytes re-packed without NUL bytes, then one 0 byte.

#include "Support/TypedDataWrapper/ISortKeyGetter.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::DSI
{
class DSIBinarySortKeyGetter : public Support::ISortKeyGetter
{
  public:
    std::uint32_t GetSortKey(const std::uint8_t* in_value, std::uint32_t in_valueLength,
                             std::uint8_t* out_sortKey, std::uint32_t in_sortKeyCapacity) override;
    std::uint32_t GetSortKeyBufferLength(const std::uint8_t* in_value, std::uint32_t in_valueLength) override;
    // Property 0: false, 1: true; any other number is fatal.
    bool GetSortKeyProperty(std::int32_t in_property) override;
    // The whole value back into out_data; false when it does not fit.
    bool RetrieveData(const std::uint8_t* in_sortKey, std::uint32_t in_sortKeyLength, std::uint8_t* out_data,
                      std::uint32_t in_dataCapacity, std::uint32_t& out_dataLength) override;

    // The value back into a SqlData that owns its buffer, from a byte offset, at most in_maxSize bytes
    // (RETRIEVE_ALL_DATA: the rest); true when it was cut.
    bool RetrieveData(const std::uint8_t* in_sortKey, std::uint32_t in_sortKeyLength,
                      Support::SqlData* io_data, std::intptr_t in_offset, std::intptr_t in_maxSize);
};
} // namespace Velmo::DSI
