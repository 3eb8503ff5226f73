#include "ODBC/Cursor/CursorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::GetDataTestFile
{
namespace
{
using namespace ODBCTest;
using DescriptorTest::Fails;
using DescriptorTest::Failure;

// Text with characters of one, two, three and four UTF-8 bytes (the last a surrogate pair in UTF-16).
const std::string MIXED_TEXT = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";

std::size_t WideUnit()
{
    return Support::EncodingInfo::GetNumBytesInCodeUnit(Support::velmo_wstring::GetDriverManagerEncoding());
}

// The bytes of a terminated text of code units of in_unit bytes, before the terminator.
std::string Terminated(const char* in_buffer, std::size_t in_size, std::size_t in_unit)
{
    std::size_t length = 0;
    while ((length + in_unit <= in_size) &&
           (std::string(in_buffer + length, in_unit) != std::string(in_unit, '\0')))
        length += in_unit;
    return std::string(in_buffer, length);
}

class GetDataTest : public CursorTest
{
  protected:
    // A cursor on the first row of a one-column table of the value.
    void OnValue(const TestColumn& in_column, const TestValue& in_value)
    {
        Open({in_column}, {{in_value}});
        ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    }

    // SQLGetData on column 1 into buffers of the size until the value is complete; the joined text (as the
    // C type's bytes). Every call writes inside its buffer and reports 01004 while the value goes on; a wide
    // piece that goes on fills its buffer less the terminator, a surrogate pair split when it falls at the
    // end.
    std::string ReadInChunks(std::int16_t in_cType, std::size_t in_size)
    {
        // SQL_C_DEFAULT stands for SQL_C_WCHAR on the wide columns read here.
        const std::size_t unit = (SQL_C_CHAR == in_cType) ? 1 : WideUnit();
        std::string joined;
        for (int call = 0; call < 1000000; ++call)
        {
            GuardedBuffer buffer(in_size);
            SQLLEN length = UNTOUCHED;
            const SQLRETURN result = GetData(1, in_cType, buffer.Data(), buffer.Size(), &length);
            EXPECT_TRUE(buffer.GuardsIntact());
            const std::string piece = Terminated(buffer.Data(), in_size, unit);
            joined += piece;
            if (SQL_SUCCESS == result)
            {
                EXPECT_EQ(static_cast<SQLLEN>(piece.size()), length);
                break;
            }
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, result);
            EXPECT_EQ(std::vector<std::string>{"01004@1,1"}, Cells());
            if (SQL_C_CHAR != in_cType)
            {
                EXPECT_EQ((in_size / unit - 1) * unit, piece.size());
            }
            EXPECT_TRUE((SQL_NO_TOTAL == length) || (length > static_cast<SQLLEN>(piece.size())));
            if (piece.empty())
            {
                ADD_FAILURE() << "no progress";
                break;
            }
        }
        char probe[8];
        SQLLEN length = UNTOUCHED;
        EXPECT_EQ(SQL_NO_DATA, GetData(1, in_cType, probe, sizeof(probe), &length));
        return joined;
    }
};

// Character values read in chunks of every size, narrow and wide, with characters of every UTF-8 length:
// the chunks join into the value, cut only between whole characters when transcoded.
TEST_F(GetDataTest, TextInChunksOfEverySize)
{
    const std::string text = MIXED_TEXT + MIXED_TEXT + MIXED_TEXT;
    const std::string wide = Encode(text, Support::velmo_wstring::GetDriverManagerEncoding());
    struct Case
    {
        TestColumn m_column;
        std::int16_t m_cType;
        std::string m_expected;
        std::size_t m_smallest;
    };
    const std::vector<Case> cases = {
        {{"V", SQL_VARCHAR, 100}, SQL_C_CHAR, text, 2},
        {{"V", SQL_VARCHAR, 100}, SQL_C_WCHAR, wide, 3 * WideUnit()},
        {{"W", SQL_WVARCHAR, 100}, SQL_C_CHAR, text, 5},
        {{"W", SQL_WVARCHAR, 100}, SQL_C_WCHAR, wide, 2 * WideUnit()},
        {{"W", SQL_WVARCHAR, 100}, SQL_C_DEFAULT, wide, 2 * WideUnit()},
    };
    for (const Case& c : cases)
    {
        for (std::size_t size = c.m_smallest; size <= c.m_expected.size() + 4; ++size)
        {
            SCOPED_TRACE(std::to_string(c.m_column.m_sqlType) + " as " + std::to_string(c.m_cType) +
                         ", buffer " + std::to_string(size));
            OnValue(c.m_column, text);
            EXPECT_EQ(c.m_expected, ReadInChunks(c.m_cType, size));
        }
    }
}

// A value over 64 KiB arrives whole in chunks of a page, and in one call into a buffer that holds it.
TEST_F(GetDataTest, AValueOver64KiB)
{
    std::string value;
    for (int i = 0; value.size() < 70000; ++i)
        value += std::to_string(i) + MIXED_TEXT;
    for (const std::size_t size : {std::size_t{4096}, value.size() + 1})
    {
        SCOPED_TRACE(size);
        OnValue({"V", SQL_VARCHAR, 100000}, value);
        EXPECT_EQ(value, ReadInChunks(SQL_C_CHAR, size));
    }
    OnValue({"V", SQL_VARCHAR, 100000}, value);
    EXPECT_EQ(Encode(value, Support::velmo_wstring::GetDriverManagerEncoding()),
              ReadInChunks(SQL_C_WCHAR, 4096));
}

// A buffer of no bytes asks for the length only: the value's whole length and 01004; the next call reads the
// value from its first character.
TEST_F(GetDataTest, ABufferOfNoBytesStartsNothing)
{
    OnValue({"V", SQL_VARCHAR, 100}, std::string("abcdef"));
    SQLLEN length = UNTOUCHED;
    char none = '\x7F';
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, GetData(1, SQL_C_CHAR, &none, 0, &length));
    EXPECT_EQ(6, length);
    EXPECT_EQ('\x7F', none);
    EXPECT_EQ(std::vector<std::string>{"01004@1,1"}, Cells());
    EXPECT_EQ("abcdef", ReadInChunks(SQL_C_CHAR, 4));

    // An empty value is whole in it: read, and the next call has no data.
    OnValue({"B", SQL_VARBINARY, 100}, std::string());
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_BINARY, &none, 0, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_BINARY, &none, 0, &length));
}

// A fixed-width column is read whole by the first call; the next says SQL_NO_DATA. The converter kept for
// the column takes each call's buffer length: 100 bytes on one row, 8 on the next.
TEST_F(GetDataTest, FixedWidthValuesOncePerRowInTheBufferOfTheCall)
{
    Open({{"I", SQL_INTEGER}}, {{std::string("12345")}, {std::string("-1234567890")}, {std::string("7")}});
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    GuardedBuffer large(100);
    SQLLEN length = UNTOUCHED;
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_CHAR, large.Data(), large.Size(), &length));
    EXPECT_EQ(std::string("12345\0", 6), large.Bytes(6));
    EXPECT_EQ(5, length);
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_CHAR, large.Data(), large.Size(), &length));

    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    GuardedBuffer small(8);
    EXPECT_EQ("22003",
              Fails([&] { GetData(1, SQL_C_CHAR, small.Data(), small.Size(), &length); }).m_sqlState);
    EXPECT_TRUE(small.GuardsIntact());

    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    SQLINTEGER number = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_SLONG, &number, 0, &length));
    EXPECT_EQ(7, number);
    // A fixed-length type ignores the buffer length: that call read the value.
    EXPECT_EQ(SQL_NO_DATA, GetData(1, SQL_C_SLONG, &number, 0, &length));
}

// NULL values: SQL_NULL_DATA in the indicator; without an indicator 22002 and SQL_ERROR.
TEST_F(GetDataTest, NullValues)
{
    for (const std::int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_SLONG})
    {
        SCOPED_TRACE(cType);
        OnValue({"V", SQL_VARCHAR, 100}, std::nullopt);
        GuardedBuffer buffer(8);
        SQLLEN indicator = UNTOUCHED;
        EXPECT_EQ(SQL_SUCCESS, GetData(1, cType, buffer.Data(), buffer.Size(), &indicator));
        EXPECT_EQ(SQL_NULL_DATA, indicator);
        OnValue({"V", SQL_VARCHAR, 100}, std::nullopt);
        EXPECT_EQ(SQL_ERROR, GetData(1, cType, buffer.Data(), buffer.Size(), nullptr));
        EXPECT_EQ(std::vector<std::string>{"22002@1,1"}, Cells());
        EXPECT_EQ(std::string(8, '\xFF'), buffer.Bytes(8));
    }
}

// After a row set of three rows SQLGetData refuses; a following row set of one row with the same bindings
// makes the unbound columns readable again.
TEST_F(GetDataTest, RowSetOfThreeThenOneThenGetData)
{
    std::vector<TestRow> table;
    for (int row = 1; row <= 5; ++row)
        table.push_back({std::to_string(row), "second " + std::to_string(row)});
    for (const bool isRestricted : {false, true})
    {
        SCOPED_TRACE(isRestricted ? "restricted" : "unrestricted");
        Open({{"A", SQL_VARCHAR, 10}, {"B", SQL_VARCHAR, 20}}, table, isRestricted);
        BoundRows rows({{SQL_C_CHAR, 4}}, 3);
        rows.Bind(*m_ard);
        char buffer[16];
        SQLLEN length = UNTOUCHED;
        EXPECT_EQ(SQL_SUCCESS, Fetch(3));
        EXPECT_EQ((Failure{"HY109", "InvalidCursorPos"}),
                  Fails([&] { GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length); }));
        EXPECT_EQ(SQL_SUCCESS, Fetch(1));
        EXPECT_EQ("4/1", rows.Render(0, 1));
        EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length));
        EXPECT_STREQ("second 4", buffer);
    }
}

// What SQLGetData refuses, and with which state.
TEST_F(GetDataTest, RefusedCalls)
{
    const std::vector<TestColumn> columns = {
        {"A", SQL_VARCHAR, 100}, {"B", SQL_INTEGER}, {"C", SQL_VARCHAR, 100}};
    const std::vector<TestRow> table = {{std::string("abcdefgh"), std::string("1"), std::string("c")}};
    char buffer[4];
    SQLLEN length = 0;
    const auto get = [&](std::uint16_t in_column, std::int16_t in_cType) {
        return [=, this, &buffer, &length] { GetData(in_column, in_cType, buffer, sizeof(buffer), &length); };
    };
    struct Case
    {
        const char* m_name;
        bool m_isRestricted;
        // Runs before the refused call.
        std::function<void()> m_before;
        std::function<void()> m_call;
        Failure m_failure;
    };
    const auto fetch = [this] { ASSERT_EQ(SQL_SUCCESS, Fetch(1)); };
    const std::vector<Case> cases = {
        {"the bookmark column", false, fetch, get(0, SQL_C_CHAR), {"07009", "BookmarkColumnNotSupported"}},
        {"a column past the result", false, fetch, get(4, SQL_C_CHAR), {"07009", "InvalidColNumInResultSet"}},
        {"before the first row set", false, [] {}, get(1, SQL_C_CHAR), {"07009", "InvalidColNumInResultSet"}},
        {"after the last row",
         false,
         [this]
         {
             ASSERT_EQ(SQL_SUCCESS, Fetch(1));
             ASSERT_EQ(SQL_NO_DATA, Fetch(1));
         },
         get(1, SQL_C_CHAR),
         {"24000", "InvalidCursorPos"}},
        {"restricted: a column before the last one read",
         true,
         [&]
         {
             ASSERT_EQ(SQL_SUCCESS, Fetch(1));
             get(3, SQL_C_CHAR)();
         },
         get(1, SQL_C_CHAR),
         {"07009", "NotAllowedToGetSpecifiedColumn"}},
        {"another C type while a value is read in parts",
         false,
         [&]
         {
             ASSERT_EQ(SQL_SUCCESS, Fetch(1));
             get(1, SQL_C_CHAR)();
         },
         get(1, SQL_C_WCHAR),
         {"HY000", "ChangeTypesInMultipartSQLGetDataNotSupported"}},
        {"SQL_ARD_TYPE without a record", false, fetch, get(1, SQL_ARD_TYPE), {"07009", "InvalidDescIndex"}},
        {"a C type the column cannot take",
         false,
         fetch,
         get(2, SQL_C_GUID),
         {"07006", "DataConvNotSupported"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Open(columns, table, c.m_isRestricted);
        c.m_before();
        EXPECT_EQ(c.m_failure, Fails(c.m_call));
    }
}

// Reading again: a part-wise value goes on where it stopped and then says SQL_NO_DATA; in restricted mode a
// column may be read twice, and after a refused call a finished value is refused instead of SQL_NO_DATA.
TEST_F(GetDataTest, ReadingAColumnAgain)
{
    Open({{"A", SQL_VARCHAR, 100}, {"B", SQL_VARCHAR, 100}}, {{std::string("abcdef"), std::string("x")}},
         true);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    char buffer[4];
    SQLLEN length = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_EQ(SQL_NO_DATA, GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_EQ((Failure{"07009", "NotAllowedToGetSpecifiedColumn"}),
              Fails([&] { GetData(1, SQL_C_CHAR, buffer, sizeof(buffer), &length); }));
    EXPECT_EQ((Failure{"07009", "NotAllowedToGetSpecifiedColumn"}),
              Fails([&] { GetData(2, SQL_C_CHAR, buffer, sizeof(buffer), &length); }));
}

// SQL_ARD_TYPE takes the C type of the column's ARD record, and a later one after the record is bound
// again; SQL_C_DEFAULT takes the column's default C type.
TEST_F(GetDataTest, TypesFromTheARD)
{
    Open({{"I", SQL_INTEGER}, {"V", SQL_VARCHAR, 100}}, {{std::string("41"), std::string("first")},
                                                         {std::string("42"), std::string("second")},
                                                         {std::string("43"), std::string("third")}});
    SQLINTEGER bound = 0;
    m_ard->BindColumn(1, SQL_C_SLONG, &bound, 0, nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    SQLINTEGER number = 0;
    SQLLEN length = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_ARD_TYPE, &number, sizeof(number), &length));
    EXPECT_EQ(41, number);
    char text[16] = {};
    EXPECT_EQ(SQL_SUCCESS, GetData(2, SQL_C_DEFAULT, text, sizeof(text), &length));
    EXPECT_STREQ("first", text);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    number = 0;
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_C_DEFAULT, &number, sizeof(number), &length));
    EXPECT_EQ(42, number);
    EXPECT_EQ(42, bound);

    char boundText[8] = {};
    m_ard->BindColumn(1, SQL_C_CHAR, boundText, sizeof(boundText), nullptr);
    ASSERT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_STREQ("43", boundText);
    char again[8] = {};
    EXPECT_EQ(SQL_SUCCESS, GetData(1, SQL_ARD_TYPE, again, sizeof(again), &length));
    EXPECT_STREQ("43", again);
    EXPECT_EQ(2, length);
}
} // namespace
} // namespace Velmo::ODBC::GetDataTestFile
