#include "Support/TypedDataWrapper/SqlNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace SqlNamesTestFile
{
using namespace Velmo::Support;

namespace
{
std::string Narrow(std::u16string_view in_text)
{
    std::string out;
    for (char16_t c : in_text)
    {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

struct TypeNameCase
{
    const char16_t* m_name;
    SQLSMALLINT m_code;
};

const TypeNameCase TYPE_NAME_CASES[] = {
    {u"INTERVAL DAY", SQL_INTERVAL_DAY},
    {u"INTERVAL DAY TO HOUR", SQL_INTERVAL_DAY_TO_HOUR},
    {u"INTERVAL DAY TO MINUTE", SQL_INTERVAL_DAY_TO_MINUTE},
    {u"INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND},
    {u"INTERVAL HOUR", SQL_INTERVAL_HOUR},
    {u"INTERVAL HOUR TO MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE},
    {u"INTERVAL HOUR TO SECOND", SQL_INTERVAL_HOUR_TO_SECOND},
    {u"INTERVAL MINUTE", SQL_INTERVAL_MINUTE},
    {u"INTERVAL MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND},
    {u"INTERVAL MONTH", SQL_INTERVAL_MONTH},
    {u"INTERVAL SECOND", SQL_INTERVAL_SECOND},
    {u"INTERVAL YEAR", SQL_INTERVAL_YEAR},
    {u"INTERVAL YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH},
    {u"SQL_INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND},
    {u"SQL_INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH},
    {u"SQL_GUID", SQL_GUID},
    {u"SQL_WLONGVARCHAR", SQL_WLONGVARCHAR},
    {u"SQL_TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP},
    {u"SQL_DATE", SQL_DATE},
    {u"CHARACTER VARYING", SQL_VARCHAR},
    {u"NATIONAL CHAR VARYING", SQL_WVARCHAR},
    {u"NCHAR", SQL_WCHAR},
    {u"DEC", SQL_DECIMAL},
    {u"INT", SQL_INTEGER},
    {u"DATE", SQL_TYPE_DATE},
    {u"TIMESTAMP", SQL_TYPE_TIMESTAMP},
    {u"DOUBLE PRECISION", SQL_DOUBLE},
};
} // namespace

TEST(SqlNamesTest, TypeNameTableMapsEveryNameToItsCode)
{
    for (const TypeNameCase& c : TYPE_NAME_CASES)
    {
        SQLSMALLINT code = 0;
        ASSERT_TRUE(SqlNames::FindSqlTypeCode(c.m_name, code)) << Narrow(c.m_name);
        EXPECT_EQ(c.m_code, code) << Narrow(c.m_name);
    }
}

TEST(SqlNamesTest, TypeNameLookupIsCaseExact)
{
    const char16_t* const misses[] = {u"interval day to second", u"Sql_Bigint", u"BIT VARYING", u"CHAR ",
                                      u""};
    for (const char16_t* name : misses)
    {
        SQLSMALLINT code = 0;
        EXPECT_FALSE(SqlNames::FindSqlTypeCode(name, code)) << Narrow(name);
    }
}

TEST(SqlNamesTest, TypeNameTableHasEveryGroupOnceAndNoDuplicates)
{
    std::set<std::u16string_view> seen;
    for (const auto& entry : SqlNames::SQL_TYPE_NAME_TABLE)
    {
        EXPECT_TRUE(seen.insert(entry.m_name).second) << Narrow(entry.m_name);
    }
    // 21 + 18 ODBC names, 24 SQL-92 names, 13 SQL-92 interval names.
    EXPECT_EQ(76u, SqlNames::SQL_TYPE_NAME_TABLE.size());
    for (std::u16string_view name : SqlNames::CONVERT_TYPE_NAMES)
    {
        EXPECT_EQ(1u, seen.count(name)) << Narrow(name);
    }
}

TEST(SqlNamesTest, NamesAreExactAsciiTexts)
{
    EXPECT_EQ(u"CURRENT_TIMESTAMP", SqlNames::FN_CURRENT_TIMESTAMP);
    EXPECT_EQ(u"SQL_TSI_FRAC_SECOND", SqlNames::TSI_FRAC_SECOND);
    EXPECT_EQ(u"binary minus", SqlNames::OP_BINARY_MINUS);
    EXPECT_EQ(u"intersect", SqlNames::SETOP_INTERSECT);
    EXPECT_EQ(u"WEEK_ISO", SqlNames::FN_WEEK_ISO);
    EXPECT_EQ(u"BIT VARYING", SqlNames::SQL92_BIT_VARYING);
    EXPECT_EQ(u".", SqlNames::SEPARATOR);
    EXPECT_EQ(std::u16string_view(u" \r\f\n\t"), SqlNames::BLANK_CHARACTERS);
    EXPECT_EQ(20u, SqlNames::SCALAR_FUNCTION_NAMES.size());
    EXPECT_EQ(9u, SqlNames::TIMESTAMP_INTERVAL_NAMES.size());
    for (std::u16string_view name : SqlNames::SCALAR_FUNCTION_NAMES)
    {
        for (char16_t c : name)
        {
            EXPECT_TRUE((c >= u'A' && c <= u'Z') || c == u'_') << Narrow(name);
        }
    }
}
} // namespace SqlNamesTestFile
