#pragma once
// Result values as canonical text, for comparing what the driver read with the seed of the test server's
// all_types table (written by all_types_page.py in the same form), and that script's output.

#include "DataEngine/PRValueReader.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Velmo::Ravori::Testing
{
using namespace Velmo::Support;

class ValueHolders
{
  public:
    ValueHolders() { m_metadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities); }

    // A holder as a result-set column of the SQL type has it: character data in UTF-8 (narrow) or UTF-16,
    // day-to-second fractions in milliseconds.
    SqlData& Make(std::int16_t in_sqlType)
    {
        m_metadata.push_back(m_metadataFactory.CreateNewSqlTypeMetadata(in_sqlType));
        SqlTypeMetadata* metadata = m_metadata.back().Get();
        if (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType)
            metadata->SetPrecision(3);
        m_data.push_back(m_dataFactory.CreateNewSqlData(metadata));
        return *m_data.back();
    }

  private:
    SqlDataTypeUtilities m_sqlUtilities;
    SqlTypeMetadataFactory m_metadataFactory{ENC_UTF8, ENC_UTF16_LE};
    SqlDataFactory m_dataFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_metadata;
    std::vector<AutoPtr<SqlData>> m_data;
};

template <class T> inline const T& Held(SqlData& in_data)
{
    return *static_cast<const T*>(in_data.GetBuffer());
}

inline std::string Printf(const char* in_format, auto... in_values)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), in_format, in_values...);
    return buffer;
}

// The holder's value in the canonical text of all_types_page.py.
inline std::string Canonical(SqlData& in_data)
{
    if (in_data.IsNull())
        return "NULL";
    switch (in_data.GetMetadata()->GetTDWType())
    {
    case TDW_SQL_BIT:
        return std::to_string(Held<std::uint8_t>(in_data));
    case TDW_SQL_STINYINT:
        return std::to_string(Held<std::int8_t>(in_data));
    case TDW_SQL_SSMALLINT:
        return std::to_string(Held<std::int16_t>(in_data));
    case TDW_SQL_SINTEGER:
        return std::to_string(Held<std::int32_t>(in_data));
    case TDW_SQL_SBIGINT:
        return std::to_string(Held<std::int64_t>(in_data));
    case TDW_SQL_REAL:
        return Printf("%.9g", static_cast<double>(Held<float>(in_data)));
    case TDW_SQL_DOUBLE:
        return Printf("%.17g", Held<double>(in_data));
    case TDW_SQL_DECIMAL:
        return Held<TDWExactNumericType>(in_data).ToString(true);
    case TDW_SQL_CHAR:
    case TDW_SQL_VARCHAR:
        return std::string(static_cast<const char*>(in_data.GetBuffer()), in_data.GetLength());
    case TDW_SQL_WCHAR:
    case TDW_SQL_WVARCHAR:
        return velmo_wstring(in_data.GetBuffer(), static_cast<std::int32_t>(in_data.GetLength()),
                             in_data.GetMetadata()->GetEncoding())
            .GetAsUTF8();
    case TDW_SQL_VARBINARY:
    {
        std::string hex;
        for (std::uint32_t i = 0; i < in_data.GetLength(); ++i)
            hex += Printf("%02x", static_cast<const std::uint8_t*>(in_data.GetBuffer())[i]);
        return hex;
    }
    case TDW_SQL_TYPE_DATE:
    {
        const auto& d = Held<TDWDate>(in_data);
        return Printf("%04d-%02u-%02u", d.m_year, d.m_month, d.m_day);
    }
    case TDW_SQL_TYPE_TIME:
    {
        const auto& t = Held<TDWTime>(in_data);
        return Printf("%02u:%02u:%02u.%09u", t.m_hour, t.m_minute, t.m_second, t.m_fraction);
    }
    case TDW_SQL_TYPE_TIMESTAMP:
    {
        const auto& t = Held<TDWTimestamp>(in_data);
        return Printf("%04d-%02u-%02u %02u:%02u:%02u.%09u", t.m_year, t.m_month, t.m_day, t.m_hour,
                      t.m_minute, t.m_second, t.m_fraction);
    }
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
    {
        const auto& i = Held<TDWYearMonthInterval>(in_data);
        return Printf("%s%u-%u", i.m_isNegative ? "-" : "", i.m_year, i.m_month);
    }
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
    {
        const auto& i = Held<TDWDaySecondInterval>(in_data);
        return Printf("%s%u %02u:%02u:%02u.%03u", i.m_isNegative ? "-" : "", i.m_day, i.m_hour, i.m_minute,
                      i.m_second, i.m_fraction);
    }
    default:
        return "?";
    }
}

inline std::vector<std::string> RunScript(const char* in_name)
{
    const std::string command =
        std::string("/usr/bin/python3 '") + VELMO_TEST_DATA_DIR + "/../DataEngine/" + in_name + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (nullptr == pipe)
        return lines;
    std::string line;
    for (int c = std::fgetc(pipe); EOF != c; c = std::fgetc(pipe))
    {
        if ('\n' == c)
        {
            lines.push_back(line);
            line.clear();
        }
        else
        {
            line += static_cast<char>(c);
        }
    }
    EXPECT_EQ(0, pclose(pipe));
    return lines;
}
} // namespace Velmo::Ravori::Testing
