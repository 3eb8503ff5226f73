#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include "Support/TypedDataWrapper/Metadata/ExpectedTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace SqlDataTypeUtilitiesTestFile
{
using namespace Velmo::Support;

namespace
{
std::set<std::int16_t> Codes(std::initializer_list<std::int16_t> in_codes)
{
    return std::set<std::int16_t>(in_codes);
}

std::set<std::int16_t> Range(std::int16_t in_first, std::int16_t in_last)
{
    std::set<std::int16_t> result;
    for (int code = in_first; code <= in_last; ++code)
        result.insert(static_cast<std::int16_t>(code));
    return result;
}

std::set<std::int16_t> Union(std::initializer_list<std::set<std::int16_t>> in_sets)
{
    std::set<std::int16_t> result;
    for (const auto& set : in_sets)
        result.insert(set.begin(), set.end());
    return result;
}
} // namespace

TEST(SqlDataTypeUtilitiesTest, TypeTestsAcceptExactlyTheirCodes)
{
    const SqlDataTypeUtilities utilities;
    const auto character = Codes({1, 12, -1});
    const auto wide = Codes({-8, -9, -10});
    const auto binary = Codes({-2, -3, -4});
    const auto approximate = Codes({6, 7, 8});
    const auto exact = Codes({2, 3});
    const auto integer = Codes({4, 5, -6, -5});
    const auto interval = Range(101, 113);
    const auto timeOrTimestamp = Codes({10, 11, 92, 93});
    const auto dateTime = Union({Codes({9, 91}), timeOrTimestamp});
    const auto numeric = Union({approximate, exact, integer});
    const auto characterOrBinary = Union({character, wide, binary});
    const auto standardNonBit = Union({characterOrBinary, numeric, dateTime, interval, Codes({-11})});

    using Test = bool (SqlDataTypeUtilities::*)(std::int16_t) const;
    struct Case
    {
        const char* name;
        Test test;
        std::set<std::int16_t> accepted;
    };
    const Case cases[] = {
        {"IsAnyCharacterType", &SqlDataTypeUtilities::IsAnyCharacterType, Union({character, wide})},
        {"IsApproximateNumericType", &SqlDataTypeUtilities::IsApproximateNumericType, approximate},
        {"IsBinaryType", &SqlDataTypeUtilities::IsBinaryType, binary},
        {"IsCharacterType", &SqlDataTypeUtilities::IsCharacterType, character},
        {"IsCharacterOrBinaryType", &SqlDataTypeUtilities::IsCharacterOrBinaryType, characterOrBinary},
        {"IsDateTimeType", &SqlDataTypeUtilities::IsDateTimeType, dateTime},
        {"IsExactNumericType", &SqlDataTypeUtilities::IsExactNumericType, exact},
        {"IsIntegerType", &SqlDataTypeUtilities::IsIntegerType, integer},
        {"IsIntervalType", &SqlDataTypeUtilities::IsIntervalType, interval},
        {"IsLongDataType", &SqlDataTypeUtilities::IsLongDataType, Codes({-10, -4, -1})},
        {"IsNumericType", &SqlDataTypeUtilities::IsNumericType, numeric},
        {"IsSupportedCustomSqlType", &SqlDataTypeUtilities::IsSupportedCustomSqlType, {}},
        {"IsStandardNonBitType", &SqlDataTypeUtilities::IsStandardNonBitType, standardNonBit},
        {"IsTimeOrTimestampType", &SqlDataTypeUtilities::IsTimeOrTimestampType, timeOrTimestamp},
        {"IsGuidType", &SqlDataTypeUtilities::IsGuidType, Codes({-11})},
        {"IsWideCharacterType", &SqlDataTypeUtilities::IsWideCharacterType, wide},
    };
    for (const Case& c : cases)
    {
        for (int code = -40; code <= 130; ++code)
        {
            const auto sqlType = static_cast<std::int16_t>(code);
            EXPECT_EQ((utilities.*c.test)(sqlType), c.accepted.count(sqlType) == 1) << c.name << " " << code;
        }
        EXPECT_FALSE((utilities.*c.test)(0x4000)) << c.name;
    }
    // Every standard type but BIT.
    EXPECT_EQ(standardNonBit.size(), 38u);
    EXPECT_FALSE(utilities.IsStandardNonBitType(-7));
}

TEST(SqlDataTypeUtilitiesTest, NamesOfSqlTypes)
{
    const SqlDataTypeUtilities utilities;
    std::set<std::int16_t> named;
    for (const auto& row : MetadataTest::SQL_TYPE_NAMES)
    {
        EXPECT_EQ(utilities.GetStringForSqlType(row.sqlType).GetAsUTF8(), row.name);
        named.insert(row.sqlType);
    }
    for (int code = -40; code <= 130; ++code)
    {
        if (!named.count(static_cast<std::int16_t>(code)))
        {
            EXPECT_EQ(utilities.GetStringForSqlType(static_cast<std::int16_t>(code)).GetAsUTF8(), "UNKNOWN")
                << code;
        }
    }
    // The name map runs the other way.
    const auto& map = utilities.GetSqlTypeNameMap();
    EXPECT_EQ(map.size(), MetadataTest::SQL_TYPE_NAMES.size());
    for (const auto& row : MetadataTest::SQL_TYPE_NAMES)
    {
        const std::string name = row.name;
        const auto it = map.find(std::u16string(name.begin(), name.end()));
        ASSERT_NE(it, map.end()) << name;
        EXPECT_EQ(it->second, row.sqlType);
    }
}

TEST(SqlDataTypeUtilitiesTest, NamesOfTdwCodes)
{
    const SqlDataTypeUtilities utilities;
    for (const auto& row : MetadataTest::SQL_TYPES)
        EXPECT_EQ(utilities.GetStringForTDWType(static_cast<TDWType>(row.code)).GetAsUTF8(), row.enumName);
    EXPECT_EQ(utilities.GetStringForTDWType(TDW_SQL_INTERVAL_MINUTE).GetAsUTF8(), "TDW_SQL_INTERVAL_MINUTE");
    for (std::int32_t code : {0, 5, 37, 38, 81, -1})
        EXPECT_EQ(utilities.GetStringForTDWType(static_cast<TDWType>(code)).GetAsUTF8(), "TDW_SQL_NOTYPE")
            << code;
}

TEST(SqlDataTypeUtilitiesTest, DefaultColumnSizes)
{
    const SqlDataTypeUtilities utilities;
    struct Case
    {
        std::int16_t sqlType;
        std::uint32_t size;
        std::uint32_t unsignedSize;
    };
    const Case cases[] = {
        {-7, 1, 1},    {-6, 3, 3},    {5, 5, 5},     {4, 10, 10}, {-5, 19, 20}, {7, 7, 7},   {8, 15, 15},
        {9, 10, 10},   {91, 10, 10},  {-11, 36, 36}, {101, 2, 2}, {102, 2, 2},  {103, 2, 2}, {104, 2, 2},
        {105, 2, 2},   {106, 9, 9},   {107, 5, 5},   {108, 5, 5}, {111, 5, 5},  {109, 8, 8}, {110, 18, 18},
        {112, 15, 15}, {113, 12, 12}, {6, 0, 0},     {1, 0, 0},   {12, 0, 0},   {-8, 0, 0},  {-2, 0, 0},
        {2, 0, 0},     {3, 0, 0},     {10, 0, 0},    {92, 0, 0},  {11, 0, 0},   {93, 0, 0},  {0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(utilities.GetDefaultColumnSize(c.sqlType, false), c.size) << c.sqlType;
        EXPECT_EQ(utilities.GetDefaultColumnSize(c.sqlType, true), c.unsignedSize) << c.sqlType;
    }
}

TEST(SqlDataTypeUtilitiesTest, VerboseTypesAndIntervalCodes)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t verbose;
        std::int16_t intervalCode;
    };
    const Case cases[] = {
        {9, 9, 1},     {91, 9, 1},   {10, 9, 2},    {92, 9, 2},    {11, 9, 3},    {93, 9, 3},
        {101, 10, 1},  {102, 10, 2}, {103, 10, 3},  {104, 10, 4},  {105, 10, 5},  {106, 10, 6},
        {107, 10, 7},  {108, 10, 8}, {109, 10, 9},  {110, 10, 10}, {111, 10, 11}, {112, 10, 12},
        {113, 10, 13}, {4, 4, 0},    {-11, -11, 0}, {0, 0, 0},     {114, 114, 0}, {100, 100, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SqlDataTypeUtilities::GetVerboseType(c.sqlType), c.verbose) << c.sqlType;
        EXPECT_EQ(SqlDataTypeUtilities::GetIntervalCode(c.sqlType), c.intervalCode) << c.sqlType;
    }
}

TEST(SqlDataTypeUtilitiesTest, OleDbTypes)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t asSigned;
        std::int16_t asUnsigned;
    };
    const Case cases[] = {
        {1, 129, 129}, {12, 129, 129}, {-1, 129, 129}, {106, 129, 129}, {113, 129, 129}, {2, 131, 131},
        {3, 14, 14},   {4, 3, 19},     {5, 2, 18},     {6, 4, 4},       {7, 4, 4},       {8, 5, 5},
        {9, 133, 133}, {91, 133, 133}, {10, 134, 134}, {92, 134, 134},  {11, 135, 135},  {93, 135, 135},
        {101, 3, 3},   {105, 3, 3},    {-11, 72, 72},  {-8, 130, 130},  {-9, 130, 130},  {-10, 130, 130},
        {-7, 11, 11},  {-6, 16, 17},   {-5, 20, 21},   {-2, 128, 128},  {-3, 128, 128},  {-4, 128, 128},
        {0, 0, 0},     {100, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SqlDataTypeUtilities::GetOleDbType(c.sqlType, true), c.asSigned) << c.sqlType;
        EXPECT_EQ(SqlDataTypeUtilities::GetOleDbType(c.sqlType, false), c.asUnsigned) << c.sqlType;
    }
}

TEST(SqlDataTypeUtilitiesTest, DriverHooksAnswerTheStandardDefaults)
{
    const SqlDataTypeUtilities utilities;
    EXPECT_FALSE(utilities.IsCustomTypePairSupported(4, 12));
    EXPECT_EQ(utilities.GetTypeProperty(4), 4);
    EXPECT_EQ(utilities.GetTypeProperty(0x4001), 4);
}
} // namespace SqlDataTypeUtilitiesTestFile
