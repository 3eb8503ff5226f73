// Binary parameters: bytes into character and binary columns, and value images into fixed-size columns.
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctors.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"

#include <cstddef>
#include <cstring>

namespace Velmo::Support
{
namespace
{
// The application's image of a TYPE_TIME value: hour, minute and second, then the fraction, without the two
// padding bytes of the 12-byte value.
constexpr std::int32_t TIME_IMAGE_SIZE = 10;

constexpr bool IsSqlCharacterType(TDWType in_type)
{
    return (in_type >= TDW_SQL_CHAR) && (in_type <= TDW_SQL_WLONGVARCHAR);
}
} // namespace

std::uint32_t BytesToSqlFunctor::MaxTargetSize(std::int32_t in_sourceLength)
{
    m_maxTargetSize = NormalizeConvertedLength(in_sourceLength);
    if ((0 != m_columnLimit) && (m_maxTargetSize >= m_columnLimit))
        m_maxTargetSize = m_columnLimit;
    return m_maxTargetSize;
}

BytesToSqlFunctor BytesToSqlFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    // A character column counts characters: its limit in bytes is one code unit each.
    std::uint64_t limit = in_inputs.m_targetLength;
    if (IsSqlCharacterType(in_inputs.m_targetType))
        limit *= EncodingInfo::GetNumBytesInCodeUnit(in_inputs.m_targetEncoding);
    return {static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, 0xFFFFFFFFU)), 0};
}

void CToSqlConversion::CopyValueImageToSql(const void* in_source, std::int32_t in_sourceLength,
                                           TDWType in_target, void* out_target,
                                           IConversionListener& in_listener)
{
    const std::int32_t size = static_cast<std::int32_t>(SqlValueSize(in_target));
    const std::int32_t required = (TDW_SQL_TYPE_TIME == in_target) ? TIME_IMAGE_SIZE : size;
    if (in_sourceLength != required)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(in_source);
    switch (in_target)
    {
    case TDW_SQL_BIT:
        if (bytes[0] > 1)
        {
            PostNumericOutOfRange(in_listener, OVERFLOW_TOO_LARGE);
            return;
        }
        break;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        // A word count or sign that the value type would trust and read past.
        if (!TDWExactNumericType::IsValidImage(in_source, static_cast<std::size_t>(size)))
        {
            PostInvalidCharValForCast(in_listener);
            return;
        }
        break;
    case TDW_SQL_TYPE_TIME:
    {
        unsigned char* target = static_cast<unsigned char*>(out_target);
        std::memcpy(target, bytes, offsetof(TDWTime, m_second) + sizeof(std::uint16_t));
        std::memcpy(target + offsetof(TDWTime, m_fraction), bytes + 6, sizeof(std::uint32_t));
        return;
    }
    default:
        // Intervals: the sign byte is a bool of the value.
        if ((INTERVAL_TYPE_INVALID != IntervalKindOfType(in_target)) && (bytes[size - 4] > 1))
        {
            PostInvalidCharValForCast(in_listener);
            return;
        }
        break;
    }
    std::memcpy(out_target, in_source, static_cast<std::size_t>(size));
}
} // namespace Velmo::Support
