#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"

#include <cstring>

namespace Velmo::Support
{
IntervalValue LoadIntervalValue(const void* in_source, IntervalTypeCode in_code) noexcept
{
    const unsigned char* bytes = static_cast<const unsigned char*>(in_source);
    const std::uint32_t fields = GetIntervalKind(in_code).m_fields;
    IntervalValue value;
    std::size_t offset = 0;
    for (std::size_t index = 0; index < 4; ++index)
    {
        if (0 != (fields & (1U << index)))
        {
            std::memcpy(&value.m_fields[index], bytes + offset, sizeof(std::uint32_t));
            offset += sizeof(std::uint32_t);
        }
    }
    if (HasSecondsField(in_code))
    {
        std::memcpy(&value.m_fraction, bytes + offset, sizeof(std::uint32_t));
        offset += sizeof(std::uint32_t);
    }
    value.m_isNegative = (0 != bytes[offset]);
    return value;
}

void StoreIntervalValue(void* out_target, IntervalTypeCode in_code, const IntervalValue& in_value) noexcept
{
    unsigned char image[24] = {};
    const std::uint32_t fields = GetIntervalKind(in_code).m_fields;
    std::size_t offset = 0;
    for (std::size_t index = 0; index < 4; ++index)
    {
        if (0 != (fields & (1U << index)))
        {
            std::memcpy(image + offset, &in_value.m_fields[index], sizeof(std::uint32_t));
            offset += sizeof(std::uint32_t);
        }
    }
    if (HasSecondsField(in_code))
    {
        std::memcpy(image + offset, &in_value.m_fraction, sizeof(std::uint32_t));
        offset += sizeof(std::uint32_t);
    }
    image[offset] = in_value.m_isNegative ? 1 : 0;
    std::memcpy(out_target, image, static_cast<std::size_t>(IntervalImageSize(in_code)));
}

SQL_INTERVAL_STRUCT MakeIntervalStruct(SQLINTERVAL in_sqlIs, bool in_isNegative) noexcept
{
    SQL_INTERVAL_STRUCT result;
    std::memset(&result, 0, sizeof(result));
    result.interval_type = in_sqlIs;
    result.interval_sign = in_isNegative ? 1 : 0;
    return result;
}

void SetIntervalFields(SQL_INTERVAL_STRUCT& io_struct, IntervalTypeCode in_code,
                       const IntervalValue& in_value) noexcept
{
    const IntervalKindInfo& kind = GetIntervalKind(in_code);
    if (kind.m_isYearMonth)
    {
        io_struct.intval.year_month.year = (kind.m_fields & INTERVAL_FIELD_YEAR) ? in_value.m_fields[0] : 0;
        io_struct.intval.year_month.month = (kind.m_fields & INTERVAL_FIELD_MONTH) ? in_value.m_fields[1] : 0;
        return;
    }
    SQL_DAY_SECOND_STRUCT& fields = io_struct.intval.day_second;
    fields.day = (kind.m_fields & INTERVAL_FIELD_DAY) ? in_value.m_fields[0] : 0;
    fields.hour = (kind.m_fields & INTERVAL_FIELD_HOUR) ? in_value.m_fields[1] : 0;
    fields.minute = (kind.m_fields & INTERVAL_FIELD_MINUTE) ? in_value.m_fields[2] : 0;
    fields.second = (kind.m_fields & INTERVAL_FIELD_SECOND) ? in_value.m_fields[3] : 0;
    fields.fraction = (kind.m_fields & INTERVAL_FIELD_SECOND) ? in_value.m_fraction : 0;
}

void SetSingleIntervalField(SQL_INTERVAL_STRUCT& io_struct, SQLINTERVAL in_sqlIs,
                            std::uint32_t in_value) noexcept
{
    switch (in_sqlIs)
    {
    case SQL_IS_YEAR:
        io_struct.intval.year_month.year = in_value;
        break;
    case SQL_IS_MONTH:
        io_struct.intval.year_month.month = in_value;
        break;
    case SQL_IS_DAY:
        io_struct.intval.day_second.day = in_value;
        break;
    case SQL_IS_HOUR:
        io_struct.intval.day_second.hour = in_value;
        break;
    case SQL_IS_MINUTE:
        io_struct.intval.day_second.minute = in_value;
        break;
    default:
        io_struct.intval.day_second.second = in_value;
        break;
    }
}

void StoreIntervalStruct(void* out_target, const SQL_INTERVAL_STRUCT& in_struct) noexcept
{
    if (nullptr != out_target)
        std::memcpy(out_target, &in_struct, sizeof(in_struct));
}
} // namespace Velmo::Support
