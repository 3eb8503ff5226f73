#include "ODBC/Descriptor/DescriptorHelper.h"

#include "DescriptorTestSupport.h"
#include "TestDSIDriver/TestCustomDescriptorFields.h"

#include <gtest/gtest.h>

#include <limits>

namespace Velmo::ODBC::DescriptorTest::DescriptorHelperTestFile
{
namespace
{

class DescriptorHelperTest : public DescriptorFixture
{
};

TEST_F(DescriptorHelperTest, FixedFieldsHaveTheirKindAndOthersAskTheConnection)
{
    struct Case
    {
        SQLSMALLINT m_field;
        DescFieldType m_type;
    };
    for (const Case& c :
         {Case{SQL_DESC_DATA_PTR, DESC_FIELD_POINTER}, Case{SQL_DESC_NAME, DESC_FIELD_STRING},
          Case{SQL_DESC_COUNT, DESC_FIELD_INT16}, Case{SQL_DESC_OCTET_LENGTH, DESC_FIELD_LEN},
          Case{SQL_DESC_LENGTH, DESC_FIELD_ULEN}, Case{TestDSIDriver::TEST_CUSTOM_FIELD, DESC_FIELD_INT32}})
    {
        EXPECT_EQ(c.m_type, DescriptorHelper::MapToDescFieldType(c.m_field, GetDSIConnection())) << c.m_field;
    }
    // The scale limits are no fixed fields, and the test driver declares neither.
    for (const SQLSMALLINT field : {SQLSMALLINT{SQL_DESC_MAXIMUM_SCALE}, SQLSMALLINT{SQL_DESC_MINIMUM_SCALE}})
    {
        EXPECT_EQ((Failure{"HY091", "InvalidDescFieldIdent"}),
                  Fails([&] { DescriptorHelper::MapToDescFieldType(field, GetDSIConnection()); }));
    }
}

TEST(DescriptorHelperTypesTest, DateAndTimeCodesFollowTheApplicationsVersion)
{
    struct Case
    {
        SQLSMALLINT m_type;
        std::int32_t m_version;
        SQLSMALLINT m_expected;
    };
    for (const Case& c :
         {Case{SQL_TYPE_TIMESTAMP, SQL_OV_ODBC2, SQL_TIMESTAMP}, Case{SQL_TYPE_DATE, SQL_OV_ODBC2, SQL_DATE},
          Case{SQL_TIMESTAMP, SQL_OV_ODBC3_80, SQL_TYPE_TIMESTAMP},
          Case{SQL_TIME, SQL_OV_ODBC3, SQL_TYPE_TIME}, Case{SQL_VARCHAR, SQL_OV_ODBC2, SQL_VARCHAR},
          Case{SQL_TYPE_DATE, SQL_OV_ODBC3, SQL_TYPE_DATE}})
    {
        EXPECT_EQ(c.m_expected, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(c.m_type, c.m_version))
            << c.m_type;
    }
    EXPECT_EQ((Failure{"HY000", "GenErr1"}),
              Fails([] { DescriptorHelper::AdaptConciseTypeWithOdbcVersion(SQL_TYPE_DATE, 4); }));
}

TEST(DescriptorHelperTypesTest, VerboseTypesSubcodesAndConciseTypesDescribeOneType)
{
    struct Case
    {
        SQLSMALLINT m_concise;
        SQLSMALLINT m_verbose;
        SQLSMALLINT m_subcode;
    };
    for (const Case& c :
         {Case{SQL_VARCHAR, SQL_VARCHAR, 0}, Case{SQL_TYPE_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP},
          Case{SQL_DATE, SQL_DATETIME, SQL_CODE_DATE}, Case{SQL_INTERVAL_YEAR, SQL_INTERVAL, SQL_CODE_YEAR},
          Case{SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL, SQL_CODE_DAY_TO_SECOND}})
    {
        EXPECT_EQ(c.m_verbose, DescriptorHelper::GetVerboseType(c.m_concise)) << c.m_concise;
        EXPECT_EQ(c.m_subcode, DescriptorHelper::GetDatetimeIntervalCode(c.m_concise)) << c.m_concise;
    }
    EXPECT_EQ(SQL_TYPE_TIME, DescriptorHelper::GetConciseTypeFromDatetimeSubcode(SQL_CODE_TIME));
    EXPECT_EQ(SQL_INTERVAL_MINUTE_TO_SECOND,
              DescriptorHelper::GetConciseTypeFromIntervalSubcode(SQL_CODE_MINUTE_TO_SECOND));
    for (const SQLSMALLINT subcode : {0, 4})
    {
        EXPECT_EQ((Failure{"HY021", "InvalidDatetimeSubcodeIdent"}),
                  Fails([&] { DescriptorHelper::GetConciseTypeFromDatetimeSubcode(subcode); }));
    }
    for (const SQLSMALLINT subcode : {0, 14})
    {
        EXPECT_EQ((Failure{"HY021", "InvalidIntevalSubcodeIdent"}),
                  Fails([&] { DescriptorHelper::GetConciseTypeFromIntervalSubcode(subcode); }));
    }
}

TEST(DescriptorHelperValuesTest, ApplicationValuesKeepTheirFieldsWidth)
{
    struct Case
    {
        SQLSMALLINT m_field;
        std::uintptr_t m_applicationBits;
        std::int64_t m_stored;
        SQLINTEGER m_width;
    };
    constexpr std::uintptr_t HIGH = std::uintptr_t{1} << 40;
    for (const Case& c : {
             Case{SQL_DESC_COUNT, static_cast<std::uintptr_t>(-1), -1, 2},
             Case{SQL_DESC_CONCISE_TYPE, HIGH | 0xFFF8, SQL_WCHAR, 2},
             Case{SQL_DESC_NUM_PREC_RADIX, HIGH | 10, 10, 4},
             Case{SQL_DESC_BIND_TYPE, HIGH | 24, 24, 4},
             Case{SQL_DESC_OCTET_LENGTH, HIGH + 5, static_cast<std::int64_t>(HIGH + 5), 8},
             Case{SQL_DESC_ARRAY_SIZE, HIGH + 7, static_cast<std::int64_t>(HIGH + 7), 8},
             Case{SQL_DESC_LENGTH, std::numeric_limits<std::uintptr_t>::max(), -1, 8},
         })
    {
        const DescFieldType type = *DescriptorFieldTypes::GetFixedFieldType(c.m_field);
        EXPECT_EQ(c.m_width, DescriptorHelper::GetValueWidth(c.m_field, type)) << c.m_field;
        DescriptorHelper::FieldValue value{};
        const SQLPOINTER argument = DescriptorHelper::ToFieldArgument(
            c.m_field, type, reinterpret_cast<SQLPOINTER>(c.m_applicationBits), value);
        EXPECT_EQ(c.m_stored, DescriptorHelper::ReadFieldValue(c.m_field, argument)) << c.m_field;
    }
    // Pointers pass as they are.
    DescriptorHelper::FieldValue value{};
    EXPECT_EQ(HighAddress<void>(), DescriptorHelper::ToFieldArgument(SQL_DESC_DATA_PTR, DESC_FIELD_POINTER,
                                                                     HighAddress<void>(), value));
}

TEST(DescriptorHelperValuesTest, LengthsForThirtyTwoBitsAreClampedNotWrapped)
{
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(MAX, DescriptorHelper::ClampToInt32(std::int64_t{1} << 32));
    EXPECT_EQ(MAX, DescriptorHelper::ClampToInt32(std::int64_t{MAX} + 1));
    EXPECT_EQ(std::numeric_limits<std::int32_t>::min(),
              DescriptorHelper::ClampToInt32(-(std::int64_t{1} << 40)));
    EXPECT_EQ(MAX, DescriptorHelper::ClampToInt32(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(100, DescriptorHelper::ClampToInt32(std::int64_t{100}));
    EXPECT_EQ(std::numeric_limits<std::uint32_t>::max(),
              DescriptorHelper::ClampToUInt32(std::uint64_t{1} << 33));
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::DescriptorHelperTestFile
