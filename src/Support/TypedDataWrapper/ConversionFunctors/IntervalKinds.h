#pragma once
// The thirteen interval kinds as the conversion kernels see them: the interval-literal parser's type code,
// the ODBC SQL_IS_ code, the fields a value of the kind holds, and the layout of its TDW value. Every
// interval kernel works from this one table instead of one routine per kind.

#include "Support/IntervalParser/IntervalData.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <sqltypes.h>

#include <array>
#include <bit>
#include <cstdint>

namespace Velmo::Support
{
static_assert(sizeof(SQL_INTERVAL_STRUCT) == 28, "the ODBC interval structure is 28 bytes");

// Field bits of an interval value: day-time values use DAY to SECOND, year-month values YEAR and MONTH.
enum IntervalFieldBits : std::uint32_t
{
    INTERVAL_FIELD_DAY = 1,
    INTERVAL_FIELD_HOUR = 2,
    INTERVAL_FIELD_MINUTE = 4,
    INTERVAL_FIELD_SECOND = 8,
    INTERVAL_FIELD_YEAR = 1,
    INTERVAL_FIELD_MONTH = 2
};

struct IntervalKindInfo
{
    IntervalTypeCode m_code;
    SQLINTERVAL m_sqlIs;
    TDWType m_sqlType;
    TDWType m_cType;
    // The fields of the kind (bits above); they are always contiguous.
    std::uint32_t m_fields;
    bool m_isYearMonth;
};

// Indexed by IntervalTypeCode.
inline constexpr std::array<IntervalKindInfo, 13> INTERVAL_KINDS = {{
    {INTERVAL_TYPE_MONTH, SQL_IS_MONTH, TDW_SQL_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH, 2, true},
    {INTERVAL_TYPE_YEAR, SQL_IS_YEAR, TDW_SQL_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR, 1, true},
    {INTERVAL_TYPE_YEAR_TO_MONTH, SQL_IS_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH,
     TDW_C_INTERVAL_YEAR_TO_MONTH, 3, true},
    {INTERVAL_TYPE_DAY, SQL_IS_DAY, TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_DAY, 1, false},
    {INTERVAL_TYPE_HOUR, SQL_IS_HOUR, TDW_SQL_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR, 2, false},
    {INTERVAL_TYPE_MINUTE, SQL_IS_MINUTE, TDW_SQL_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE, 4, false},
    {INTERVAL_TYPE_SECOND, SQL_IS_SECOND, TDW_SQL_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND, 8, false},
    {INTERVAL_TYPE_DAY_TO_HOUR, SQL_IS_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR,
     3, false},
    {INTERVAL_TYPE_DAY_TO_MINUTE, SQL_IS_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
     TDW_C_INTERVAL_DAY_TO_MINUTE, 7, false},
    {INTERVAL_TYPE_DAY_TO_SECOND, SQL_IS_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND,
     TDW_C_INTERVAL_DAY_TO_SECOND, 15, false},
    {INTERVAL_TYPE_HOUR_TO_MINUTE, SQL_IS_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
     TDW_C_INTERVAL_HOUR_TO_MINUTE, 6, false},
    {INTERVAL_TYPE_HOUR_TO_SECOND, SQL_IS_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND,
     TDW_C_INTERVAL_HOUR_TO_SECOND, 14, false},
    {INTERVAL_TYPE_MINUTE_TO_SECOND, SQL_IS_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
     TDW_C_INTERVAL_MINUTE_TO_SECOND, 12, false},
}};

constexpr const IntervalKindInfo& GetIntervalKind(IntervalTypeCode in_code)
{
    return INTERVAL_KINDS[static_cast<std::size_t>(in_code)];
}

// INTERVAL_TYPE_INVALID for a type that is no interval.
constexpr IntervalTypeCode IntervalKindOfType(TDWType in_type)
{
    for (const IntervalKindInfo& kind : INTERVAL_KINDS)
    {
        if ((kind.m_sqlType == in_type) || (kind.m_cType == in_type))
            return kind.m_code;
    }
    return INTERVAL_TYPE_INVALID;
}

constexpr bool IsSingleFieldInterval(IntervalTypeCode in_code)
{
    const std::uint32_t fields = GetIntervalKind(in_code).m_fields;
    return 0 == (fields & (fields - 1));
}

constexpr bool HasSecondsField(IntervalTypeCode in_code)
{
    return !GetIntervalKind(in_code).m_isYearMonth && (0 != (GetIntervalKind(in_code).m_fields & 8));
}

// Byte size of the kind's TDW value: its fields, a fraction for kinds with seconds, and the sign in a last
// word.
constexpr std::int32_t IntervalImageSize(IntervalTypeCode in_code)
{
    return 4 * (std::popcount(GetIntervalKind(in_code).m_fields) + (HasSecondsField(in_code) ? 1 : 0) + 1);
}

// An interval value of any kind: the fields by position (day, hour, minute, second; or year, month), the
// fraction in units of the value's seconds precision, and the sign.
struct IntervalValue
{
    std::uint32_t m_fields[4] = {};
    std::uint32_t m_fraction = 0;
    bool m_isNegative = false;
};

// Reads the TDW value of a kind (its layout as above).
IntervalValue LoadIntervalValue(const void* in_source, IntervalTypeCode in_code) noexcept;

// Reads the fields of a kind from an application's SQL_INTERVAL_STRUCT (the fraction for kinds with seconds);
// the other fields and the structure's type code are not read. A sign of 1 is negative, any other value not.
IntervalValue LoadIntervalStruct(const void* in_source, IntervalTypeCode in_code) noexcept;

// An interval re-expressed in the fields of another kind of its family: the whole amount in the finest unit
// (seconds or months), exact in 64 bits, split from the target's first field down. The first field may need
// more than 32 bits. Dropped: a remainder below the target's last field, or the fraction of a source with
// seconds when the target has none; between two kinds with seconds the fraction is the caller's to rescale.
struct IntervalReexpression
{
    std::uint64_t m_fields[4] = {};
    bool m_isDropped = false;
};
IntervalReexpression ReexpressInterval(const IntervalValue& in_value, IntervalTypeCode in_sourceCode,
                                       IntervalTypeCode in_targetCode) noexcept;

// Writes the TDW value of a kind: its fields, the fraction of a kind with seconds, the sign byte (0 or 1) and
// zero padding, IntervalImageSize bytes in all.
void StoreIntervalValue(void* out_target, IntervalTypeCode in_code, const IntervalValue& in_value) noexcept;

// A zeroed SQL_INTERVAL_STRUCT of the type with the sign set and no fields.
SQL_INTERVAL_STRUCT MakeIntervalStruct(SQLINTERVAL in_sqlIs, bool in_isNegative) noexcept;
inline SQL_INTERVAL_STRUCT MakeIntervalStruct(IntervalTypeCode in_code, bool in_isNegative) noexcept
{
    return MakeIntervalStruct(GetIntervalKind(in_code).m_sqlIs, in_isNegative);
}

// Stores the fields of the kind from an interval value (fraction included for kinds with seconds).
void SetIntervalFields(SQL_INTERVAL_STRUCT& io_struct, IntervalTypeCode in_code,
                       const IntervalValue& in_value) noexcept;

// The one field of a single-field kind.
void SetSingleIntervalField(SQL_INTERVAL_STRUCT& io_struct, SQLINTERVAL in_sqlIs,
                            std::uint32_t in_value) noexcept;

// Writes the structure into an application buffer (nothing for a null target).
void StoreIntervalStruct(void* out_target, const SQL_INTERVAL_STRUCT& in_struct) noexcept;
} // namespace Velmo::Support
