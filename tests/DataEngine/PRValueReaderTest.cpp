// Result values into SqlData: every column of the test server's all_types table equals its seed (read
// independently of the wire by all_types_page.py), and the edge rules of the reader.

#include "DataEngine/CanonicalValues.h"
#include "DataEngine/PRTypeMapping.h"
#include "DataEngine/PRValueReader.h"

#include "DSI/DSIException.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace PRValueReaderTestFile
{
using namespace Velmo::Ravori;
using namespace Velmo::Support;

namespace
{
using namespace Velmo::Ravori::Testing;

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
    // Twelve fraction digits are cut to nine; the holder says so when a dropped digit was not zero.
    SqlData& stamp = Read(holders, SQL_TYPE_TIMESTAMP, "\"2001-08-22 03:04:05.321456789999\"");
    EXPECT_EQ("2001-08-22 03:04:05.321456789", Canonical(stamp));
    EXPECT_TRUE(stamp.IsFractionCut());
    SqlData& time = Read(holders, SQL_TYPE_TIME, "\"03:04:05.000000001001\"");
    EXPECT_EQ("03:04:05.000000001", Canonical(time));
    EXPECT_TRUE(time.IsFractionCut());
    EXPECT_FALSE(Read(holders, SQL_TYPE_TIME, "\"03:04:05.123456789000\"").IsFractionCut());
    EXPECT_FALSE(Read(holders, SQL_TYPE_TIMESTAMP, "\"2001-08-22 03:04:05.5\"").IsFractionCut());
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
    // Booleans as they are; complex values are compact JSON text.
    EXPECT_EQ("1", Canonical(Read(holders, SQL_BIT, "true")));
    EXPECT_EQ("0", Canonical(Read(holders, SQL_BIT, "false")));
    EXPECT_EQ("[1,{\"a\":null}]", Canonical(Read(holders, SQL_WVARCHAR, "[1, {\"a\": null}]")));
    EXPECT_EQ("NULL", Canonical(Read(holders, SQL_INTEGER, "null")));
    // Integers at the bounds of their types; reals at the largest a float holds.
    EXPECT_EQ("-128", Canonical(Read(holders, SQL_TINYINT, "-128")));
    EXPECT_EQ("32767", Canonical(Read(holders, SQL_SMALLINT, "32767")));
    EXPECT_EQ("-2147483648", Canonical(Read(holders, SQL_INTEGER, "-2147483648")));
    EXPECT_EQ("9223372036854775807", Canonical(Read(holders, SQL_BIGINT, "9223372036854775807")));
    EXPECT_EQ("3.40282347e+38", Canonical(Read(holders, SQL_REAL, "3.4028235E38")));
    // Years past 9999 as the server writes them (ISO 8601's expanded years), and before year 1.
    EXPECT_EQ("10000-01-01", Canonical(Read(holders, SQL_TYPE_DATE, "\"+10000-01-01\"")));
    EXPECT_EQ("32767-12-31", Canonical(Read(holders, SQL_TYPE_DATE, "\"+32767-12-31\"")));
    EXPECT_EQ("-10000-01-01", Canonical(Read(holders, SQL_TYPE_DATE, "\"-10000-01-01\"")));
    // and as the driver writes them, without the sign.
    EXPECT_EQ("10000-01-01", Canonical(Read(holders, SQL_TYPE_DATE, "\"10000-01-01\"")));
    // Year 0 and the leap days of the years below it, on ISO 8601's proleptic calendar as the server keeps
    // it.
    EXPECT_EQ("0000-12-31", Canonical(Read(holders, SQL_TYPE_DATE, "\"0000-12-31\"")));
    EXPECT_EQ("-004-02-29", Canonical(Read(holders, SQL_TYPE_DATE, "\"-0004-02-29\"")));
    EXPECT_EQ("-400-02-29 23:59:59.000000000",
              Canonical(Read(holders, SQL_TYPE_TIMESTAMP, "\"-0400-02-29 23:59:59\"")));
    EXPECT_EQ("10000-01-01 00:00:00.000000000",
              Canonical(Read(holders, SQL_TYPE_TIMESTAMP, "\"+10000-01-01 00:00:00.000\"")));
}

// Dates, times and timestamps in the forms the server writes, with fractions of every length up to nine
// digits (a fraction is nanoseconds, its digits padded on the right), leap days and the second 60, and texts
// next to those forms that are other values: each field as the text gives it.
TEST(PRValueReaderTest, DateTimeFieldsAsTheTextGivesThem)
{
    const struct
    {
        std::int16_t m_sqlType;
        const char* m_value;
        const char* m_expected;
    } cases[] = {
        {SQL_TYPE_DATE, "\"0001-01-01\"", "0001-01-01"},
        {SQL_TYPE_DATE, "\"2000-02-29\"", "2000-02-29"},
        {SQL_TYPE_DATE, "\"9999-12-31\"", "9999-12-31"},
        {SQL_TYPE_DATE, "\"-0001-12-31\"", "-001-12-31"},
        {SQL_TYPE_DATE, "\"12345-06-07\"", "12345-06-07"},
        {SQL_TYPE_TIME, "\"00:00:00\"", "00:00:00.000000000"},
        {SQL_TYPE_TIME, "\"23:59:60\"", "23:59:60.000000000"},
        {SQL_TYPE_TIME, "\"01:02:03.4\"", "01:02:03.400000000"},
        {SQL_TYPE_TIME, "\"01:02:03.45\"", "01:02:03.450000000"},
        {SQL_TYPE_TIME, "\"01:02:03.4567\"", "01:02:03.456700000"},
        {SQL_TYPE_TIME, "\"01:02:03.45678\"", "01:02:03.456780000"},
        {SQL_TYPE_TIME, "\"01:02:03.4567891\"", "01:02:03.456789100"},
        {SQL_TYPE_TIME, "\"01:02:03.45678912\"", "01:02:03.456789120"},
        {SQL_TYPE_TIME, "\"01:02:03.000000009\"", "01:02:03.000000009"},
        {SQL_TYPE_TIME, "\"01:02:03.0000000090\"", "01:02:03.000000009"},
        {SQL_TYPE_TIMESTAMP, "\"2024-02-29 01:02:03.4\"", "2024-02-29 01:02:03.400000000"},
        {SQL_TYPE_TIMESTAMP, "\"1969-12-31 23:59:59.99\"", "1969-12-31 23:59:59.990000000"},
        {SQL_TYPE_TIMESTAMP, "\"0000-01-01 00:00:00.00001\"", "0000-01-01 00:00:00.000010000"},
        {SQL_TYPE_TIMESTAMP, "\"2024-06-30 23:59:60.1234567\"", "2024-06-30 23:59:60.123456700"},
        {SQL_TYPE_TIMESTAMP, "\"9999-12-31 23:59:59.99999999\"", "9999-12-31 23:59:59.999999990"},
        {SQL_TYPE_TIMESTAMP, "\"-0001-12-31 23:59:59.5\"", "-001-12-31 23:59:59.500000000"},
        {SQL_TYPE_TIMESTAMP, "\"12345-01-01 00:00:00.123456789123\"", "12345-01-01 00:00:00.123456789"},
    };
    for (const auto& c : cases)
    {
        ValueHolders holders;
        EXPECT_EQ(c.m_expected, Canonical(Read(holders, c.m_sqlType, c.m_value))) << c.m_value;
    }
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

// A value of the right JSON type outside its column's type is refused as the other malformed values are:
// integers beyond their type's range, booleans that are not JSON's true or false, reals beyond a float;
// dates, times and timestamps whose fields are out of range are invalid values (22007) whatever the reader.
TEST(PRValueReaderTest, ValuesOutsideTheirColumnsTypeAreRefused)
{
    const struct
    {
        std::int16_t m_sqlType;
        const char* m_value;
        const char* m_key;
    } cases[] = {
        {SQL_TINYINT, "300", "PRJSONParseError"},
        {SQL_TINYINT, "-129", "PRJSONParseError"},
        {SQL_SMALLINT, "32768", "PRJSONParseError"},
        {SQL_INTEGER, "2147483648", "PRJSONParseError"},
        {SQL_INTEGER, "-2147483649", "PRJSONParseError"},
        {SQL_BIGINT, "18446744073709551615", "PRJSONParseError"},
        {SQL_BIGINT, "9223372036854775808", "PRJSONParseError"},
        {SQL_BIT, "1", "PRJSONParseError"},
        {SQL_BIT, "0", "PRJSONParseError"},
        {SQL_BIT, "\"true\"", "PRJSONParseError"},
        {SQL_REAL, "3.5e38", "PRJSONParseError"},
        {SQL_REAL, "-1e39", "PRJSONParseError"},
        {SQL_TYPE_DATE, "\"2024-13-01\"", "InvalidDateValue"},
        {SQL_TYPE_DATE, "\"2024-00-10\"", "InvalidDateValue"},
        {SQL_TYPE_DATE, "\"2023-02-29\"", "InvalidDateValue"},
        {SQL_TYPE_DATE, "\"-0001-02-29\"", "InvalidDateValue"},
        {SQL_TYPE_DATE, "\"0000-02-30\"", "InvalidDateValue"},
        {SQL_TYPE_TIMESTAMP, "\"-0100-02-29 00:00:00\"", "InvalidTimestampValue"},
        {SQL_TYPE_DATE, "\"+2024-01-01\"", "InvalidDateFormat"},
        {SQL_TYPE_DATE, "\"+32768-01-01\"", "DatetimeFieldOverflow"},
        {SQL_TYPE_TIME, "\"24:00:00\"", "InvalidTimeValue"},
        {SQL_TYPE_TIME, "\"12:60:00.123\"", "InvalidTimeValue"},
        {SQL_TYPE_TIMESTAMP, "\"2023-02-29 00:00:00\"", "InvalidTimestampValue"},
        {SQL_TYPE_TIMESTAMP, "\"2024-01-01 25:00:00.000\"", "InvalidTimestampValue"},
        {SQL_TYPE_TIMESTAMP, "\"2024-01-01\"", "InvalidTimestampFormat"},
        {SQL_TYPE_TIMESTAMP, "\"10:11:12\"", "InvalidTimestampFormat"},
        {SQL_TYPE_DATE, "\"2024-1a-01\"", "InvalidDateValue"},
        {SQL_TYPE_DATE, "\"2024/01/01\"", "InvalidDateFormat"},
        {SQL_TYPE_TIME, "\"12:00:0x\"", "InvalidTimeValue"},
        {SQL_TYPE_TIME, "\"12:00:00.\"", "InvalidTimeValue"},
        {SQL_TYPE_TIME, "\"12:00:00,5\"", "InvalidTimeValue"},
        {SQL_TYPE_TIMESTAMP, "\"2024-01-01T10:00:00\"", "InvalidTimestampFormat"},
        {SQL_TYPE_TIMESTAMP, "\"2024-01-01 10:00:00.\"", "InvalidTimestampValue"},
        {SQL_TYPE_TIMESTAMP, "\"2024-01-01 10:00:00.1x\"", "InvalidTimestampValue"},
        {SQL_TYPE_TIMESTAMP, "\"2024-01-01 10:00:62\"", "InvalidTimestampValue"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.m_key, ErrorKeyOf(c.m_sqlType, std::string("[") + c.m_value + "]", 0)) << c.m_value;
}

// Pieces of every size, taken in turn, join into the value read whole: text copied in place (narrow, and
// wide into UTF-8 holders), text and JSON made whole once for other holders, bytes decoded once. A new row
// (Forget) reads its value again.
TEST(PRValueReaderTest, PiecesOfEverySizeJoinIntoTheWholeValue)
{
    PRJsonDocument document;
    ASSERT_TRUE(document.Parse(R"(["a\u00e9\u20ac\ud83d\ude00z", "AAECAwQFBgc=", [1, "two", {"3": null}]])"));
    struct Case
    {
        const char* m_name;
        std::int16_t m_sqlType;
        std::uint16_t m_column;
        EncodingType m_encoding;
    };
    const Case cases[] = {
        {"narrow text", SQL_VARCHAR, 0, ENC_UTF8},
        {"wide text into UTF-8", SQL_WVARCHAR, 0, ENC_UTF8},
        {"wide text into UTF-16", SQL_WVARCHAR, 0, ENC_UTF16_LE},
        {"bytes", SQL_VARBINARY, 1, ENC_INVALID},
        {"JSON as narrow text", SQL_VARCHAR, 2, ENC_UTF8},
        {"JSON as wide text", SQL_WVARCHAR, 2, ENC_UTF16_LE},
    };
    for (const Case& c : cases)
    {
        ValueHolders holders;
        SqlData& data = holders.Make(c.m_sqlType);
        if (ENC_INVALID != c.m_encoding)
            data.GetMetadata()->SetEncoding(c.m_encoding);
        const PRJsonValue value = document.GetRoot().At(c.m_column);
        ReadRavoriValue(value, c.m_column, &data, 0, -1);
        const std::string whole(static_cast<const char*>(data.GetBuffer()), data.GetLength());
        for (std::intptr_t size = 2; size <= static_cast<std::intptr_t>(whole.size()) + 1; ++size)
        {
            SCOPED_TRACE(std::string(c.m_name) + " in pieces of " + std::to_string(size));
            PRValuePieces pieces;
            for (int row = 0; row < 2; ++row)
            {
                std::string joined;
                bool isMore = true;
                for (int call = 0; isMore && (call < 100); ++call)
                {
                    isMore = pieces.Read(value, c.m_column, &data, static_cast<std::intptr_t>(joined.size()),
                                         size);
                    EXPECT_FALSE(data.IsNull());
                    joined.append(static_cast<const char*>(data.GetBuffer()), data.GetLength());
                }
                EXPECT_EQ(whole, joined);
                pieces.Forget();
            }
        }
    }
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
} // namespace PRValueReaderTestFile
