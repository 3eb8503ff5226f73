#include "ODBC/DataProcessing/ParamValueConverter.h"

#include "ODBC/InputPathTestSupport.h"
#include "ODBC/Descriptor/ParamSources.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace Velmo::ODBC::ODBCTest::ParamValueConverterTestFile
{
namespace
{
class ParamValueConverterTest : public InputPathTest
{
  protected:
    // What one conversion of parameter 1 (row 1) produced.
    struct Outcome
    {
        bool m_converted = false;
        bool m_isNull = false;
        bool m_isDefault = false;
        std::string m_value;
        std::uint32_t m_capacity = 0;
    };

    Outcome Convert(const ParamBinding& in_binding)
    {
        Bind(1, in_binding);
        AppDescriptorRecord* record = m_apd->GetRecord(1);
        record->SetOffset(SQL_PARAM_BIND_BY_COLUMN, 0, 1);
        m_source = m_ipd->MakeNewExecuteParamSource(1, true);
        // A converter serves one execution, whose types stay the same.
        m_converter.emplace(m_dsiConnection, m_diagnostics.get());
        Outcome outcome;
        outcome.m_converted =
            m_converter->Convert(record->GetRowOctetLengthPtr(), record->GetRowIndicatorPtr(),
                                 *record->GetCData(), 7, 1, *m_source);
        Support::SqlData* value = m_source->GetValue();
        outcome.m_isNull = value->IsNull();
        outcome.m_isDefault = m_source->IsInputDefaultValue();
        outcome.m_capacity = value->GetLength();
        if (outcome.m_converted && !outcome.m_isNull && !outcome.m_isDefault)
            outcome.m_value.assign(static_cast<const char*>(value->GetBuffer()), value->GetLength());
        return outcome;
    }

    void TearDown() override
    {
        m_source = Support::AutoPtr<ExecuteParamSource>();
        m_converter.reset();
        InputPathTest::TearDown();
    }

    std::optional<ParamValueConverter> m_converter;
    Support::AutoPtr<ExecuteParamSource> m_source;
};

TEST_F(ParamValueConverterTest, NullDefaultAndDataAtExecutionAreDecidedFromTheCells)
{
    char text[] = "abc";
    struct Case
    {
        const char* m_what;
        void* m_data;
        SQLLEN m_octetLength;
        SQLLEN m_indicator;
        bool m_converted;
        bool m_isNull;
        bool m_isDefault;
    };
    const Case cases[] = {
        {"NULL wins over the default", text, SQL_DEFAULT_PARAM, SQL_NULL_DATA, true, true, false},
        {"default with an NTS indicator", text, SQL_DEFAULT_PARAM, SQL_NTS, true, false, true},
        {"no data, an indicator of -4", nullptr, 3, SQL_NO_TOTAL, true, true, false},
        {"data at execution", text, SQL_DATA_AT_EXEC, 0, false, false, false},
        {"data at execution with a length", text, SQL_LEN_DATA_AT_EXEC(10), 0, false, false, false},
        {"a value", text, 3, 3, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        SQLLEN octetLength = c.m_octetLength;
        SQLLEN indicator = c.m_indicator;
        const Outcome outcome = Convert({SQL_C_CHAR, SQL_VARCHAR, 0, c.m_data, 10, &octetLength, &indicator});
        EXPECT_EQ(c.m_converted, outcome.m_converted);
        // Only a converted value that is not the default says whether it is NULL.
        EXPECT_EQ(c.m_isNull, outcome.m_converted && !outcome.m_isDefault && outcome.m_isNull);
        EXPECT_EQ(c.m_isDefault, outcome.m_isDefault);
    }
}

TEST_F(ParamValueConverterTest, ValuesAreMeasuredAndTheTargetSizedByTheColumnSize)
{
    char text[] = "0123456789";
    unsigned char bytes[] = {1, 2, 0, 3};
    struct Case
    {
        const char* m_what;
        ParamBinding m_binding;
        SQLLEN m_length;
        std::string m_value;
        std::uint32_t m_capacity;
    };
    const Case cases[] = {
        {"NTS text, no column size", {SQL_C_CHAR, SQL_VARCHAR, 0, text, 11}, SQL_NTS, "0123456789", 10},
        {"a length", {SQL_C_CHAR, SQL_VARCHAR, 0, text, 11}, 4, "0123", 4},
        {"binary NTS stops at a zero byte",
         {SQL_C_BINARY, SQL_VARBINARY, 0, bytes, 4},
         SQL_NTS,
         std::string("\x01\x02", 2),
         2},
        {"binary into a larger column",
         {SQL_C_BINARY, SQL_VARBINARY, 20, bytes, 4},
         4,
         std::string("\x01\x02\x00\x03", 4),
         4},
        {"hexadecimal text", {SQL_C_CHAR, SQL_VARBINARY, 0, text, 11}, 4, std::string("\x01\x23", 2), 2},
    };
    for (Case c : cases)
    {
        SCOPED_TRACE(c.m_what);
        SQLLEN length = c.m_length;
        c.m_binding.m_octetLength = &length;
        const Outcome outcome = Convert(c.m_binding);
        EXPECT_TRUE(outcome.m_converted);
        EXPECT_EQ(c.m_value, outcome.m_value);
        EXPECT_EQ(c.m_capacity, outcome.m_capacity);
    }
}

TEST_F(ParamValueConverterTest, ADeclaredSizeLimitsTheValueAndALongerOneIsARightTruncationError)
{
    // A character column's size counts characters, whatever bytes they take in UTF-8; a binary column's
    // counts bytes; a number must fit as text. One more is 22001 (string data, right truncated).
    char ascii[] = "0123456789";
    char utf8[] = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x"; // e acute, euro sign, a face outside the BMP, x
    unsigned char bytes[] = {1, 2, 3, 4, 5};
    std::int32_t number = 123;
    struct Case
    {
        const char* m_what;
        ParamBinding m_binding;
        SQLLEN m_length;
        const char* m_sqlState;
    };
    const Case cases[] = {
        {"four ASCII characters into 4", {SQL_C_CHAR, SQL_VARCHAR, 4, ascii, 11}, 4, nullptr},
        {"five ASCII characters into 4", {SQL_C_CHAR, SQL_VARCHAR, 4, ascii, 11}, 5, "22001"},
        {"ten ASCII characters into 4", {SQL_C_CHAR, SQL_VARCHAR, 4, ascii, 11}, 10, "22001"},
        {"three characters of nine bytes into 3", {SQL_C_CHAR, SQL_VARCHAR, 3, utf8, 11}, 9, nullptr},
        {"four characters of ten bytes into 3", {SQL_C_CHAR, SQL_VARCHAR, 3, utf8, 11}, 10, "22001"},
        {"four bytes into 4", {SQL_C_BINARY, SQL_VARBINARY, 4, bytes, 5}, 4, nullptr},
        {"five bytes into 4", {SQL_C_BINARY, SQL_VARBINARY, 4, bytes, 5}, 5, "22001"},
        {"three digits into 3", {SQL_C_SLONG, SQL_VARCHAR, 3, &number, 4}, 4, nullptr},
        {"three digits into 2", {SQL_C_SLONG, SQL_VARCHAR, 2, &number, 4}, 4, "22001"},
    };
    for (Case c : cases)
    {
        SCOPED_TRACE(c.m_what);
        SQLLEN length = c.m_length;
        c.m_binding.m_octetLength = &length;
        const Thrown thrown = CatchThrown([&] { Convert(c.m_binding); });
        if (nullptr == c.m_sqlState)
            EXPECT_EQ(Thrown{}, thrown);
        else
            EXPECT_EQ((Thrown{c.m_sqlState, thrown.m_key, 7, 1}), thrown);
    }
}

TEST_F(ParamValueConverterTest, IntegerTargetsReadTheDefaultCTypeWithItsFixedLength)
{
    std::int32_t number = -42;
    const Outcome outcome = Convert({SQL_C_DEFAULT, SQL_INTEGER, 0, &number, 0});
    ASSERT_TRUE(outcome.m_converted);
    std::int32_t stored = 0;
    std::memcpy(&stored, m_source->GetValue()->GetBuffer(), sizeof(stored));
    EXPECT_EQ(-42, stored);
}

TEST_F(ParamValueConverterTest, BadPointersAndLengthsAreRefusedWithTheSetAndParameter)
{
    char text[] = "abc";
    struct Case
    {
        const char* m_what;
        void* m_data;
        SQLLEN m_octetLength;
        bool m_hasIndicator;
        const char* m_sqlState;
    };
    const Case cases[] = {
        {"no data and no indicator", nullptr, 3, false, "HY009"},
        {"a negative length", text, -6, true, "HY090"},
        {"a length above 2147483647", text, SQLLEN{std::numeric_limits<std::int32_t>::max()} + 1, true,
         "HY090"},
        {"a length of 4294967299 is not cut to 3", text, SQLLEN{4294967299}, true, "HY090"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        SQLLEN octetLength = c.m_octetLength;
        SQLLEN indicator = 0;
        const Thrown thrown = CatchThrown(
            [&]
            {
                Convert({SQL_C_CHAR, SQL_VARCHAR, 0, c.m_data, 10, &octetLength,
                         c.m_hasIndicator ? &indicator : nullptr});
            });
        EXPECT_EQ((Thrown{c.m_sqlState, thrown.m_key, 7, 1}), thrown);
    }
    // A length that is no special value is refused wherever it is measured.
    EXPECT_EQ("HY090", CatchThrown(
                           [&]
                           {
                               const SQLLEN length = SQL_DEFAULT_PARAM;
                               ParamValueConverter::GetLengthOfSourceData(text, &length, 1, 1);
                           })
                           .m_sqlState);
    EXPECT_EQ(SQL_NTS, ParamValueConverter::GetLengthOfSourceData(text, nullptr, 1, 1));
    EXPECT_EQ(
        "HY090",
        CatchThrown([] { ParamValueConverter::GetLengthOfSourceData(nullptr, nullptr, 1, 1); }).m_sqlState);
}
} // namespace
} // namespace Velmo::ODBC::ODBCTest::ParamValueConverterTestFile
