#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace Velmo::Support
{
namespace
{
constexpr std::uint64_t DAY_TIME_UNITS[4] = {86400, 3600, 60, 1};
constexpr std::uint64_t YEAR_MONTH_UNITS[4] = {12, 1, 1, 1};
} // namespace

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

IntervalValue LoadIntervalStruct(const void* in_source, IntervalTypeCode in_code) noexcept
{
    SQL_INTERVAL_STRUCT source;
    std::memcpy(&source, in_source, sizeof(source));
    const IntervalKindInfo& kind = GetIntervalKind(in_code);
    IntervalValue value;
    value.m_isNegative = (1 == source.interval_sign);
    if (kind.m_isYearMonth)
    {
        value.m_fields[0] = (kind.m_fields & INTERVAL_FIELD_YEAR) ? source.intval.year_month.year : 0;
        value.m_fields[1] = (kind.m_fields & INTERVAL_FIELD_MONTH) ? source.intval.year_month.month : 0;
        return value;
    }
    const SQL_DAY_SECOND_STRUCT& fields = source.intval.day_second;
    value.m_fields[0] = (kind.m_fields & INTERVAL_FIELD_DAY) ? fields.day : 0;
    value.m_fields[1] = (kind.m_fields & INTERVAL_FIELD_HOUR) ? fields.hour : 0;
    value.m_fields[2] = (kind.m_fields & INTERVAL_FIELD_MINUTE) ? fields.minute : 0;
    value.m_fields[3] = (kind.m_fields & INTERVAL_FIELD_SECOND) ? fields.second : 0;
    value.m_fraction = (kind.m_fields & INTERVAL_FIELD_SECOND) ? fields.fraction : 0;
    return value;
}

IntervalReexpression ReexpressInterval(const IntervalValue& in_value, IntervalTypeCode in_sourceCode,
                                       IntervalTypeCode in_targetCode) noexcept
{
    const IntervalKindInfo& target = GetIntervalKind(in_targetCode);
    const std::uint64_t(&units)[4] = target.m_isYearMonth ? YEAR_MONTH_UNITS : DAY_TIME_UNITS;
    const std::uint32_t sourceFields = GetIntervalKind(in_sourceCode).m_fields;
    std::uint64_t total = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (0 != (sourceFields & (1U << i)))
            total += in_value.m_fields[i] * units[i];
    }
    const int first = std::countr_zero(target.m_fields);
    const int last = 31 - std::countl_zero(target.m_fields);
    IntervalReexpression result;
    result.m_fields[first] = total / units[first];
    std::uint64_t rest = total % units[first];
    for (int i = first + 1; i <= last; ++i)
    {
        result.m_fields[i] = rest / units[i];
        rest %= units[i];
    }
    result.m_isDropped = (0 != rest) || (HasSecondsField(in_sourceCode) && !HasSecondsField(in_targetCode) &&
                                         (0 != in_value.m_fraction));
    return result;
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
    if (nullptr == out_target)
        return;
    // Field by field over zeros: a copy of the whole structure could carry the padding after the sign, and
    // the union's words that a year-month type leaves unused, into the application's buffer undefined.
    unsigned char image[sizeof(SQL_INTERVAL_STRUCT)] = {};
    const auto put = [&image](std::size_t in_offset, const auto& in_field)
    { std::memcpy(image + in_offset, &in_field, sizeof(in_field)); };
    put(offsetof(SQL_INTERVAL_STRUCT, interval_type), in_struct.interval_type);
    put(offsetof(SQL_INTERVAL_STRUCT, interval_sign), in_struct.interval_sign);
    constexpr std::size_t FIELDS = offsetof(SQL_INTERVAL_STRUCT, intval);
    const SQLINTERVAL type = in_struct.interval_type;
    if ((SQL_IS_YEAR == type) || (SQL_IS_MONTH == type) || (SQL_IS_YEAR_TO_MONTH == type))
    {
        const SQL_YEAR_MONTH_STRUCT& fields = in_struct.intval.year_month;
        put(FIELDS + offsetof(SQL_YEAR_MONTH_STRUCT, year), fields.year);
        put(FIELDS + offsetof(SQL_YEAR_MONTH_STRUCT, month), fields.month);
    }
    else
    {
        const SQL_DAY_SECOND_STRUCT& fields = in_struct.intval.day_second;
        put(FIELDS + offsetof(SQL_DAY_SECOND_STRUCT, day), fields.day);
        put(FIELDS + offsetof(SQL_DAY_SECOND_STRUCT, hour), fields.hour);
        put(FIELDS + offsetof(SQL_DAY_SECOND_STRUCT, minute), fields.minute);
        put(FIELDS + offsetof(SQL_DAY_SECOND_STRUCT, second), fields.second);
        put(FIELDS + offsetof(SQL_DAY_SECOND_STRUCT, fraction), fields.fraction);
    }
    std::memcpy(out_target, image, sizeof(image));
}
} // namespace Velmo::Support
