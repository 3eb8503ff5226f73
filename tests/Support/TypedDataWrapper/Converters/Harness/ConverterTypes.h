#pragma once
// The names by which the converter tests, their data files and their behaviour tables name the TDW types
// (the enumerator without "TDW_": "SQL_SINTEGER", "C_SLONG"), the ODBC codes their metadata are made from,
// and the aliases a behaviour row may use for a family of types.

#include "Support/TypedDataWrapper/TDWType.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ConverterTest
{
using Velmo::Support::TDWType;

struct TypeName
{
    TDWType m_type;
    std::string_view m_name;
    // The ODBC code a metadata factory makes the type from (0: none), and whether a SQL integer is unsigned.
    std::int16_t m_odbcCode;
    bool m_isUnsigned;
};

// clang-format off
inline constexpr std::array<TypeName, 80> TYPE_NAMES = {{
    {Velmo::Support::TDW_C_CHAR, "C_CHAR", SQL_C_CHAR, false},
    {Velmo::Support::TDW_C_BIT, "C_BIT", SQL_C_BIT, false},
    {Velmo::Support::TDW_C_WCHAR, "C_WCHAR", SQL_C_WCHAR, false},
    {Velmo::Support::TDW_C_BINARY, "C_BINARY", SQL_C_BINARY, false},
    {Velmo::Support::TDW_C_NUMERIC, "C_NUMERIC", SQL_C_NUMERIC, false},
    {Velmo::Support::TDW_C_STINYINT, "C_STINYINT", SQL_C_STINYINT, false},
    {Velmo::Support::TDW_C_UTINYINT, "C_UTINYINT", SQL_C_UTINYINT, false},
    // No standard C metadata carries the three default-signed types: they are made from their signed twins.
    {Velmo::Support::TDW_C_TINYINT, "C_TINYINT", SQL_C_STINYINT, false},
    {Velmo::Support::TDW_C_SBIGINT, "C_SBIGINT", SQL_C_SBIGINT, false},
    {Velmo::Support::TDW_C_UBIGINT, "C_UBIGINT", SQL_C_UBIGINT, false},
    {Velmo::Support::TDW_C_SSHORT, "C_SSHORT", SQL_C_SSHORT, false},
    {Velmo::Support::TDW_C_USHORT, "C_USHORT", SQL_C_USHORT, false},
    {Velmo::Support::TDW_C_SHORT, "C_SHORT", SQL_C_SSHORT, false},
    {Velmo::Support::TDW_C_SLONG, "C_SLONG", SQL_C_SLONG, false},
    {Velmo::Support::TDW_C_ULONG, "C_ULONG", SQL_C_ULONG, false},
    {Velmo::Support::TDW_C_LONG, "C_LONG", SQL_C_SLONG, false},
    {Velmo::Support::TDW_C_FLOAT, "C_FLOAT", SQL_C_FLOAT, false},
    {Velmo::Support::TDW_C_DOUBLE, "C_DOUBLE", SQL_C_DOUBLE, false},
    {Velmo::Support::TDW_C_TYPE_DATE, "C_TYPE_DATE", SQL_C_TYPE_DATE, false},
    {Velmo::Support::TDW_C_TYPE_TIME, "C_TYPE_TIME", SQL_C_TYPE_TIME, false},
    {Velmo::Support::TDW_C_TYPE_TIMESTAMP, "C_TYPE_TIMESTAMP", SQL_C_TYPE_TIMESTAMP, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY, "C_INTERVAL_DAY", SQL_C_INTERVAL_DAY, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY_TO_HOUR, "C_INTERVAL_DAY_TO_HOUR", SQL_C_INTERVAL_DAY_TO_HOUR, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY_TO_MINUTE, "C_INTERVAL_DAY_TO_MINUTE", SQL_C_INTERVAL_DAY_TO_MINUTE, false},
    {Velmo::Support::TDW_C_INTERVAL_DAY_TO_SECOND, "C_INTERVAL_DAY_TO_SECOND", SQL_C_INTERVAL_DAY_TO_SECOND, false},
    {Velmo::Support::TDW_C_INTERVAL_HOUR, "C_INTERVAL_HOUR", SQL_C_INTERVAL_HOUR, false},
    {Velmo::Support::TDW_C_INTERVAL_HOUR_TO_MINUTE, "C_INTERVAL_HOUR_TO_MINUTE", SQL_C_INTERVAL_HOUR_TO_MINUTE, false},
    {Velmo::Support::TDW_C_INTERVAL_HOUR_TO_SECOND, "C_INTERVAL_HOUR_TO_SECOND", SQL_C_INTERVAL_HOUR_TO_SECOND, false},
    {Velmo::Support::TDW_C_INTERVAL_MINUTE, "C_INTERVAL_MINUTE", SQL_C_INTERVAL_MINUTE, false},
    {Velmo::Support::TDW_C_INTERVAL_MINUTE_TO_SECOND, "C_INTERVAL_MINUTE_TO_SECOND", SQL_C_INTERVAL_MINUTE_TO_SECOND, false},
    {Velmo::Support::TDW_C_INTERVAL_MONTH, "C_INTERVAL_MONTH", SQL_C_INTERVAL_MONTH, false},
    {Velmo::Support::TDW_C_INTERVAL_SECOND, "C_INTERVAL_SECOND", SQL_C_INTERVAL_SECOND, false},
    {Velmo::Support::TDW_C_INTERVAL_YEAR, "C_INTERVAL_YEAR", SQL_C_INTERVAL_YEAR, false},
    {Velmo::Support::TDW_C_INTERVAL_YEAR_TO_MONTH, "C_INTERVAL_YEAR_TO_MONTH", SQL_C_INTERVAL_YEAR_TO_MONTH, false},
    {Velmo::Support::TDW_C_GUID, "C_GUID", SQL_C_GUID, false},
    {Velmo::Support::TDW_C_DEFAULT, "C_DEFAULT", SQL_C_DEFAULT, false},
    {Velmo::Support::TDW_C_XML, "C_XML", 0, false},
    {Velmo::Support::TDW_C_CUSTOM, "C_CUSTOM", 0, false},
    {Velmo::Support::TDW_SQL_CHAR, "SQL_CHAR", SQL_CHAR, false},
    {Velmo::Support::TDW_SQL_VARCHAR, "SQL_VARCHAR", SQL_VARCHAR, false},
    {Velmo::Support::TDW_SQL_LONGVARCHAR, "SQL_LONGVARCHAR", SQL_LONGVARCHAR, false},
    {Velmo::Support::TDW_SQL_WCHAR, "SQL_WCHAR", SQL_WCHAR, false},
    {Velmo::Support::TDW_SQL_WVARCHAR, "SQL_WVARCHAR", SQL_WVARCHAR, false},
    {Velmo::Support::TDW_SQL_WLONGVARCHAR, "SQL_WLONGVARCHAR", SQL_WLONGVARCHAR, false},
    {Velmo::Support::TDW_SQL_BIT, "SQL_BIT", SQL_BIT, false},
    {Velmo::Support::TDW_SQL_BINARY, "SQL_BINARY", SQL_BINARY, false},
    {Velmo::Support::TDW_SQL_VARBINARY, "SQL_VARBINARY", SQL_VARBINARY, false},
    {Velmo::Support::TDW_SQL_LONGVARBINARY, "SQL_LONGVARBINARY", SQL_LONGVARBINARY, false},
    {Velmo::Support::TDW_SQL_NUMERIC, "SQL_NUMERIC", SQL_NUMERIC, false},
    {Velmo::Support::TDW_SQL_DECIMAL, "SQL_DECIMAL", SQL_DECIMAL, false},
    {Velmo::Support::TDW_SQL_STINYINT, "SQL_STINYINT", SQL_TINYINT, false},
    {Velmo::Support::TDW_SQL_UTINYINT, "SQL_UTINYINT", SQL_TINYINT, true},
    {Velmo::Support::TDW_SQL_SSMALLINT, "SQL_SSMALLINT", SQL_SMALLINT, false},
    {Velmo::Support::TDW_SQL_USMALLINT, "SQL_USMALLINT", SQL_SMALLINT, true},
    {Velmo::Support::TDW_SQL_SINTEGER, "SQL_SINTEGER", SQL_INTEGER, false},
    {Velmo::Support::TDW_SQL_UINTEGER, "SQL_UINTEGER", SQL_INTEGER, true},
    {Velmo::Support::TDW_SQL_SBIGINT, "SQL_SBIGINT", SQL_BIGINT, false},
    {Velmo::Support::TDW_SQL_UBIGINT, "SQL_UBIGINT", SQL_BIGINT, true},
    {Velmo::Support::TDW_SQL_REAL, "SQL_REAL", SQL_REAL, false},
    {Velmo::Support::TDW_SQL_FLOAT, "SQL_FLOAT", SQL_FLOAT, false},
    {Velmo::Support::TDW_SQL_DOUBLE, "SQL_DOUBLE", SQL_DOUBLE, false},
    {Velmo::Support::TDW_SQL_TYPE_DATE, "SQL_TYPE_DATE", SQL_TYPE_DATE, false},
    {Velmo::Support::TDW_SQL_TYPE_TIME, "SQL_TYPE_TIME", SQL_TYPE_TIME, false},
    {Velmo::Support::TDW_SQL_TYPE_TIMESTAMP, "SQL_TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, false},
    {Velmo::Support::TDW_SQL_INTERVAL_DAY, "SQL_INTERVAL_DAY", SQL_INTERVAL_DAY, false},
    {Velmo::Support::TDW_SQL_INTERVAL_DAY_TO_HOUR, "SQL_INTERVAL_DAY_TO_HOUR", SQL_INTERVAL_DAY_TO_HOUR, false},
    {Velmo::Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE, "SQL_INTERVAL_DAY_TO_MINUTE", SQL_INTERVAL_DAY_TO_MINUTE, false},
    {Velmo::Support::TDW_SQL_INTERVAL_DAY_TO_SECOND, "SQL_INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND, false},
    {Velmo::Support::TDW_SQL_INTERVAL_HOUR, "SQL_INTERVAL_HOUR", SQL_INTERVAL_HOUR, false},
    {Velmo::Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE, "SQL_INTERVAL_HOUR_TO_MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE, false},
    {Velmo::Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND, "SQL_INTERVAL_HOUR_TO_SECOND", SQL_INTERVAL_HOUR_TO_SECOND, false},
    {Velmo::Support::TDW_SQL_INTERVAL_MINUTE, "SQL_INTERVAL_MINUTE", SQL_INTERVAL_MINUTE, false},
    {Velmo::Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND, "SQL_INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL_MINUTE_TO_SECOND, false},
    {Velmo::Support::TDW_SQL_INTERVAL_MONTH, "SQL_INTERVAL_MONTH", SQL_INTERVAL_MONTH, false},
    {Velmo::Support::TDW_SQL_INTERVAL_SECOND, "SQL_INTERVAL_SECOND", SQL_INTERVAL_SECOND, false},
    {Velmo::Support::TDW_SQL_INTERVAL_YEAR, "SQL_INTERVAL_YEAR", SQL_INTERVAL_YEAR, false},
    {Velmo::Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH, "SQL_INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH, false},
    {Velmo::Support::TDW_SQL_GUID, "SQL_GUID", SQL_GUID, false},
    {Velmo::Support::TDW_SQL_NOTYPE, "SQL_NOTYPE", 0, false},
    {Velmo::Support::TDW_SQL_CUSTOM, "SQL_CUSTOM", 0, false},
}};
// clang-format on

inline const TypeName& TypeNameOf(TDWType in_type)
{
    for (const TypeName& name : TYPE_NAMES)
    {
        if (name.m_type == in_type)
            return name;
    }
    throw std::invalid_argument("no name for TDW code " + std::to_string(static_cast<int>(in_type)));
}

inline std::string NameOf(TDWType in_type)
{
    return std::string(TypeNameOf(in_type).m_name);
}

inline TDWType TypeNamed(std::string_view in_name)
{
    for (const TypeName& name : TYPE_NAMES)
    {
        if (name.m_name == in_name)
            return name.m_type;
    }
    throw std::invalid_argument("unknown type name " + std::string(in_name));
}

inline bool IsSqlType(TDWType in_type)
{
    return in_type > Velmo::Support::TDW_LAST_C_TYPE_CODE;
}

// Families that behaviour rows name as one: the types that convert alike on one side of a conversion.
struct TypeAlias
{
    std::string_view m_name;
    std::string_view m_members;
};

inline constexpr std::array<TypeAlias, 21> TYPE_ALIASES = {{
    {"SQL_NARROW", "SQL_CHAR SQL_VARCHAR SQL_LONGVARCHAR"},
    {"SQL_SMALL_INTEGERS", "SQL_STINYINT SQL_UTINYINT SQL_SSMALLINT SQL_USMALLINT"},
    {"SQL_LARGE_INTEGERS", "SQL_SINTEGER SQL_UINTEGER SQL_SBIGINT SQL_UBIGINT"},
    {"SQL_APPROXIMATE", "SQL_REAL SQL_FLOAT SQL_DOUBLE"},
    {"SQL_SINGLE_INTERVALS", "SQL_INTERVAL_DAY SQL_INTERVAL_HOUR SQL_INTERVAL_MINUTE SQL_INTERVAL_MONTH "
                             "SQL_INTERVAL_YEAR"},
    {"SQL_WIDE", "SQL_WCHAR SQL_WVARCHAR SQL_WLONGVARCHAR"},
    {"SQL_BINARIES", "SQL_BINARY SQL_VARBINARY SQL_LONGVARBINARY"},
    {"SQL_EXACT", "SQL_NUMERIC SQL_DECIMAL"},
    {"SQL_DOUBLES", "SQL_FLOAT SQL_DOUBLE"},
    {"C_INTEGERS",
     "C_STINYINT C_UTINYINT C_TINYINT C_SBIGINT C_UBIGINT C_SSHORT C_USHORT C_SHORT C_SLONG C_ULONG "
     "C_LONG"},
    {"C_STINYINT+", "C_STINYINT C_TINYINT"},
    {"C_SSHORT+", "C_SSHORT C_SHORT"},
    {"C_SLONG+", "C_SLONG C_LONG"},
    {"C_MULTI_INTERVALS", "C_INTERVAL_DAY_TO_HOUR C_INTERVAL_DAY_TO_MINUTE C_INTERVAL_DAY_TO_SECOND "
                          "C_INTERVAL_HOUR_TO_MINUTE C_INTERVAL_HOUR_TO_SECOND C_INTERVAL_MINUTE_TO_SECOND "
                          "C_INTERVAL_YEAR_TO_MONTH"},
    {"C_DAY_TIME_INTERVALS", "C_INTERVAL_DAY C_INTERVAL_DAY_TO_HOUR C_INTERVAL_DAY_TO_MINUTE "
                             "C_INTERVAL_DAY_TO_SECOND C_INTERVAL_HOUR C_INTERVAL_HOUR_TO_MINUTE "
                             "C_INTERVAL_HOUR_TO_SECOND C_INTERVAL_MINUTE C_INTERVAL_MINUTE_TO_SECOND "
                             "C_INTERVAL_SECOND"},
    {"C_YEAR_MONTH_INTERVALS", "C_INTERVAL_MONTH C_INTERVAL_YEAR C_INTERVAL_YEAR_TO_MONTH"},
    {"SQL_INTEGERS", "SQL_STINYINT SQL_UTINYINT SQL_SSMALLINT SQL_USMALLINT SQL_SINTEGER SQL_UINTEGER "
                     "SQL_SBIGINT SQL_UBIGINT"},
    {"C_APPROXIMATES", "C_FLOAT C_DOUBLE"},
    {"C_SINGLE_INTERVALS",
     "C_INTERVAL_DAY C_INTERVAL_HOUR C_INTERVAL_MINUTE C_INTERVAL_MONTH C_INTERVAL_SECOND "
     "C_INTERVAL_YEAR"},
    {"SQL_DAY_TIME_INTERVALS",
     "SQL_INTERVAL_DAY SQL_INTERVAL_DAY_TO_HOUR SQL_INTERVAL_DAY_TO_MINUTE "
     "SQL_INTERVAL_DAY_TO_SECOND SQL_INTERVAL_HOUR SQL_INTERVAL_HOUR_TO_MINUTE "
     "SQL_INTERVAL_HOUR_TO_SECOND SQL_INTERVAL_MINUTE SQL_INTERVAL_MINUTE_TO_SECOND "
     "SQL_INTERVAL_SECOND"},
    {"SQL_YEAR_MONTH_INTERVALS", "SQL_INTERVAL_MONTH SQL_INTERVAL_YEAR SQL_INTERVAL_YEAR_TO_MONTH"},
}};

inline std::vector<std::string> SplitWords(std::string_view in_text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < in_text.size())
    {
        const std::size_t start = in_text.find_first_not_of(' ', at);
        if (std::string_view::npos == start)
            break;
        const std::size_t end = std::min(in_text.find(' ', start), in_text.size());
        words.emplace_back(in_text.substr(start, end - start));
        at = end;
    }
    return words;
}

// The types a name stands for: the members of an alias, else the one type of that name.
inline std::vector<TDWType> ExpandTypeName(std::string_view in_name)
{
    for (const TypeAlias& alias : TYPE_ALIASES)
    {
        if (alias.m_name == in_name)
        {
            std::vector<TDWType> types;
            for (const std::string& member : SplitWords(alias.m_members))
                types.push_back(TypeNamed(member));
            return types;
        }
    }
    return {TypeNamed(in_name)};
}
} // namespace ConverterTest
