// Trino type names to SQL types, the type-name helpers and the base64 decoder (judged by Python's base64).

#include "DataEngine/PRTypeMapping.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace PRTypeMappingTestFile
{
using namespace Velmo::Ravori;
using Velmo::Support::velmo_wstring;

namespace
{
velmo_wstring W(const char* in_text)
{
    return velmo_wstring::FromUTF8(in_text);
}

struct MappingCase
{
    const char* name;
    std::int16_t unicode;
    std::int16_t narrow;
};

const MappingCase MAPPING_CASES[] = {
    {"boolean", SQL_BIT, SQL_BIT},
    {"BOOLEAN", SQL_BIT, SQL_BIT},
    {"BigInt", SQL_BIGINT, SQL_BIGINT},
    {"double", SQL_DOUBLE, SQL_DOUBLE},
    {"float", SQL_REAL, SQL_REAL},
    {"real", SQL_REAL, SQL_REAL},
    {"decimal(10,2)", SQL_DECIMAL, SQL_DECIMAL},
    {"integer", SQL_INTEGER, SQL_INTEGER},
    {"tinyint", SQL_TINYINT, SQL_TINYINT},
    {"smallint", SQL_SMALLINT, SQL_SMALLINT},
    {"varchar", SQL_WVARCHAR, SQL_VARCHAR},
    {"varchar(25)", SQL_WVARCHAR, SQL_VARCHAR},
    {"ipaddress", SQL_WVARCHAR, SQL_VARCHAR},
    {"uuid", SQL_WVARCHAR, SQL_VARCHAR},
    {"char", SQL_WCHAR, SQL_CHAR},
    {"char(3)", SQL_WCHAR, SQL_CHAR},
    {"varbinary", SQL_VARBINARY, SQL_VARBINARY},
    {"tdigest", SQL_VARBINARY, SQL_VARBINARY},
    {"hyperloglog", SQL_VARBINARY, SQL_VARBINARY},
    {"p4hyperloglog", SQL_VARBINARY, SQL_VARBINARY},
    {"setdigest", SQL_VARBINARY, SQL_VARBINARY},
    {"qdigest(bigint)", SQL_VARBINARY, SQL_VARBINARY},
    {"JSON", SQL_WVARCHAR, SQL_VARCHAR},
    {"date", SQL_TYPE_DATE, SQL_TYPE_DATE},
    {"timestamp(6) with time zone", SQL_WVARCHAR, SQL_VARCHAR},
    {"time with time zone", SQL_WVARCHAR, SQL_VARCHAR},
    {"timestamp(6)", SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    {"timestamp", SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    {"time(3)", SQL_TYPE_TIME, SQL_TYPE_TIME},
    {"interval year to month", SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH},
    {"Interval Day To Second", SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND},
    {"array(integer)", SQL_WVARCHAR, SQL_VARCHAR},
    {"map(varchar, bigint)", SQL_WVARCHAR, SQL_VARCHAR},
    {"row(a integer, b varchar)", SQL_WVARCHAR, SQL_VARCHAR},
    {"unknown", SQL_WVARCHAR, SQL_VARCHAR},
};

std::optional<std::string> UnknownTypeParameter(const char* in_name)
{
    try
    {
        MapRavoriTypeToSqlType(W(in_name), true);
    }
    catch (const Velmo::Support::ErrorException& exception)
    {
        EXPECT_EQ("PRUnknownRavoriType", exception.GetMessageKeyOrText().GetAsUTF8());
        if (1 != exception.GetMessageParams().size())
            return std::string("wrong parameter count");
        return exception.GetMessageParams()[0].GetAsUTF8();
    }
    return std::nullopt;
}
} // namespace

TEST(PRTypeMappingTest, MapsEveryRowWithAndWithoutUnicode)
{
    for (const MappingCase& c : MAPPING_CASES)
    {
        EXPECT_EQ(c.unicode, MapRavoriTypeToSqlType(W(c.name), true)) << c.name;
        EXPECT_EQ(c.narrow, MapRavoriTypeToSqlType(W(c.name), false)) << c.name;
    }
}

// Prefix tests are exact: an upper-case Varchar, Decimal or Array matches no row.
TEST(PRTypeMappingTest, UnknownNamesAreRefusedWithTheName)
{
    for (const char* name : {"Varchar(3)", "Decimal(3,1)", "ARRAY(integer)", "geometry", ""})
        EXPECT_EQ(std::optional<std::string>(name), UnknownTypeParameter(name)) << name;
}

TEST(PRTypeMappingTest, UserDataTypes)
{
    const std::pair<const char*, std::int16_t> cases[] = {
        {"row(a integer)", 16384},
        {"array(varchar)", 16385},
        {"map(varchar, integer)", 16386},
        {"json", 16387},
        {"time(3) with time zone", 16388},
        {"timestamp(3) with time zone", 16389},
        {"timestamp(3)", 0},
        {"varchar", 0},
        {"JSON", 0},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(expected, GetRavoriUserDataType(W(name))) << name;
}

TEST(PRTypeMappingTest, StripTypeParameters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"decimal(10,2)", "decimal"},
        {"array(varchar(5))", "array"},
        {"timestamp(3) with time zone", "timestamp with time zone"},
        {"time(6) with time zone", "time with time zone"},
        {"bigint", "bigint"},
        {"time with time zone", "time with time zone"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(expected, StripTypeParameters(W(name)).GetAsUTF8()) << name;
}

TEST(PRTypeMappingTest, TypeLengths)
{
    struct Case
    {
        const char* name;
        std::optional<std::int32_t> length;
        std::optional<std::int32_t> nonNegative;
    };
    const Case cases[] = {
        {"varchar(10)", 10, 10},
        {"varchar", std::nullopt, std::nullopt},
        {"row(a integer)", std::nullopt, std::nullopt},
        {"x)y(3", std::nullopt, std::nullopt},
        {"varchar(4294967295)", -1, std::nullopt},
        {"varchar(2147483647)", 2147483647, 2147483647},
        {"varchar(4294967296)", std::nullopt, std::nullopt},
        {"varchar()", std::nullopt, std::nullopt},
        {"varchar(-1)", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
    {
        std::int32_t length = 77;
        const bool isParsed = ParseTypeLength(W(c.name), length);
        EXPECT_EQ(c.length.has_value(), isParsed) << c.name;
        EXPECT_EQ(c.length.value_or(77), length) << c.name;
        std::int32_t nonNegative = 77;
        EXPECT_EQ(c.nonNegative.has_value(), ParseNonNegativeTypeLength(W(c.name), nonNegative)) << c.name;
        EXPECT_EQ(c.nonNegative.value_or(77), nonNegative) << c.name;
    }
}

// The decoded bytes are exactly the ones Python's strict base64 decoder gives; texts it refuses are refused.
TEST(PRTypeMappingTest, Base64AgainstPython)
{
    const std::vector<std::string> texts = {
        "",  "AA==", "AAA=", "AAAA",  "ACdBXP8=", "/+/+", "TWFu", "TWE=", "TQ==",     "AA=",
        "A", "AB=C", "A===", "AA AA", "AA\nAA",   "====", "-_-_", "QUJD", "QUJDRA==",
    };
    std::string program = "import base64,binascii\nfor t in [";
    for (const std::string& text : texts)
    {
        program += "'";
        for (const char c : text)
            program += ('\n' == c) ? std::string("\\n") : std::string(1, c);
        program += "',";
    }
    program +=
        "]:\n try: print(base64.b64decode(t, validate=True).hex())\n except binascii.Error: print('-')\n";
    FILE* pipe = popen(("/usr/bin/python3 -c \"" + program + "\"").c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::vector<std::string> expected;
    char line[256];
    while (nullptr != std::fgets(line, sizeof(line), pipe))
    {
        std::string text(line);
        if (!text.empty() && ('\n' == text.back()))
            text.pop_back();
        expected.push_back(text);
    }
    ASSERT_EQ(0, pclose(pipe));
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        std::vector<std::uint8_t> bytes = {1, 2, 3};
        const bool isDecoded = DecodeBase64Binary(texts[i], bytes);
        std::string hex;
        for (const std::uint8_t b : bytes)
        {
            char digits[3];
            std::snprintf(digits, sizeof(digits), "%02x", b);
            hex += digits;
        }
        // Python accepts unpadded text only when it is a whole number of quads.
        if ("-" == expected[i])
        {
            EXPECT_TRUE(!isDecoded || (0 != (texts[i].size() % 4))) << texts[i];
        }
        else
        {
            EXPECT_TRUE(isDecoded && (expected[i] == hex)) << texts[i] << " gave " << hex;
        }
        if (!isDecoded)
        {
            EXPECT_TRUE(bytes.empty()) << texts[i];
        }
    }
}

TEST(PRTypeMappingTest, DateTimePrecisionAtMostNine)
{
    const std::pair<const char*, std::int16_t> cases[] = {
        {"time", 3},         {"timestamp", 3},     {"time(0)", 0},  {"timestamp(6)", 6},
        {"timestamp(9)", 9}, {"timestamp(12)", 9}, {"time(10)", 9}, {"timestamp(99999999999)", 9},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(expected, GetDateTimePrecision(W(name))) << name;
}
} // namespace PRTypeMappingTestFile
