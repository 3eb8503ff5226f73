#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace SqlCDataTypeUtilitiesTestFile
{
using namespace Velmo::Support;

namespace
{
// Every ODBC C type code the utilities name, plus a few they do not.
const std::int16_t ALL_CODES[] = {1,   2,   4,   5,   7,   8,   9,   10,  11,  91,  92,  93,  101, 102,  103,
                                  104, 105, 106, 107, 108, 109, 110, 111, 112, 113, -28, -27, -26, -25,  -18,
                                  -17, -16, -15, -8,  -7,  -6,  -2,  -11, 99,  0,   3,   100, 114, 16384};

using Predicate = bool (SqlCDataTypeUtilities::*)(std::int16_t);

struct PredicateCase
{
    const char* name;
    Predicate predicate;
    std::set<std::int16_t> trueFor;
};

std::set<std::int16_t> Range(std::int16_t in_first, std::int16_t in_last)
{
    std::set<std::int16_t> codes;
    for (std::int16_t code = in_first; code <= in_last; ++code)
        codes.insert(code);
    return codes;
}
} // namespace

TEST(SqlCDataTypeUtilitiesTest, TypeClassQueries)
{
    const PredicateCase cases[] = {
        {"IsCharacterOrBinaryType", &SqlCDataTypeUtilities::IsCharacterOrBinaryType, {1, -8, -2}},
        {"IsApproximateNumericType", &SqlCDataTypeUtilities::IsApproximateNumericType, {7, 8}},
        {"IsExactNumericType", &SqlCDataTypeUtilities::IsExactNumericType, {2}},
        {"IsDateTimeType", &SqlCDataTypeUtilities::IsDateTimeType, {9, 10, 11, 91, 92, 93}},
        {"IsIntegerType",
         &SqlCDataTypeUtilities::IsIntegerType,
         {4, 5, -6, -28, -27, -26, -25, -18, -17, -16, -15}},
        {"IsIntervalType", &SqlCDataTypeUtilities::IsIntervalType, Range(101, 113)},
        {"IsTimeOrTimestampType", &SqlCDataTypeUtilities::IsTimeOrTimestampType, {10, 11, 92, 93}},
        {"IsUnsignedType", &SqlCDataTypeUtilities::IsUnsignedType, {-28, -27, -18, -17}},
        {"IsSupportedCustomCType", &SqlCDataTypeUtilities::IsSupportedCustomCType, {}},
    };
    SqlCDataTypeUtilities utilities;
    for (const PredicateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (std::int16_t code : ALL_CODES)
            EXPECT_EQ(c.trueFor.count(code) > 0, (utilities.*c.predicate)(code)) << code;
    }
}

TEST(SqlCDataTypeUtilitiesTest, TypeSpecificAttributesAndFixedAnswers)
{
    const std::set<std::int16_t> withoutAttributes = {1,   4,   5,   9,   91,  99, -28, -27, -26,
                                                      -25, -18, -17, -16, -15, -8, -6,  -2};
    SqlCDataTypeUtilities utilities;
    for (std::int16_t code : ALL_CODES)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(withoutAttributes.count(code) == 0, utilities.HasTypeSpecificAttributes(code));
        EXPECT_EQ(4, utilities.GetCTypeAlignment(code));
        EXPECT_FALSE(utilities.IsSupportedCustomConversion(code, 1));
    }
}

TEST(SqlCDataTypeUtilitiesTest, NamesOfCTypes)
{
    struct Case
    {
        std::int16_t code;
        const char* name;
    };
    const Case cases[] = {
        {1, "SQL_C_CHAR"},
        {2, "SQL_C_NUMERIC"},
        {4, "SQL_C_LONG"},
        {5, "SQL_C_SHORT"},
        {7, "SQL_C_FLOAT"},
        {8, "SQL_C_DOUBLE"},
        {9, "SQL_C_DATE"},
        {10, "SQL_C_TIME"},
        {11, "SQL_C_TIMESTAMP"},
        {91, "SQL_C_TYPE_DATE"},
        {92, "SQL_C_TYPE_TIME"},
        {93, "SQL_C_TYPE_TIMESTAMP"},
        {101, "SQL_C_INTERVAL_YEAR"},
        {102, "SQL_C_INTERVAL_MONTH"},
        {103, "SQL_C_INTERVAL_DAY"},
        {104, "SQL_C_INTERVAL_HOUR"},
        {105, "SQL_C_INTERVAL_MINUTE"},
        {106, "SQL_C_INTERVAL_SECOND"},
        {107, "SQL_C_INTERVAL_YEAR_TO_MONTH"},
        {108, "SQL_C_INTERVAL_DAY_TO_HOUR"},
        {109, "SQL_C_INTERVAL_DAY_TO_MINUTE"},
        {110, "SQL_C_INTERVAL_DAY_TO_SECOND"},
        {111, "SQL_C_INTERVAL_HOUR_TO_MINUTE"},
        {112, "SQL_C_INTERVAL_HOUR_TO_SECOND"},
        {113, "SQL_C_INTERVAL_MINUTE_TO_SECOND"},
        {-28, "SQL_C_UTINYINT"},
        {-27, "SQL_C_UBIGINT"},
        {-26, "SQL_C_STINYINT"},
        {-25, "SQL_C_SBIGINT"},
        {-18, "SQL_C_ULONG"},
        {-17, "SQL_C_USHORT"},
        {-16, "SQL_C_SLONG"},
        {-15, "SQL_C_SSHORT"},
        {-8, "SQL_C_WCHAR"},
        {-7, "SQL_C_BIT"},
        {-6, "SQL_C_TINYINT"},
        {-2, "SQL_C_BINARY"},
        // Everything else, GUID and DEFAULT included, is printed as a number.
        {-11, "-11"},
        {99, "99"},
        {16384, "16384"},
        {0, "0"},
        {-32768, "-32768"},
    };
    SqlCDataTypeUtilities utilities;
    for (const Case& c : cases)
    {
        velmo_wstring name(u"stale");
        utilities.GetStringForCType(name, c.code);
        EXPECT_EQ(c.name, name.GetAsUTF8()) << c.code;
    }
}

TEST(SqlCDataTypeUtilitiesTest, ResolveUnsigned)
{
    struct Case
    {
        std::int16_t cType;
        std::int16_t sqlType;
        bool decided;
        // The flag after the call when it started false / true.
        bool flagFromFalse;
        bool flagFromTrue;
    };
    const Case cases[] = {
        {SQL_C_UTINYINT, SQL_SMALLINT, true, true, true},  {SQL_C_UBIGINT, SQL_CHAR, true, true, true},
        {SQL_C_ULONG, SQL_INTEGER, true, true, true},      {SQL_C_USHORT, SQL_TINYINT, true, true, true},
        {SQL_C_STINYINT, SQL_INTEGER, true, false, false}, {SQL_C_SSHORT, SQL_TINYINT, false, false, true},
        {SQL_C_SSHORT, SQL_SMALLINT, true, false, false},  {SQL_C_SLONG, SQL_INTEGER, true, false, false},
        {SQL_C_SLONG, SQL_BIGINT, true, false, false},     {SQL_C_SLONG, SQL_SMALLINT, false, false, true},
        {SQL_C_SBIGINT, SQL_BIGINT, true, false, false},   {SQL_C_SBIGINT, SQL_INTEGER, false, false, true},
        {SQL_C_TINYINT, SQL_INTEGER, true, false, false},  {SQL_C_SHORT, SQL_TINYINT, false, false, false},
        {SQL_C_SHORT, SQL_INTEGER, true, false, false},    {SQL_C_LONG, SQL_INTEGER, true, false, false},
        {SQL_C_LONG, SQL_BIGINT, true, false, false},      {SQL_C_LONG, SQL_SMALLINT, false, false, false},
        {SQL_C_CHAR, SQL_INTEGER, false, false, true},     {SQL_C_DOUBLE, SQL_DOUBLE, false, false, true},
    };
    SqlCDataTypeUtilities utilities;
    SqlDataTypeUtilities sqlUtilities;
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    sqlFactory.SetSqlDataTypeUtilities(&sqlUtilities);
    SqlCTypeMetadataFactory cFactory(&utilities);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cType << " / " << c.sqlType);
        AutoPtr<SqlCTypeMetadata> cMeta = cFactory.CreateNewSqlCTypeMetadata(c.cType);
        AutoPtr<SqlTypeMetadata> sqlMeta = sqlFactory.CreateNewSqlTypeMetadata(c.sqlType);
        bool flag = false;
        EXPECT_EQ(c.decided, utilities.ResolveUnsigned(*cMeta, *sqlMeta, flag));
        EXPECT_EQ(c.flagFromFalse, flag);
        flag = true;
        EXPECT_EQ(c.decided, utilities.ResolveUnsigned(*cMeta, *sqlMeta, flag));
        EXPECT_EQ(c.flagFromTrue, flag);
    }
}

TEST(SqlCDataTypeUtilitiesTest, DerivedUnsignedTestDrivesTheSignlessTypes)
{
    class AllUnsigned : public SqlCDataTypeUtilities
    {
      public:
        bool IsUnsignedType(std::int16_t) override { return true; }
    };
    AllUnsigned utilities;
    SqlDataTypeUtilities sqlUtilities;
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    sqlFactory.SetSqlDataTypeUtilities(&sqlUtilities);
    SqlCTypeMetadataFactory cFactory(&utilities);
    AutoPtr<SqlTypeMetadata> tinyint = sqlFactory.CreateNewSqlTypeMetadata(SQL_TINYINT);
    for (std::int16_t cType : {SQL_C_TINYINT, SQL_C_SHORT, SQL_C_LONG})
    {
        AutoPtr<SqlCTypeMetadata> cMeta = cFactory.CreateNewSqlCTypeMetadata(cType);
        bool flag = false;
        EXPECT_TRUE(utilities.ResolveUnsigned(*cMeta, *tinyint, flag)) << cType;
        EXPECT_TRUE(flag) << cType;
    }
}
} // namespace SqlCDataTypeUtilitiesTestFile
