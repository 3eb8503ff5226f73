#include "DSI/Client/DSIBinarySortKeyGetter.h"

#include "DSI/Client/IResult.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"

#include <vector>

namespace Velmo::DSI
{
using Support::ISortKeyGetter;

namespace
{
// The value behind a key (its last byte is the terminating 0).
std::vector<std::uint8_t> DecodeKey(const std::uint8_t* in_sortKey, std::uint32_t in_sortKeyLength)
{
    VELMO_ASSERT(in_sortKey && (in_sortKeyLength > 0));
    const std::uint32_t encodedLength = in_sortKeyLength - 1;
    if (0 == encodedLength)
        return std::vector<std::uint8_t>();
    std::vector<std::uint8_t> value(ISortKeyGetter::GetDecodeNullsBufferLength(in_sortKey, encodedLength), 0);
    value.resize(ISortKeyGetter::DecodeNulls(in_sortKey, encodedLength, value.data(),
                                             static_cast<std::uint32_t>(value.size())));
    return value;
}
} // namespace

std::uint32_t DSIBinarySortKeyGetter::GetSortKey(const std::uint8_t* in_value, std::uint32_t in_valueLength,
                                                 std::uint8_t* out_sortKey, std::uint32_t in_sortKeyCapacity)
{
    VELMO_ASSERT(out_sortKey && (in_sortKeyCapacity > 0));
    // The key of an empty value is the terminating 0 alone (the re-packing takes no empty input).
    const std::uint32_t written =
        (0 == in_valueLength) ? 0
                              : EncodeNulls(in_value, in_valueLength, out_sortKey, in_sortKeyCapacity - 1);
    out_sortKey[written] = 0;
    return written + 1;
}

std::uint32_t DSIBinarySortKeyGetter::GetSortKeyBufferLength(const std::uint8_t* in_value,
                                                             std::uint32_t in_valueLength)
{
    return ((0 == in_valueLength) ? 0 : GetEncodeNullsBufferLength(in_value, in_valueLength)) + 1;
}

bool DSIBinarySortKeyGetter::GetSortKeyProperty(std::int32_t in_property)
{
    switch (in_property)
    {
    case 0:
        return false;
    case 1:
        return true;
    default:
        VELMO_FATAL("Invalid Sort Key Property.");
    }
}

bool DSIBinarySortKeyGetter::RetrieveData(const std::uint8_t* in_sortKey, std::uint32_t in_sortKeyLength,
                                          std::uint8_t* out_data, std::uint32_t in_dataCapacity,
                                          std::uint32_t& out_dataLength)
{
    const std::vector<std::uint8_t> value = DecodeKey(in_sortKey, in_sortKeyLength);
    out_dataLength = static_cast<std::uint32_t>(value.size());
    if (value.size() > in_dataCapacity)
        return false;
    if (!value.empty())
        velmo_memcpy(out_data, in_dataCapacity, value.data(), value.size());
    return true;
}

bool DSIBinarySortKeyGetter::RetrieveData(const std::uint8_t* in_sortKey, std::uint32_t in_sortKeyLength,
                                          Support::SqlData* io_data, std::intptr_t in_offset,
                                          std::intptr_t in_maxSize)
{
    VELMO_ASSERT(io_data && (in_offset >= 0));
    const std::vector<std::uint8_t> value = DecodeKey(in_sortKey, in_sortKeyLength);
    VELMO_ASSERT(static_cast<std::size_t>(in_offset) <= value.size());
    const std::size_t remaining = value.size() - static_cast<std::size_t>(in_offset);
    const bool isCut =
        (RETRIEVE_ALL_DATA != in_maxSize) && (remaining > static_cast<std::size_t>(in_maxSize));
    const std::size_t count = isCut ? static_cast<std::size_t>(in_maxSize) : remaining;
    io_data->SetLength(static_cast<std::uint32_t>(count));
    io_data->SetNull(false);
    if (0 != count)
        velmo_memcpy(io_data->GetBuffer(), io_data->GetCapacity(), value.data() + in_offset, count);
    return isCut;
}
} // namespace Velmo::DSI
