#pragma once
// Objects that make sort keys for a data type: byte strings whose unsigned byte order is the order of the
// values. The static helpers re-pack any byte string into one without NUL bytes (keys stored NUL-terminated)
// and back.

#include <cstdint>

namespace Velmo::Support
{
class ISortKeyGetter
{
  public:
    virtual ~ISortKeyGetter();

    // Writes the key of a value; returns its length.
    virtual std::uint32_t GetSortKey(const std::uint8_t* in_value, std::uint32_t in_valueLength,
                                     std::uint8_t* out_sortKey, std::uint32_t in_sortKeyCapacity) = 0;

    // The capacity the key of a value needs.
    virtual std::uint32_t GetSortKeyBufferLength(const std::uint8_t* in_value,
                                                 std::uint32_t in_valueLength) = 0;

    // False unless a getter knows the property.
    virtual bool GetSortKeyProperty(std::int32_t in_property);

    // Turns a key back into the value. Throws ErrorException "NotImplYet" unless a getter can do it.
    virtual bool RetrieveData(const std::uint8_t* in_sortKey, std::uint32_t in_sortKeyLength,
                              std::uint8_t* out_data, std::uint32_t in_dataCapacity,
                              std::uint32_t& out_dataLength);

    // Packs the bits of the input seven to a byte, each output byte with its top bit set (so none is 0x00 and
    // equal-length inputs keep their order). The capacity must be at least GetEncodeNullsBufferLength (fatal
    // assertion). Returns the bytes written.
    static std::uint32_t EncodeNulls(const std::uint8_t* in_variableSortKeyBuffer, std::uint32_t in_length,
                                     std::uint8_t* out_nonNullSortKeyBuffer,
                                     std::uint32_t in_nonNullSortKeyBufferLength);

    // The reverse of EncodeNulls; in_length is the output capacity, at least GetDecodeNullsBufferLength
    // (fatal assertion). Padding bits that are not zero throw ErrorException "InvalidArgument". Returns the
    // bytes written.
    static std::uint32_t DecodeNulls(const std::uint8_t* in_nonNullSortKeyBuffer,
                                     std::uint32_t in_nonNullSortKeyBufferLength,
                                     std::uint8_t* out_variableSortKeyBuffer, std::uint32_t in_length);

    // 8n/7 rounded up.
    static std::uint32_t GetEncodeNullsBufferLength(const std::uint8_t* in_variableSortKeyBuffer,
                                                    std::uint32_t in_length);
    // 7m/8 rounded down.
    static std::uint32_t GetDecodeNullsBufferLength(const std::uint8_t* in_nonNullSortKeyBuffer,
                                                    std::uint32_t in_length);
};
} // namespace Velmo::Support
