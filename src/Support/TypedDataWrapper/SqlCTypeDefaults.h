#pragma once
// The standard defaults of each ODBC C type, written once as constexpr data and read by
// SqlCTypeMetadataFactory::SetupStandardTypeDefaults.

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <array>
#include <cstdint>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Velmo::Support::SqlCTypeDefaults
{
struct Row
{
    std::int16_t cType;
    // SQL_C_TINYINT makes signed metadata here, while TypeConversionInfo maps the code to TDW_C_UTINYINT.
    TDWType tdwType;
    bool isFixedLength;
    std::int32_t fixedSize;
    std::int32_t length;
    std::int16_t precision;
    std::int16_t scale;
    std::int32_t radix;
    TypeFlags flags;
};

inline constexpr TypeFlags INT = TYPE_FLAG_INTEGER;
inline constexpr TypeFlags DATETIME = TYPE_FLAG_DATETIME;
inline constexpr TypeFlags FRACTION = TYPE_FLAG_DATETIME | TYPE_FLAG_FRACTIONAL_SECONDS;
inline constexpr TypeFlags INTERVAL = TYPE_FLAG_INTERVAL;

inline constexpr std::int32_t INTERVAL_STRUCT_SIZE = static_cast<std::int32_t>(sizeof(SQL_INTERVAL_STRUCT));
static_assert(INTERVAL_STRUCT_SIZE == 28 && sizeof(SQL_NUMERIC_STRUCT) == 19 &&
              sizeof(SQL_TIMESTAMP_STRUCT) == 16);

constexpr Row IntervalRow(std::int16_t in_cType, TDWType in_tdwType, bool in_hasSeconds)
{
    const std::int16_t fraction = in_hasSeconds ? 6 : 0;
    return Row{in_cType, in_tdwType, true, INTERVAL_STRUCT_SIZE, 2, fraction, fraction, 0, INTERVAL};
}

// clang-format off
inline constexpr std::array<Row, 39> ROWS = {{
    // cType, TDW, fixed length, fixed size, length, precision, scale, radix, flags
    {SQL_C_CHAR, TDW_C_CHAR, false, 0, 1, 1, 0, 0, TYPE_FLAG_CHARACTER},
    {SQL_C_WCHAR, TDW_C_WCHAR, false, 0, 0, 0, 0, 0, TYPE_FLAG_WIDE_CHARACTER},
    {SQL_C_BINARY, TDW_C_BINARY, false, 0, 1, 1, 0, 0, TYPE_FLAG_BINARY},
    {SQL_C_DEFAULT, TDW_C_DEFAULT, false, 0, 0, 0, 0, 0, TYPE_FLAG_NONE},
    {SQL_C_BIT, TDW_C_BIT, true, 1, 0, 0, 0, 0, TYPE_FLAG_NONE},
    {SQL_C_NUMERIC, TDW_C_NUMERIC, true, static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT)), 38, 38, 0, 10, TYPE_FLAG_EXACT_NUMERIC},
    {SQL_C_STINYINT, TDW_C_STINYINT, true, 1, 0, 0, 0, 0, INT},
    {SQL_C_TINYINT, TDW_C_STINYINT, true, 1, 0, 0, 0, 0, INT},
    {SQL_C_UTINYINT, TDW_C_UTINYINT, true, 1, 0, 0, 0, 0, INT},
    {SQL_C_SSHORT, TDW_C_SSHORT, true, 2, 0, 0, 0, 0, INT},
    {SQL_C_SHORT, TDW_C_SSHORT, true, 2, 0, 0, 0, 0, INT},
    {SQL_C_USHORT, TDW_C_USHORT, true, 2, 0, 0, 0, 0, INT},
    {SQL_C_SLONG, TDW_C_SLONG, true, 4, 0, 0, 0, 0, INT},
    {SQL_C_LONG, TDW_C_SLONG, true, 4, 0, 0, 0, 0, INT},
    {SQL_C_ULONG, TDW_C_ULONG, true, 4, 0, 0, 0, 0, INT},
    {SQL_C_SBIGINT, TDW_C_SBIGINT, true, 8, 0, 0, 0, 0, INT},
    {SQL_C_UBIGINT, TDW_C_UBIGINT, true, 8, 0, 0, 0, 0, INT},
    {SQL_C_FLOAT, TDW_C_FLOAT, true, 4, 24, 24, 0, 2, TYPE_FLAG_APPROXIMATE_NUMERIC},
    {SQL_C_DOUBLE, TDW_C_DOUBLE, true, 8, 53, 53, 0, 2, TYPE_FLAG_APPROXIMATE_NUMERIC},
    {SQL_C_DATE, TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0, DATETIME},
    {SQL_C_TYPE_DATE, TDW_C_TYPE_DATE, true, 6, 0, 0, 0, 0, DATETIME},
    {SQL_C_TIME, TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0, FRACTION},
    {SQL_C_TYPE_TIME, TDW_C_TYPE_TIME, true, 6, 0, 0, 0, 0, FRACTION},
    {SQL_C_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, true, 16, 0, 6, 6, 0, FRACTION},
    {SQL_C_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP, true, 16, 0, 6, 6, 0, FRACTION},
    {SQL_C_GUID, TDW_C_GUID, true, 16, 16, 16, 0, 0, TYPE_FLAG_NONE},
    IntervalRow(SQL_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR, false),
    IntervalRow(SQL_C_INTERVAL_MONTH, TDW_C_INTERVAL_MONTH, false),
    IntervalRow(SQL_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY, false),
    IntervalRow(SQL_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR, false),
    IntervalRow(SQL_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE, false),
    IntervalRow(SQL_C_INTERVAL_SECOND, TDW_C_INTERVAL_SECOND, true),
    IntervalRow(SQL_C_INTERVAL_YEAR_TO_MONTH, TDW_C_INTERVAL_YEAR_TO_MONTH, false),
    IntervalRow(SQL_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_HOUR, false),
    IntervalRow(SQL_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_MINUTE, false),
    IntervalRow(SQL_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_DAY_TO_SECOND, true),
    IntervalRow(SQL_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_MINUTE, false),
    IntervalRow(SQL_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_HOUR_TO_SECOND, true),
    IntervalRow(SQL_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MINUTE_TO_SECOND, true),
}};
// clang-format on

constexpr const Row* Find(std::int16_t in_cType) noexcept
{
    for (const Row& row : ROWS)
    {
        if (row.cType == in_cType)
            return &row;
    }
    return nullptr;
}
} // namespace Velmo::Support::SqlCTypeDefaults
