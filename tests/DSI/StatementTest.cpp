#include "DSI/DSIStatement.h"

#include "DSI/DSIStmtProperties.h"
#include "DSI/DSITestSupport.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Velmo::DSI::StatementTestFile
{
namespace
{
using DSITest::TestStatement;

AutoPtr<AttributeData> Native(std::uintptr_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttrData(in_value));
}

class DSIStatementTest : public DSITest::ConnectionTestBase
{
  protected:
    TestStatement m_statement{&m_connection};
};

TEST_F(DSIStatementTest, PropertiesStartWithTheirDefaults)
{
    const std::vector<DSITest::PropertyCase> cases = {
        {DSI_STMT_MAX_LENGTH, Support::ATTR_UINT_NATIVE, "0"},
        {DSI_STMT_MAX_ROWS, Support::ATTR_UINT_NATIVE, "0"},
        {DSI_STMT_QUERY_TIMEOUT, Support::ATTR_UINT_NATIVE, "0"},
        {DSI_STMT_ADVANCED_CURSOR_TYPES, Support::ATTR_UINT16, "0"},
        {DSI_STMT_RETRIEVE_DATA, Support::ATTR_UINT_NATIVE, "1"},
        {DSI_STMT_ROWSET_SIZE, Support::ATTR_UINT_NATIVE, "1"},
        {DSI_STMT_MAX_LENGTH_MAX_LIMIT, Support::ATTR_UINT_NATIVE, "4294967295"},
        {DSI_STMT_ROWSET_SIZE_MIN_LIMIT, Support::ATTR_UINT_NATIVE, "0"},
        {DSI_STMT_NOSCAN, Support::ATTR_UINT_NATIVE, "0"},
    };
    for (const DSITest::PropertyCase& c : cases)
    {
        SCOPED_TRACE(DSIStmtProperties::GetPropertyName(c.m_key).GetAsUTF8());
        AttributeData* value = m_statement.GetProperty(c.m_key);
        EXPECT_EQ(c.m_type, value->GetAttributeType());
        EXPECT_EQ(c.m_value, DSITest::ValueText(*value));
    }
    for (const std::int32_t key : {0, 4711})
    {
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { m_statement.GetProperty(key); });
        EXPECT_EQ("DSIStmtPropNotFound", thrown.key);
        EXPECT_EQ(std::vector<std::string>{std::to_string(key)}, thrown.params);
    }
    EXPECT_EQ(&m_connection, m_statement.GetParentConnection());
    EXPECT_EQ(m_connection.GetLog(), m_statement.GetLog());
}

TEST_F(DSIStatementTest, LimitsDecideSupportAndTheNearestValue)
{
    // Limit key and value to set first (none: the defaults), then the property, the value tried, whether it
    // is supported and the nearest supported value (none: no replacement).
    struct Case
    {
        std::vector<std::pair<std::int32_t, std::uintptr_t>> m_limits;
        std::int32_t m_key;
        std::uintptr_t m_value;
        bool m_isSupported;
        std::optional<std::uintptr_t> m_nearest;
    };
    const std::vector<Case> cases = {
        {{}, DSI_STMT_RETRIEVE_DATA, 2, false, std::nullopt},
        {{}, DSI_STMT_RETRIEVE_DATA, 0, true, std::nullopt},
        {{}, DSI_STMT_NOSCAN, 7, false, std::nullopt},
        {{}, DSI_STMT_MAX_ROWS, 1u << 30, true, std::nullopt},
        {{}, DSI_STMT_MAX_LENGTH, 0xFFFFFFFFu, true, std::nullopt},
        {{}, DSI_STMT_MAX_LENGTH, 0x100000000u, false, 0xFFFFFFFFu},
        {{{DSI_STMT_MAX_ROWS_MAX_LIMIT, 1000}}, DSI_STMT_MAX_ROWS, 1001, false, 1000},
        {{{DSI_STMT_MAX_ROWS_MAX_LIMIT, 1000}}, DSI_STMT_MAX_ROWS, 5, true, std::nullopt},
        {{{DSI_STMT_ROWSET_SIZE_MIN_LIMIT, 10}}, DSI_STMT_ROWSET_SIZE, 3, false, 10},
        {{{DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, 7}, {DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, 7}},
         DSI_STMT_QUERY_TIMEOUT,
         7,
         true,
         std::nullopt},
        {{{DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, 7}, {DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, 7}},
         DSI_STMT_QUERY_TIMEOUT,
         100,
         false,
         std::nullopt},
    };
    for (const Case& c : cases)
    {
        TestStatement statement(&m_connection);
        for (const auto& [limit, value] : c.m_limits)
            statement.SetProperty(limit, Native(value));
        SCOPED_TRACE(DSIStmtProperties::GetPropertyName(c.m_key).GetAsUTF8() + " " +
                     std::to_string(c.m_value));
        EXPECT_EQ(c.m_isSupported, statement.IsValueSupported(c.m_key, *Native(c.m_value)));
        const AutoPtr<AttributeData> nearest =
            statement.GetNearestSupportedValue(c.m_key, *Native(c.m_value));
        ASSERT_EQ(c.m_nearest.has_value(), !nearest.IsNull());
        if (c.m_nearest)
        {
            EXPECT_EQ(*c.m_nearest, nearest->GetUIntNativeValue());
        }
    }

    const TestUtils::Thrown thrown =
        TestUtils::Capture([&] { m_statement.IsValueSupported(DSI_STMT_ADVANCED_CURSOR_TYPES, *Native(0)); });
    EXPECT_EQ("DSIStmtPropLimitNotFound", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"4"}, thrown.params);
}

TEST_F(DSIStatementTest, AStatementWithoutDefaultsHasNoLimits)
{
    TestStatement bare(&m_connection, false);
    EXPECT_TRUE(bare.IsValueSupported(DSI_STMT_MAX_LENGTH, *Native(~std::uintptr_t(0))));
    EXPECT_TRUE(bare.GetNearestSupportedValue(DSI_STMT_MAX_LENGTH, *Native(~std::uintptr_t(0))).IsNull());
    EXPECT_EQ("DSIStmtPropNotFound",
              TestUtils::Capture([&] { bare.GetProperty(DSI_STMT_RETRIEVE_DATA); }).key);
    bare.SetProperty(DSI_STMT_RETRIEVE_DATA, Native(0));
    EXPECT_EQ(0U, bare.GetProperty(DSI_STMT_RETRIEVE_DATA)->GetUIntNativeValue());
}

TEST(DSIStmtPropertiesTest, OnlyFiveStatementAttributesMapToKeys)
{
    const std::vector<std::pair<std::int32_t, std::int32_t>> mapped = {
        {0, DSI_STMT_QUERY_TIMEOUT}, {1, DSI_STMT_MAX_ROWS},       {2, DSI_STMT_NOSCAN},
        {3, DSI_STMT_MAX_LENGTH},    {11, DSI_STMT_RETRIEVE_DATA},
    };
    for (const auto& [attribute, key] : mapped)
    {
        std::int32_t found = -1;
        EXPECT_TRUE(DSIStmtProperties::GetPropertyForAttribute(attribute, found)) << attribute;
        EXPECT_EQ(key, found);
    }
    for (const std::int32_t attribute : {-1, 4, 9, 10, 12, 27, 10014})
    {
        std::int32_t found = -1;
        EXPECT_FALSE(DSIStmtProperties::GetPropertyForAttribute(attribute, found)) << attribute;
        EXPECT_EQ(-1, found);
    }
}

TEST_F(DSIStatementTest, CustomPropertiesAreRefused)
{
    EXPECT_FALSE(m_statement.IsCustomProperty(5000));
    EXPECT_EQ("HY092", DSITest::ThrownState([&] { m_statement.GetCustomProperty(5000); }));
    const TestUtils::Thrown thrown =
        TestUtils::Capture([&] { m_statement.SetCustomProperty(5000, Native(1)); });
    EXPECT_EQ("CustomPropNotFound", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"5000"}, thrown.params);
}

TEST_F(DSIStatementTest, CopiesHoldEveryPropertyIndependently)
{
    DSIPropertyMap copy;
    m_statement.CopyProperties(copy);
    EXPECT_EQ(DSIStmtProperties::GetDefaultProperties().size(), copy.size());
    m_statement.SetProperty(DSI_STMT_MAX_ROWS, Native(3));
    EXPECT_EQ(0U, FindProperty(copy, DSI_STMT_MAX_ROWS)->GetUIntNativeValue());
}
} // namespace
} // namespace Velmo::DSI::StatementTestFile
