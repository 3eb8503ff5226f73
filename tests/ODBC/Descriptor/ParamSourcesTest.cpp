#include "ODBC/Descriptor/ParamSources.h"

#include "DescriptorTestSupport.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace Velmo::ODBC::DescriptorTest::ParamSourcesTestFile
{
namespace
{
class ParamSourcesTest : public DescriptorFixture
{
  protected:
    void SetUp() override
    {
        DescriptorFixture::SetUp();
        m_ipd = MakeIPD();
        ASSERT_EQ(SQL_SUCCESS, SetInteger(*m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR));
        m_record = m_ipd->GetRecord(1);
    }

    std::unique_ptr<ImplParamDescriptor> m_ipd;
    ImplParamDescriptorRecord* m_record = nullptr;
};

TEST_F(ParamSourcesTest, EachSourceRefusesWhatMakesNoSenseInItsSituation)
{
    AutoPopulateParamSource populating(m_record);
    ExecuteParamSource input(m_record, true, false);
    ExecuteParamSource output(m_record, false, true);
    PushParamSource pushed(m_record);
    ExecuteParamSource defaultInput(m_record, true, false);
    defaultInput.SetDefault(true);
    ExecuteParamSource pushedInput(m_record, true, false);
    pushedInput.SetPushed(true);
    PushParamSource defaultPushed(m_record);
    defaultPushed.SetDefault(true);

    std::uint32_t length = 0;
    struct Case
    {
        const char* m_what;
        std::function<void()> m_call;
        const char* m_key;
    };
    const Case cases[] = {
        {"value while describing", [&] { populating.GetInputData(length); },
         "CannotQueryParmSrcDuringPopulate"},
        {"null while describing", [&] { populating.IsNull(); }, "CannotQueryParmSrcDuringPopulate"},
        {"pushed while describing", [&] { populating.IsPushedValue(); }, "PushValueStatusUnknown"},
        {"output while describing", [&] { populating.GetSqlDataForOutput(); },
         "CannotQueryParmSrcDuringPopulate"},
        {"custom field while describing", [&] { populating.GetCustomField(1); },
         "CannotQueryParmSrcDuringPopulate"},
        {"description during an execution", [&] { input.SetPrecision(3); },
         "CannotSetParmSrcAttrDuringPushData"},
        {"type during an execution", [&] { output.SetSQLType(SQL_INTEGER); },
         "CannotSetParmSrcAttrDuringPushData"},
        {"custom field during an execution",
         [&] { input.SetCustomField(1, AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(1))); },
         "CannotSetParmSrcAttrDuringExecution"},
        {"input of an output", [&] { output.GetInputData(length); }, "CannotReadFromOutputParam"},
        {"input sent in pieces", [&] { pushedInput.GetInputSqlData(); }, "CannotReadFromPushedParam"},
        {"output into an input", [&] { input.GetSqlDataForOutput(); }, "WriteToInputParam"},
        {"output into a default", [&] { defaultInput.GetSqlDataForOutput(); }, "WriteToDefaultParam"},
        {"output of a pushed value", [&] { pushed.GetSqlDataForOutput(); },
         "CannotSetParmSrcAttrDuringPushData"},
        {"pushed state of a pushed value", [&] { pushed.IsPushedValue(); }, "PushValueStatusUnknown"},
        {"default sent in pieces", [&] { defaultPushed.GetInputData(length); }, "CannotReadFromDefaultParam"},
        {"description of a pushed value", [&] { pushed.SetName(velmo_wstring(u"n")); },
         "CannotSetParmSrcAttrDuringPushData"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((Failure{"HY000", c.m_key}), Fails(c.m_call)) << c.m_what;
}

TEST_F(ParamSourcesTest, TheDataSourcesCodesBecomeTheDescriptorsCodes)
{
    AutoPopulateParamSource source(m_record);
    source.SetParameterType(DSI::DSI_PARAM_RETURN_VALUE);
    EXPECT_EQ(SQL_PARAM_OUTPUT, m_record->GetParameterType());
    EXPECT_EQ((Failure{"HY000", "InvalidParameterType"}),
              Fails([&] { source.SetParameterType(static_cast<DSI::DSIParameterType>(3)); }));
    source.SetNullable(static_cast<DSI::DSIParameterNullable>(7));
    EXPECT_EQ(SQL_NULLABLE_UNKNOWN, m_record->GetNullable());
    EXPECT_EQ(DSI::DSI_PARAM_NULLABLE_UNKNOWN, source.IsNullable());
    // A refusal of the record reaches the data source as a callback failure with the record's message.
    EXPECT_EQ((Failure{"HY000", "IllegalDescConciseType"}), Fails([&] { source.SetSQLType(7777); }));
}

TEST_F(ParamSourcesTest, TheLengthKeepsTheOctetLengthInStep)
{
    struct Case
    {
        SQLSMALLINT m_sqlType;
        std::uint64_t m_length;
        std::int32_t m_octetLength; // -1: unchanged
    };
    for (const Case& c :
         {Case{SQL_WVARCHAR, 10, 10 * 2}, Case{SQL_VARBINARY, 10, 10}, Case{SQL_INTEGER, 10, -1}})
    {
        ASSERT_EQ(SQL_SUCCESS, SetInteger(*m_ipd, 1, SQL_DESC_CONCISE_TYPE, c.m_sqlType));
        m_record->GetTypeMetadata()->SetEncoding(ENC_UTF16_LE);
        const std::int32_t before = m_record->GetTypeMetadata()->GetOctetLength();
        AutoPopulateParamSource source(m_record);
        source.SetLength(c.m_length);
        EXPECT_EQ(c.m_length, source.GetLength()) << c.m_sqlType;
        EXPECT_EQ((c.m_octetLength < 0) ? before : c.m_octetLength,
                  m_record->GetTypeMetadata()->GetOctetLength())
            << c.m_sqlType;
    }
}

TEST_F(ParamSourcesTest, ALengthAboveThirtyOneBitsIsNoIntervalPrecision)
{
    ExecuteParamSource source(m_record, true, false);
    m_record->GetTypeMetadata()->SetLengthOrIntervalPrecision(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), source.GetIntervalPrecision());
    m_record->GetTypeMetadata()->SetLengthOrIntervalPrecision(std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(std::numeric_limits<std::uint32_t>::max(), source.GetLength());
    EXPECT_EQ((Failure{"HY000", "NumberCastError"}), Fails([&] { source.GetIntervalPrecision(); }));
}

TEST_F(ParamSourcesTest, InputValuesAreReadAndOutputValuesWritten)
{
    ExecuteParamSource input(m_record, true, false);
    std::uint32_t length = 99;
    EXPECT_EQ(nullptr, input.GetInputData(length));
    input.GetValue()->SetLength(3);
    std::memcpy(input.GetValue()->GetBuffer(), "abc", 3);
    input.SetNull(false);
    const void* data = input.GetInputData(length);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(3u, length);
    EXPECT_EQ(0, std::memcmp("abc", data, 3));

    ExecuteParamSource output(m_record, false, true);
    EXPECT_FALSE(output.WasWritten());
    EXPECT_NE(nullptr, output.GetSqlDataForOutput());
    EXPECT_TRUE(output.WasWritten());
}

TEST_F(ParamSourcesTest, AnOutputSourceAnswersFromTheDescriptionItWasMadeWith)
{
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*m_ipd, 1, SQL_DESC_LENGTH, 40));
    EXPECT_TRUE(m_record->IsModified());
    ExecuteParamSource output(m_record, false, true);
    EXPECT_TRUE(output.WasModified());
    EXPECT_FALSE(m_record->IsModified());
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*m_ipd, 1, SQL_DESC_LENGTH, 80));
    EXPECT_EQ(40u, output.GetLength());
    EXPECT_EQ(SQL_VARCHAR, output.GetSQLType());
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::ParamSourcesTestFile
