// Parameter literals, judged by what the project's Trino-protocol test server parses them into (its strict
// literal rules), and by the exact texts the driver promises for a few forms.

#include "DataEngine/FakeParameters.h"

#include "Core/PRConnectionSettings.h"
#include "DataEngine/PRParameterLiterals.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace PRParameterLiteralsTestFile
{
using namespace Velmo::Ravori;
using namespace Velmo::Ravori::Testing;
using Velmo::Support::SqlData;

namespace
{
struct Settings
{
    // A server of the given version (major 0 is the old numbering, where capabilities depend on the minor).
    Settings(std::uint32_t in_major, std::uint32_t in_minor)
    {
        m_record.m_serverCapabilities.UpdateFromServerVersion(in_major, in_minor, Velmo::Ravori::Community);
    }
    std::mutex m_capabilitiesLock;
    PRConnectionSettings m_record{&m_capabilitiesLock};
};

// Versions: CHAR sent as a cast, TINYINT and SMALLINT typed; a current server (casts skipped); an old one
// without REAL, TINYINT or SMALLINT literals.
constexpr std::uint32_t CASTING[2] = {0, 153};
constexpr std::uint32_t CURRENT[2] = {1, 0};
constexpr std::uint32_t OLD[2] = {0, 146};

std::string Format(FakeParameterSets& io_sets, const std::uint32_t (&in_version)[2], bool in_isOneSet = true)
{
    Settings settings(in_version[0], in_version[1]);
    return FormatParameterLiterals(io_sets, settings.m_record, in_isOneSet).GetAsUTF8();
}

std::string JsonString(const std::string& in_text)
{
    std::string out = "\"";
    for (const unsigned char c : in_text)
    {
        if (('"' == c) || ('\\' == c))
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// "types<TAB>values" lines of the test server for each literal list: the column types joined by "|" and the
// row as compact JSON.
std::vector<std::string> AskServer(const std::vector<std::string>& in_literalLists)
{
    char inputPath[] = "/tmp/velmo_literals_XXXXXX";
    const int fd = mkstemp(inputPath);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        std::ofstream input(inputPath, std::ios::binary);
        for (const std::string& list : in_literalLists)
            input << JsonString(list) << "\n";
    }
    const std::string script = std::string(VELMO_TEST_DATA_DIR) + "/../DataEngine/literal_oracle.py";
    const std::string command = "/usr/bin/python3 '" + script + "' < '" + inputPath + "'";
    std::vector<std::string> answers;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(nullptr, pipe);
    if (nullptr != pipe)
    {
        std::string line;
        for (int c = std::fgetc(pipe); EOF != c; c = std::fgetc(pipe))
        {
            if ('\n' == c)
            {
                answers.push_back(line);
                line.clear();
            }
            else
            {
                line += static_cast<char>(c);
            }
        }
        EXPECT_EQ(0, pclose(pipe));
    }
    std::remove(inputPath);
    return answers;
}

struct ServerCase
{
    const char* name;
    const std::uint32_t (*version)[2];
    std::function<void(FakeParameterSets&)> setUp;
    // What the server answers: column types joined by "|", a tab, the row as compact JSON.
    const char* expected;
};

void Text(FakeParameterSets& io_sets, std::int16_t in_type, const std::string& in_text)
{
    SetBytes(io_sets.Add(in_type).Data(), in_text.data(), static_cast<std::uint32_t>(in_text.size()));
}

void WideText(FakeParameterSets& io_sets, const std::u16string& in_text)
{
    SetBytes(io_sets.Add(SQL_WVARCHAR).Data(), in_text.data(),
             static_cast<std::uint32_t>(in_text.size() * 2));
}

template <class T>
void Value(FakeParameterSets& io_sets, std::int16_t in_type, T in_value, bool in_isUnsigned = false)
{
    SetValue(io_sets.Add(in_type, in_isUnsigned).Data(), in_value);
}

void DaySecond(FakeParameterSets& io_sets, Velmo::Support::TDWDaySecondInterval in_value,
               std::int16_t in_precision)
{
    FakeParameter& parameter = io_sets.Add(SQL_INTERVAL_DAY_TO_SECOND);
    parameter.GetTypeMetadata()->SetPrecision(in_precision);
    SetValue(parameter.Data(), in_value);
}

void Decimal(FakeParameterSets& io_sets, const char* in_text)
{
    Velmo::Support::TDWExactNumericType value;
    value.Set(in_text, true);
    SetValue(io_sets.Add(SQL_DECIMAL).Data(), value);
}

const ServerCase SERVER_CASES[] = {
    {"char cast", &CASTING, [](auto& s) { Text(s, SQL_VARCHAR, "O'Brien"); }, "char(7)\t[\"O'Brien\"]"},
    {"char cast skipped", &CURRENT, [](auto& s) { Text(s, SQL_VARCHAR, "O'Brien"); },
     "varchar(7)\t[\"O'Brien\"]"},
    {"quotes", &CURRENT, [](auto& s) { Text(s, SQL_CHAR, "'a'b'''"); }, "varchar(7)\t[\"'a'b'''\"]"},
    {"closing quote and comment", &CURRENT, [](auto& s) { Text(s, SQL_VARCHAR, "x'); DROP TABLE t; --"); },
     "varchar(21)\t[\"x'); DROP TABLE t; --\"]"},
    {"wide text", &CURRENT, [](auto& s) { WideText(s, u"Gr\u00FC\u00DFe ' \U0001F600"); },
     "varchar(9)\t[\"Gr\\u00fc\\u00dfe ' \\ud83d\\ude00\"]"},
    {"binary with quote", &CURRENT,
     [](auto& s)
     {
         const unsigned char bytes[] = {0x00, 0x27, 0x41, 0x5C, 0xFF};
         SetBytes(s.Add(SQL_VARBINARY).Data(), bytes, sizeof(bytes));
     },
     "varbinary\t[\"ACdBXP8=\"]"},
    {"empty binary", &CURRENT, [](auto& s) { SetBytes(s.Add(SQL_BINARY).Data(), "", 0); },
     "varbinary\t[\"\"]"},
    // Integers take their parameter's SQL type, whatever the value.
    {"tinyint", &CASTING, [](auto& s) { Value<std::int8_t>(s, SQL_TINYINT, -128); }, "tinyint\t[-128]"},
    {"smallint", &CASTING, [](auto& s) { Value<std::int16_t>(s, SQL_SMALLINT, 5); }, "smallint\t[5]"},
    {"small integer", &CASTING, [](auto& s) { Value<std::int32_t>(s, SQL_INTEGER, 20); }, "integer\t[20]"},
    {"integer min", &CURRENT,
     [](auto& s) { Value<std::int32_t>(s, SQL_INTEGER, std::numeric_limits<std::int32_t>::min()); },
     "integer\t[-2147483648]"},
    {"small bigint", &CURRENT, [](auto& s) { Value<std::int64_t>(s, SQL_BIGINT, 7); }, "bigint\t[7]"},
    {"unsigned in range", &CURRENT,
     [](auto& s) { Value<std::uint64_t>(s, SQL_BIGINT, 9223372036854775807u, true); },
     "bigint\t[9223372036854775807]"},
    {"plain without small types", &OLD, [](auto& s) { Value<std::int16_t>(s, SQL_SMALLINT, 5); },
     "integer\t[5]"},
    {"bigint max", &CASTING,
     [](auto& s) { Value<std::int64_t>(s, SQL_BIGINT, std::numeric_limits<std::int64_t>::max()); },
     "bigint\t[9223372036854775807]"},
    {"bigint min", &CASTING,
     [](auto& s) { Value<std::int64_t>(s, SQL_BIGINT, std::numeric_limits<std::int64_t>::min()); },
     "bigint\t[-9223372036854775808]"},
    {"signed tinyint", &CASTING, [](auto& s) { Value<std::int8_t>(s, SQL_TINYINT, -5); }, "tinyint\t[-5]"},
    {"double 0.1", &CURRENT, [](auto& s) { Value<double>(s, SQL_DOUBLE, 0.1); }, "double\t[0.1]"},
    {"double max", &CURRENT,
     [](auto& s) { Value<double>(s, SQL_DOUBLE, std::numeric_limits<double>::max()); },
     "double\t[1.7976931348623157e+308]"},
    {"double subnormal", &CURRENT,
     [](auto& s) { Value<double>(s, SQL_DOUBLE, std::numeric_limits<double>::denorm_min()); },
     "double\t[5e-324]"},
    {"double NaN", &CURRENT,
     [](auto& s) { Value<double>(s, SQL_DOUBLE, std::numeric_limits<double>::quiet_NaN()); },
     "double\t[\"NaN\"]"},
    {"double infinity", &CURRENT,
     [](auto& s) { Value<double>(s, SQL_DOUBLE, std::numeric_limits<double>::infinity()); },
     "double\t[\"Infinity\"]"},
    {"double minus infinity", &CURRENT,
     [](auto& s) { Value<double>(s, SQL_DOUBLE, -std::numeric_limits<double>::infinity()); },
     "double\t[\"-Infinity\"]"},
    {"real", &CURRENT, [](auto& s) { Value<float>(s, SQL_REAL, 0.1f); }, "real\t[0.1]"},
    {"real NaN", &CURRENT,
     [](auto& s) { Value<float>(s, SQL_REAL, std::numeric_limits<float>::quiet_NaN()); }, "real\t[\"NaN\"]"},
    {"decimal", &CURRENT, [](auto& s) { Decimal(s, "-12.50"); }, "decimal(4,2)\t[\"-12.50\"]"},
    {"decimal below one", &CURRENT, [](auto& s) { Decimal(s, "-0.01"); }, "decimal(2,2)\t[\"-0.01\"]"},
    {"date", &CURRENT, [](auto& s) { Value(s, SQL_TYPE_DATE, Velmo::Support::TDWDate(2024, 2, 29)); },
     "date\t[\"2024-02-29\"]"},
    {"date of a negative leap year", &CURRENT,
     [](auto& s) { Value(s, SQL_TYPE_DATE, Velmo::Support::TDWDate(-4, 2, 29)); }, "date\t[\"-0004-02-29\"]"},
    {"date of year 0", &CURRENT, [](auto& s) { Value(s, SQL_TYPE_DATE, Velmo::Support::TDWDate(0, 2, 29)); },
     "date\t[\"0000-02-29\"]"},
    {"date past 9999", &CURRENT,
     [](auto& s) { Value(s, SQL_TYPE_DATE, Velmo::Support::TDWDate(10000, 1, 1)); },
     "date\t[\"+10000-01-01\"]"},
    {"time", &CURRENT, [](auto& s) { Value(s, SQL_TYPE_TIME, Velmo::Support::TDWTime(23, 59, 58)); },
     "time(0)\t[\"23:59:58\"]"},
    {"timestamp nanoseconds", &CURRENT,
     [](auto& s) { Value(s, SQL_TYPE_TIMESTAMP, Velmo::Support::TDWTimestamp(2020, 1, 2, 3, 4, 5, 1)); },
     "timestamp(9)\t[\"2020-01-02 03:04:05.000000001\"]"},
    {"timestamp whole seconds", &CURRENT,
     [](auto& s) { Value(s, SQL_TYPE_TIMESTAMP, Velmo::Support::TDWTimestamp(1999, 12, 31, 23, 59, 59, 0)); },
     "timestamp(0)\t[\"1999-12-31 23:59:59\"]"},
    {"timestamp of a negative year", &CURRENT,
     [](auto& s) { Value(s, SQL_TYPE_TIMESTAMP, Velmo::Support::TDWTimestamp(-4, 2, 29, 1, 2, 3, 0)); },
     "timestamp(0)\t[\"-0004-02-29 01:02:03\"]"},
    {"year to month", &CURRENT,
     [](auto& s) {
         Value(s, SQL_INTERVAL_YEAR_TO_MONTH, Velmo::Support::TDWYearMonthInterval{1, 2, false});
     },
     "interval year to month\t[\"1-2\"]"},
    {"negative year to month", &CURRENT,
     [](auto& s) {
         Value(s, SQL_INTERVAL_YEAR_TO_MONTH, Velmo::Support::TDWYearMonthInterval{3, 11, true});
     },
     "interval year to month\t[\"-3-11\"]"},
    {"0.05 seconds", &CURRENT,
     [](auto& s) {
         DaySecond(s, {0, 0, 0, 0, 50000, false}, 6);
     },
     "interval day to second\t[\"0 00:00:00.050\"]"},
    {"negative day to second", &CURRENT,
     [](auto& s) {
         DaySecond(s, {1, 2, 3, 4, 5, true}, 1);
     },
     "interval day to second\t[\"-1 02:03:04.500\"]"},
    {"whole day to second", &CURRENT,
     [](auto& s) {
         DaySecond(s, {10, 23, 59, 59, 0, false}, 6);
     },
     "interval day to second\t[\"10 23:59:59.000\"]"},
    // Every interval type in the Trino type that holds its fields, the fields carried into the larger ones.
    {"single-field year and month intervals", &CURRENT,
     [](auto& s)
     {
         Value(s, SQL_INTERVAL_YEAR, Velmo::Support::TDWSingleFieldInterval{3, false});
         Value(s, SQL_INTERVAL_MONTH, Velmo::Support::TDWSingleFieldInterval{14, true});
     },
     "interval year to month|interval year to month\t[\"3-0\",\"-1-2\"]"},
    {"single-field day-time intervals", &CURRENT,
     [](auto& s)
     {
         Value(s, SQL_INTERVAL_DAY, Velmo::Support::TDWSingleFieldInterval{3, false});
         Value(s, SQL_INTERVAL_HOUR, Velmo::Support::TDWSingleFieldInterval{49, false});
         Value(s, SQL_INTERVAL_MINUTE, Velmo::Support::TDWSingleFieldInterval{1501, true});
         FakeParameter& second = s.Add(SQL_INTERVAL_SECOND);
         second.GetTypeMetadata()->SetPrecision(2);
         SetValue(second.Data(), Velmo::Support::TDWSecondInterval{90061, 25, false});
     },
     "interval day to second|interval day to second|interval day to second|interval day to second\t"
     "[\"3 00:00:00.000\",\"2 01:00:00.000\",\"-1 01:01:00.000\",\"1 01:01:01.250\"]"},
    {"multi-field day-time intervals", &CURRENT,
     [](auto& s)
     {
         Value(s, SQL_INTERVAL_DAY_TO_HOUR, Velmo::Support::TDWDayHourInterval{1, 2, false});
         Value(s, SQL_INTERVAL_DAY_TO_MINUTE, Velmo::Support::TDWDayMinuteInterval{1, 2, 3, true});
         Value(s, SQL_INTERVAL_HOUR_TO_MINUTE, Velmo::Support::TDWHourMinuteInterval{26, 3, false});
         FakeParameter& hours = s.Add(SQL_INTERVAL_HOUR_TO_SECOND);
         hours.GetTypeMetadata()->SetPrecision(3);
         SetValue(hours.Data(), Velmo::Support::TDWHourSecondInterval{26, 3, 4, 5, true});
         FakeParameter& minutes = s.Add(SQL_INTERVAL_MINUTE_TO_SECOND);
         minutes.GetTypeMetadata()->SetPrecision(1);
         SetValue(minutes.Data(), Velmo::Support::TDWMinuteSecondInterval{1563, 4, 5, false});
     },
     "interval day to second|interval day to second|interval day to second|interval day to second|"
     "interval day to second\t[\"1 02:00:00.000\",\"-1 02:03:00.000\",\"1 02:03:00.000\","
     "\"-1 02:03:04.005\",\"1 02:03:04.500\"]"},
    {"float", &CURRENT, [](auto& s) { Value<double>(s, SQL_FLOAT, 0.1); }, "double\t[0.1]"},
    {"bit", &CURRENT,
     [](auto& s)
     {
         Value<std::uint8_t>(s, SQL_BIT, 1);
         Value<std::uint8_t>(s, SQL_BIT, 0);
     },
     "boolean|boolean\t[true,false]"},
    {"null of any type", &CURRENT,
     [](auto& s)
     {
         s.Add(SQL_VARBINARY).SetNullValue(true);
         s.Add(SQL_INTEGER).SetNullValue(true);
     },
     "unknown|unknown\t[null,null]"},
};
} // namespace

TEST(PRParameterLiteralsTest, TheServerReadsEachValueBack)
{
    std::vector<std::string> lists;
    for (const ServerCase& c : SERVER_CASES)
    {
        FakeParameterSets sets;
        c.setUp(sets);
        lists.push_back(Format(sets, *c.version));
    }
    const std::vector<std::string> answers = AskServer(lists);
    ASSERT_EQ(lists.size(), answers.size());
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        std::string expected = SERVER_CASES[i].expected;
        EXPECT_EQ(expected, answers[i]) << SERVER_CASES[i].name << ": " << lists[i];
    }
}

// A text of 255 UTF-16 units is sent as CHAR(255), its quotes counted once; one unit more as a plain string,
// which the server types as varchar.
TEST(PRParameterLiteralsTest, CharCastUpTo255Units)
{
    std::vector<std::string> lists;
    for (const std::size_t letters : {254, 255})
    {
        FakeParameterSets sets;
        Text(sets, SQL_VARCHAR, std::string(letters, 'a') + "'");
        lists.push_back(Format(sets, CASTING));
    }
    const std::vector<std::string> answers = AskServer(lists);
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ("char(255)\t[\"" + std::string(254, 'a') + "'\"]", answers[0]);
    EXPECT_EQ("varchar(256)\t[\"" + std::string(255, 'a') + "'\"]", answers[1]);
}

// Every set of a multi-set execution in order, each value one literal: two sets of two parameters give four
// columns; with the one-set flag only the next set is formatted.
TEST(PRParameterLiteralsTest, SetsAreJoinedInOrder)
{
    FakeParameterSets sets;
    Text(sets, SQL_VARCHAR, "a, 'b'");
    Value<std::int64_t>(sets, SQL_BIGINT, 7);
    sets.SetSetCount(2);
    const std::string all = Format(sets, CURRENT, false);
    EXPECT_EQ(2u, sets.GetSetsWalked());
    const std::vector<std::string> answers = AskServer({all});
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ("varchar(6)|bigint|varchar(6)|bigint\t[\"a, 'b'\",7,\"a, 'b'\",7]", answers[0]);

    FakeParameterSets oneSet;
    Value<std::int64_t>(oneSet, SQL_BIGINT, 7);
    oneSet.SetSetCount(3);
    EXPECT_EQ("BIGINT '7'", Format(oneSet, CURRENT, true));
    EXPECT_EQ(1u, oneSet.GetSetsWalked());

    FakeParameterSets noSet;
    Value<std::int64_t>(noSet, SQL_BIGINT, 7);
    noSet.SetSetCount(0);
    EXPECT_EQ("", Format(noSet, CURRENT, false));
}

// The texts the driver promises for the forms a server reads in one way only.
TEST(PRParameterLiteralsTest, ExactForms)
{
    struct Case
    {
        std::function<void(FakeParameterSets&)> setUp;
        const std::uint32_t (*version)[2];
        const char* expected;
    };
    const Case cases[] = {
        {[](auto& s) { Text(s, SQL_VARCHAR, "O'Brien"); }, &CASTING, "CAST('O''Brien' AS CHAR(7))"},
        {[](auto& s) { Text(s, SQL_VARCHAR, "O'Brien"); }, &CURRENT, "'O''Brien'"},
        {[](auto& s) { Value<float>(s, SQL_REAL, 0.1f); }, &CURRENT, "REAL '0.100000001'"},
        {[](auto& s) { Value<float>(s, SQL_REAL, 0.1f); }, &OLD, "FLOAT '0.100000001'"},
        {[](auto& s) { Value<double>(s, SQL_DOUBLE, 0.1); }, &CURRENT, "DOUBLE '0.10000000000000001'"},
        {[](auto& s) { Value<std::int16_t>(s, SQL_SMALLINT, 127); }, &CURRENT, "SMALLINT '127'"},
        {[](auto& s) { Value<std::int8_t>(s, SQL_TINYINT, 1); }, &OLD, "1"},
        {[](auto& s) { Value<std::int32_t>(s, SQL_INTEGER, 128); }, &CURRENT, "INTEGER '128'"},
        {[](auto& s) { Value<std::int64_t>(s, SQL_BIGINT, -1); }, &OLD, "BIGINT '-1'"},
        {[](auto& s) {
             Value(s, SQL_INTERVAL_YEAR_TO_MONTH, Velmo::Support::TDWYearMonthInterval{1, 2, true});
         },
         &CURRENT, "INTERVAL -'1-02' YEAR TO MONTH"},
    };
    for (const Case& c : cases)
    {
        FakeParameterSets sets;
        c.setUp(sets);
        EXPECT_EQ(c.expected, Format(sets, *c.version));
    }
}

TEST(PRParameterLiteralsTest, TypeWithoutLiteralIsRefused)
{
    // A type code no ODBC SQL type has, over a double's holder.
    FakeParameterSets sets;
    SetValue(sets.Add(SQL_DOUBLE).Retype(6000).Data(), 1.0);
    try
    {
        Format(sets, CURRENT);
        FAIL() << "no exception";
    }
    catch (const Velmo::Support::ErrorException& exception)
    {
        EXPECT_EQ("PRInvalidSqlType", exception.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(1u, exception.GetMessageParams().size());
        EXPECT_EQ("6000", exception.GetMessageParams()[0].GetAsUTF8());
    }
    // NULL needs no literal form.
    FakeParameterSets nullSets;
    nullSets.Add(SQL_DOUBLE).Retype(6000).SetNullValue(true);
    EXPECT_EQ("null", Format(nullSets, CURRENT));
}

namespace
{
// The literal lists of two parameters joined by an operator, as "SELECT ? op ?" sends them.
std::string Expression(const std::function<void(FakeParameterSets&)>& in_left, const char* in_operator,
                       const std::function<void(FakeParameterSets&)>& in_right)
{
    FakeParameterSets left;
    in_left(left);
    FakeParameterSets right;
    in_right(right);
    return Format(left, CURRENT) + in_operator + Format(right, CURRENT);
}
} // namespace

// Arithmetic between parameters has the range of their SQL type: 20 * 10 as SQL_INTEGER is an integer 200,
// 100000 * 100000 as SQL_BIGINT a bigint; only a product past the type's own range overflows.
TEST(PRParameterLiteralsTest, ArithmeticKeepsTheParameterType)
{
    const auto integer = [](std::int32_t in_value)
    { return [=](auto& s) { Value(s, SQL_INTEGER, in_value); }; };
    const auto bigint = [](std::int64_t in_value)
    { return [=](auto& s) { Value(s, SQL_BIGINT, in_value); }; };
    const auto smallint = [](std::int16_t in_value)
    { return [=](auto& s) { Value(s, SQL_SMALLINT, in_value); }; };
    const std::vector<std::string> answers = AskServer({
        Expression(integer(20), " * ", integer(10)),
        Expression(integer(100), " + ", integer(100)),
        Expression(bigint(100000), " * ", bigint(100000)),
        Expression(smallint(300), " * ", smallint(300)),
    });
    ASSERT_EQ(4u, answers.size());
    EXPECT_EQ("integer\t[200]", answers[0]);
    EXPECT_EQ("integer\t[200]", answers[1]);
    EXPECT_EQ("bigint\t[10000000000]", answers[2]);
    EXPECT_EQ(0u, answers[3].rfind("error\t", 0)) << answers[3];
}

// Values the server can't be given are refused before anything is sent, naming the parameter: an unsigned
// value outside its signed SQL type (22003) and a text holding NUL (22018). The first parameter is fine.
TEST(PRParameterLiteralsTest, ValuesThatCannotBeSentAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeParameterSets&)> setUp;
        Velmo::Support::DiagState state;
        const char* key;
    };
    const Case cases[] = {
        {"unsigned bigint max",
         [](auto& s) { Value<std::uint64_t>(s, SQL_BIGINT, 18446744073709551615u, true); },
         Velmo::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "PRParameterOutOfRange"},
        {"bigint max + 1", [](auto& s) { Value<std::uint64_t>(s, SQL_BIGINT, 9223372036854775808u, true); },
         Velmo::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "PRParameterOutOfRange"},
        {"unsigned integer", [](auto& s) { Value<std::uint32_t>(s, SQL_INTEGER, 2147483648u, true); },
         Velmo::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "PRParameterOutOfRange"},
        {"unsigned smallint", [](auto& s) { Value<std::uint16_t>(s, SQL_SMALLINT, 40000, true); },
         Velmo::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "PRParameterOutOfRange"},
        {"unsigned tinyint", [](auto& s) { Value<std::uint8_t>(s, SQL_TINYINT, 200, true); },
         Velmo::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "PRParameterOutOfRange"},
        {"NUL in text", [](auto& s) { Text(s, SQL_VARCHAR, std::string("a\0b", 3)); },
         Velmo::Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "PRParameterNulCharacter"},
        {"NUL in wide text", [](auto& s) { WideText(s, std::u16string(u"\0", 1)); },
         Velmo::Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "PRParameterNulCharacter"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeParameterSets sets;
        Value<std::int32_t>(sets, SQL_INTEGER, 1);
        c.setUp(sets);
        try
        {
            Format(sets, CURRENT);
            ADD_FAILURE() << "no exception";
        }
        catch (const Velmo::Support::ErrorException& exception)
        {
            EXPECT_EQ(c.state, exception.GetDiagState());
            EXPECT_EQ(c.key, exception.GetMessageKeyOrText().GetAsUTF8());
            ASSERT_EQ(1u, exception.GetMessageParams().size());
            EXPECT_EQ("2", exception.GetMessageParams()[0].GetAsUTF8());
        }
    }
}
} // namespace PRParameterLiteralsTestFile
