// Result values into SqlData: every column of the test server's all_types table equals its seed (read
// independently of the wire by all_types_page.py), and the edge rules of the reader.

#include "DataEngine/PRTypeMapping.h"
#include "DataEngine/PRValueReader.h"

#include "DSI/DSIException.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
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

using namespace Velmo::Ravori;
using namespace Velmo::Support;

namespace
{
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

template <class T> const T& Held(SqlData& in_data)
{
    return *static_cast<const T*>(in_data.GetBuffer());
}

std::string Printf(const char* in_format, auto... in_values)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), in_format, in_values...);
    return buffer;
}

// The holder's value in the canonical text of all_types_page.py.
std::string Canonical(SqlData& in_data)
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
                             ENC_UTF16_LE)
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

std::vector<std::string> RunScript(const char* in_name)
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

// Reads one value of the given SQL type from JSON text.
SqlData& Read(ValueHolders& io_holders, std::int16_t in_sqlType, const std::string& in_json)
{
    PRJsonDocument document;
    EXPECT_TRUE(document.Parse("[" + in_json + "]")) << in_json;
    SqlData& data = io_holders.Make(in_sqlType);
    ReadRavoriValue(document.GetRoot().At(0), 0, &data, 0, -1);
    return data;
}

std::string ErrorKeyOf(std::int16_t in_sqlType, const std::string& in_row, std::size_t in_index)
{
    ValueHolders holders;
    PRJsonDocument document;
    EXPECT_TRUE(document.Parse(in_row));
    try
    {
        ReadRavoriValue(document.GetRoot().At(in_index), static_cast<std::uint16_t>(in_index),
                        &holders.Make(in_sqlType), 0, -1);
    }
    catch (const ErrorException& exception)
    {
        return exception.GetMessageKeyOrText().GetAsUTF8();
    }
    return "none";
}
} // namespace

TEST(PRValueReaderTest, AllTypesEqualTheSeed)
{
    const std::vector<std::string> lines = RunScript("all_types_page.py");
    ASSERT_EQ(2u, lines.size());
    PRJsonDocument page;
    ASSERT_TRUE(page.Parse(lines[0]));
    PRJsonDocument expected;
    ASSERT_TRUE(expected.Parse(lines[1]));
    const PRJsonValue columns = page.GetRoot().Member("columns");
    const PRJsonValue rows = page.GetRoot().Member("data");
    ASSERT_EQ(4u, rows.Size());
    for (const bool isUnicode : {true, false})
    {
        for (std::size_t column = 0; column < columns.Size(); ++column)
        {
            const std::string type = columns.At(column).Member("type").GetString().value_or("");
            const std::int16_t sqlType =
                MapRavoriTypeToSqlType(velmo_wstring::FromUTF8(type.c_str()), isUnicode);
            for (std::size_t row = 0; row < rows.Size(); ++row)
            {
                ValueHolders holders;
                SqlData& data = holders.Make(sqlType);
                ReadRavoriValue(rows.At(row).At(column), static_cast<std::uint16_t>(column), &data, 0, -1);
                EXPECT_EQ(expected.GetRoot().At(row).At(column).GetString().value_or("?"), Canonical(data))
                    << type << " row " << row << (isUnicode ? " wide" : " narrow");
            }
        }
    }
}

TEST(PRValueReaderTest, EdgeRules)
{
    ValueHolders holders;
    // Narrow text keeps the bytes after a NUL character.
    EXPECT_EQ(std::string("a\0b", 3), Canonical(Read(holders, SQL_VARCHAR, "\"a\\u0000b\"")));
    EXPECT_EQ(std::string("a\0b", 3), Canonical(Read(holders, SQL_WVARCHAR, "\"a\\u0000b\"")));
    // Day-to-second fractions are milliseconds whatever digits the text has.
    EXPECT_EQ("0 00:00:00.500", Canonical(Read(holders, SQL_INTERVAL_DAY_TO_SECOND, "\"0 00:00:00.5\"")));
    EXPECT_EQ("-2 01:02:03.050", Canonical(Read(holders, SQL_INTERVAL_DAY_TO_SECOND, "\"-2 01:02:03.05\"")));
    EXPECT_EQ("0 00:00:01.000", Canonical(Read(holders, SQL_INTERVAL_DAY_TO_SECOND, "\"0 00:00:01\"")));
    // Twelve fraction digits are cut to nine.
    EXPECT_EQ("2001-08-22 03:04:05.321456789",
              Canonical(Read(holders, SQL_TYPE_TIMESTAMP, "\"2001-08-22 03:04:05.321456789999\"")));
    EXPECT_EQ("03:04:05.000000001", Canonical(Read(holders, SQL_TYPE_TIME, "\"03:04:05.000000001999\"")));
    // Doubles at full precision; the server's words for NaN and the infinities in any case.
    EXPECT_EQ("0.10000000000000001", Canonical(Read(holders, SQL_DOUBLE, "0.1")));
    EXPECT_EQ("2.2250738585072014e-308", Canonical(Read(holders, SQL_DOUBLE, "2.2250738585072014e-308")));
    EXPECT_EQ("inf", Canonical(Read(holders, SQL_DOUBLE, "\"infinity\"")));
    EXPECT_EQ("5", Canonical(Read(holders, SQL_DOUBLE, "5")));
    // Base64 gives exactly its bytes; an empty text an empty value.
    EXPECT_EQ("ff", Canonical(Read(holders, SQL_VARBINARY, "\"/w==\"")));
    SqlData& empty = Read(holders, SQL_VARBINARY, "\"\"");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(0u, empty.GetLength());
    // A boolean column holding anything but true reads 0; complex values are compact JSON text.
    EXPECT_EQ("0", Canonical(Read(holders, SQL_BIT, "1")));
    EXPECT_EQ("[1,{\"a\":null}]", Canonical(Read(holders, SQL_WVARCHAR, "[1, {\"a\": null}]")));
    EXPECT_EQ("NULL", Canonical(Read(holders, SQL_INTEGER, "null")));
    EXPECT_EQ("-1", Canonical(Read(holders, SQL_TINYINT, "255")));
}

// A short row or a value of the wrong JSON type is an unreadable answer, never a read past the row.
TEST(PRValueReaderTest, BadValuesAreParseErrors)
{
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_INTEGER, "[1]", 1));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_INTEGER, "[\"1\"]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_BIGINT, "[1.5]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_DOUBLE, "[\"x\"]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_DOUBLE, "[true]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_VARBINARY, "[\"a\"]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_VARBINARY, "[\"AA=A\"]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_VARBINARY, "[12]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_TYPE_DATE, "[20240101]", 0));
    EXPECT_EQ("PRJSONParseError", ErrorKeyOf(SQL_DECIMAL, "[[1]]", 0));
}

// Character and binary values come in pieces from an offset.
TEST(PRValueReaderTest, PiecesFromAnOffset)
{
    ValueHolders holders;
    PRJsonDocument document;
    ASSERT_TRUE(document.Parse("[\"abcdef\", \"AAECAwQF\"]"));
    SqlData& text = holders.Make(SQL_VARCHAR);
    EXPECT_TRUE(ReadRavoriValue(document.GetRoot().At(0), 0, &text, 2, 3));
    EXPECT_EQ("cde", Canonical(text));
    EXPECT_FALSE(ReadRavoriValue(document.GetRoot().At(0), 0, &text, 3, 3));
    EXPECT_EQ("def", Canonical(text));
    SqlData& bytes = holders.Make(SQL_VARBINARY);
    EXPECT_TRUE(ReadRavoriValue(document.GetRoot().At(1), 1, &bytes, 1, 2));
    EXPECT_EQ("0102", Canonical(bytes));
}
