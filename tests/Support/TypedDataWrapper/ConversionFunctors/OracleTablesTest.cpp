// The functors against reference tables computed with Python's standard library (decimal, datetime, struct
// and uuid) and kept in tests/data/ConversionFunctors; generate_oracles.py there writes them again.

#include "FunctorTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace OracleTablesTestFile
{
namespace
{
using namespace FunctorTest;

class OracleTablesTest : public PlatformFixture
{
};

std::vector<std::vector<std::string>> ReadTable(const char* in_name)
{
    // VELMO_TEST_DATA names another data folder than the one the build knows.
    const char* root = std::getenv("VELMO_TEST_DATA");
    const std::string directory = ((nullptr != root) && ('\0' != root[0])) ? root : VELMO_TEST_DATA_DIR;
    std::ifstream file(directory + "/ConversionFunctors/" + in_name);
    EXPECT_TRUE(file.good()) << in_name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(file, line))
    {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        if (!line.empty() && ('\t' == line.back()))
            fields.push_back("");
        rows.push_back(fields);
    }
    EXPECT_FALSE(rows.empty()) << in_name;
    return rows;
}

std::vector<std::int64_t> Numbers(const std::string& in_text)
{
    std::vector<std::int64_t> numbers;
    std::stringstream stream(in_text);
    std::int64_t number;
    while (stream >> number)
        numbers.push_back(number);
    return numbers;
}

TDWDate DateOf(const std::vector<std::int64_t>& in_fields)
{
    return TDWDate(static_cast<std::int16_t>(in_fields[0]), static_cast<std::uint16_t>(in_fields[1]),
                   static_cast<std::uint16_t>(in_fields[2]));
}

TDWTime TimeOf(const std::vector<std::int64_t>& in_fields)
{
    return TDWTime(static_cast<std::uint16_t>(in_fields[0]), static_cast<std::uint16_t>(in_fields[1]),
                   static_cast<std::uint16_t>(in_fields[2]), static_cast<std::uint32_t>(in_fields[3]));
}

TDWTimestamp TimestampOf(const std::vector<std::int64_t>& in_fields)
{
    return TDWTimestamp(static_cast<std::int16_t>(in_fields[0]), static_cast<std::uint16_t>(in_fields[1]),
                        static_cast<std::uint16_t>(in_fields[2]), static_cast<std::uint16_t>(in_fields[3]),
                        static_cast<std::uint16_t>(in_fields[4]), static_cast<std::uint16_t>(in_fields[5]),
                        static_cast<std::uint32_t>(in_fields[6]));
}

std::string Hex(const unsigned char* in_bytes, std::size_t in_count)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < in_count; ++i)
    {
        text += DIGITS[in_bytes[i] >> 4];
        text += DIGITS[in_bytes[i] & 0x0F];
    }
    return text;
}

TEST_F(OracleTablesTest, ExactNumericText)
{
    for (const std::vector<std::string>& row : ReadTable("exact_numeric_text.tsv"))
    {
        ASSERT_EQ(7U, row.size());
        const TDWExactNumericType value(row[0].data(), row[0].size(), true);
        const std::int32_t capacity = std::stoi(row[1]);
        auto functor = ExactToCharFunctor{"1" == row[2], "1" == row[3]};
        GuardedTarget target(static_cast<std::size_t>(capacity));
        const Outcome outcome = RunInto(functor, target, &value, sizeof(value), capacity);
        const std::string where = row[0] + " in " + row[1] + " flags " + row[2] + row[3];
        EXPECT_EQ(row[6], outcome.m_results) << where;
        EXPECT_EQ(std::stoi(row[5]), outcome.m_length) << where;
        EXPECT_EQ(("-" == row[4]) ? std::string() : row[4],
                  (0xFF == target.Bytes()[0]) ? std::string() : target.Text())
            << where;
    }
}

TEST_F(OracleTablesTest, DateTimeText)
{
    for (const std::vector<std::string>& row : ReadTable("datetime_text.tsv"))
    {
        ASSERT_EQ(8U, row.size());
        const std::vector<std::int64_t> f = Numbers(row[1]);
        const std::int16_t precision = static_cast<std::int16_t>(std::stoi(row[2]));
        const bool keep = "1" == row[3];
        const std::int32_t capacity = std::stoi(row[4]);
        GuardedTarget target(static_cast<std::size_t>(capacity));
        Outcome outcome;
        if ("date" == row[0])
        {
            const TDWDate value = DateOf(f);
            auto functor = DateToCharFunctor{};
            outcome = RunInto(functor, target, &value, sizeof(value), capacity);
        }
        else if ("time" == row[0])
        {
            const TDWTime value = TimeOf(f);
            auto functor = TimeToCharFunctor{precision, keep};
            outcome = RunInto(functor, target, &value, sizeof(value), capacity);
        }
        else
        {
            const TDWTimestamp value = TimestampOf(f);
            auto functor = TimestampToCharFunctor{precision, keep};
            outcome = RunInto(functor, target, &value, sizeof(value), capacity);
        }
        const std::string where = row[0] + " " + row[1] + " precision " + row[2] + " in " + row[4];
        EXPECT_EQ(row[7], outcome.m_results) << where;
        EXPECT_EQ(std::stoi(row[6]), outcome.m_length) << where;
        EXPECT_EQ(("-" == row[5]) ? std::string() : row[5],
                  (0xFF == target.Bytes()[0]) ? std::string() : target.Text())
            << where;
    }
}

TEST_F(OracleTablesTest, ValueImages)
{
    for (const std::vector<std::string>& row : ReadTable("value_images.tsv"))
    {
        ASSERT_EQ(3U, row.size());
        const std::vector<std::int64_t> f = Numbers(row[1]);
        GuardedTarget target(32);
        Outcome outcome;
        if ("date" == row[0])
        {
            const TDWDate value = DateOf(f);
            outcome = RUN_CELL(TDW_SQL_TYPE_DATE, TDW_C_BINARY)(value, target, 32);
        }
        else if ("time" == row[0])
        {
            const TDWTime value = TimeOf(f);
            outcome = RUN_CELL(TDW_SQL_TYPE_TIME, TDW_C_BINARY)(value, target, 32);
        }
        else if ("timestamp" == row[0])
        {
            const TDWTimestamp value = TimestampOf(f);
            outcome = RUN_CELL(TDW_SQL_TYPE_TIMESTAMP, TDW_C_BINARY)(value, target, 32);
        }
        else
        {
            // An interval kind by its name; the value's words, the last one the sign.
            IntervalTypeCode kind = INTERVAL_TYPE_INVALID;
            const char* names[] = {
                "MONTH",          "YEAR",           "YEAR_TO_MONTH",   "DAY",           "HOUR",
                "MINUTE",         "SECOND",         "DAY_TO_HOUR",     "DAY_TO_MINUTE", "DAY_TO_SECOND",
                "HOUR_TO_MINUTE", "HOUR_TO_SECOND", "MINUTE_TO_SECOND"};
            for (int code = 0; code < 13; ++code)
            {
                if (row[0] == names[code])
                    kind = static_cast<IntervalTypeCode>(code);
            }
            ASSERT_NE(INTERVAL_TYPE_INVALID, kind) << row[0];
            std::uint32_t words[6] = {};
            for (std::size_t i = 0; i < f.size(); ++i)
                words[i] = static_cast<std::uint32_t>(f[i]);
            std::int32_t length = 32;
            RecordingListener listener;
            BinaryConversion::CopyValueImage(words, IntervalImageSize(kind), target.Data(), &length, 32,
                                             listener);
            outcome.m_length = length;
        }
        EXPECT_EQ(row[2], Hex(target.Bytes(), static_cast<std::size_t>(outcome.m_length)))
            << row[0] << " " << row[1];
    }
}

TEST_F(OracleTablesTest, GuidText)
{
    for (const std::vector<std::string>& row : ReadTable("guid_text.tsv"))
    {
        ASSERT_EQ(2U, row.size());
        unsigned char bytes[16];
        for (std::size_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<unsigned char>(std::stoi(row[0].substr(2 * i, 2), nullptr, 16));
        TDWGuid value;
        value.m_data1 = LoadValue<std::uint32_t>(bytes);
        value.m_data2 = LoadValue<std::uint16_t>(bytes + 4);
        value.m_data3 = LoadValue<std::uint16_t>(bytes + 6);
        std::memcpy(value.m_data4, bytes + 8, 8);
        GuardedTarget text(37);
        EXPECT_EQ(36, RUN_CELL(TDW_SQL_GUID, TDW_C_CHAR)(value, text, 37).m_length);
        EXPECT_EQ(row[1], text.Text());
        GuardedTarget wide(74);
        RUN_CELL(TDW_SQL_GUID, TDW_C_WCHAR)(value, wide, 74);
        EXPECT_EQ(row[1], wide.WideText());
    }
}
} // namespace
} // namespace OracleTablesTestFile
