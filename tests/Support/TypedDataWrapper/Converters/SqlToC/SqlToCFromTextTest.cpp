// Converting a value from the data source's own text: whenever a converter takes the text, what it writes
// must be exactly what converting the value read from that text writes (bytes, terminator, length), with
// nothing to report. Checked over hand-picked texts and many generated ones, for every setting that shapes
// the text and buffers around the text's length.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCRunner.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace SqlToCFromTextTestFile
{
namespace
{
using namespace ConverterTest;

constexpr unsigned char FILL = 0xA5;

class SqlToCFromTextTest : public ::testing::Test
{
  protected:
    struct Written
    {
        bool m_isTaken = false;
        std::int64_t m_length = 0;
        std::string m_bytes;
        bool m_hasResult = false;
    };

    // The source holder read from the text as the driver reads a page's value; false when it refuses it.
    static bool ReadValue(TDWType in_type, const std::string& in_text, SqlData& io_data)
    {
        try
        {
            if (TDW_SQL_DECIMAL == in_type)
                static_cast<TDWExactNumericType*>(io_data.GetBuffer())->Set(in_text.c_str(), true);
            else if (TDW_SQL_TYPE_DATE == in_type)
                static_cast<TDWDate*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), true);
            else
                static_cast<TDWTimestamp*>(io_data.GetBuffer())->Set(in_text.data(), in_text.size(), true);
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

    // Converts the text both ways into buffers of in_bufferLength bytes; fails the test where they differ.
    // True when the text was taken as it stands.
    bool Compare(TDWType in_type, std::int16_t in_precision, const std::string& in_text,
                 std::int32_t in_bufferLength)
    {
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(in_type);
        if (TDW_SQL_TYPE_TIMESTAMP == in_type)
            sourceMeta->SetPrecision(in_precision);
        AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(TDW_C_CHAR);
        targetMeta->SetOctetLength(in_bufferLength);
        AutoPtr<SqlData> source = m_environment.GetDataFactory().CreateNewSqlData(sourceMeta.Get());
        source->SetNull(false);

        auto convert = [&](bool in_fromText)
        {
            Written written;
            std::vector<unsigned char> block(static_cast<std::size_t>(in_bufferLength) + 8, FILL);
            SqlCData target(&m_environment.GetCMetadataFactory(), targetMeta.Get());
            target.SetBuffer(block.data());
            target.SetBufferValid(true);
            target.SetOutputLength(-77);
            target.SetNull(true);
            VelmoTest::FakeWarningListener warnings;
            AutoPtr<ISqlToCConverter> converter =
                m_environment.GetConverterFactory().CreateNewSqlToCConverter(*source, target, &warnings);
            if (in_fromText)
            {
                EXPECT_TRUE(converter->TakesText());
                written.m_isTaken = converter->ConvertText(in_text, target);
                if (!written.m_isTaken)
                {
                    // Nothing touched when the text is not taken.
                    EXPECT_EQ(std::vector<unsigned char>(block.size(), FILL), block) << in_text;
                    EXPECT_EQ(-77, target.GetOutputLength()) << in_text;
                }
            }
            else
            {
                written.m_hasResult = !converter->Convert(*source, target).IsNull();
            }
            EXPECT_FALSE(!written.m_isTaken && in_fromText && !target.IsNull());
            written.m_length = target.GetOutputLength();
            written.m_bytes.assign(block.begin(), block.end());
            return written;
        };

        const Written fromText = convert(true);
        if (!fromText.m_isTaken)
            return false;
        EXPECT_TRUE(ReadValue(in_type, in_text, *source)) << "taken but refused: " << in_text;
        const Written fromValue = convert(false);
        EXPECT_FALSE(fromValue.m_hasResult) << "taken but the conversion reports: " << in_text;
        EXPECT_EQ(fromValue.m_length, fromText.m_length) << in_text << " buffer " << in_bufferLength;
        EXPECT_EQ(fromValue.m_bytes, fromText.m_bytes) << in_text << " buffer " << in_bufferLength;
        return true;
    }

    // Every buffer length around the text's own, and a large one; true when a buffer took the text.
    bool CompareAround(TDWType in_type, std::int16_t in_precision, const std::string& in_text)
    {
        bool isTaken = false;
        const std::int32_t size = static_cast<std::int32_t>(in_text.size());
        for (const std::int32_t length : {0, 1, size - 1, size, size + 1, size + 2, 64})
        {
            if (length >= 0)
                isTaken = Compare(in_type, in_precision, in_text, length) || isTaken;
        }
        return isTaken;
    }

    void Settings(bool in_leadingZero, bool in_truncateZero, bool in_fractionZero)
    {
        VelmoTest::FakeConversionSettings& settings = m_environment.GetConnectionSettings();
        settings.m_keepNumStringLeadingZero = in_leadingZero;
        settings.m_truncateNumStringZero = in_truncateZero;
        settings.m_keepTimestampStringFractionZero = in_fractionZero;
    }

    SqlToCEnvironment m_environment;
};

TEST_F(SqlToCFromTextTest, DecimalTextsAgreeWithTheValuesConversion)
{
    // The page's usual forms are taken; the rest is converted from the value.
    const std::vector<std::pair<std::string, bool>> texts = {
        {"37.01", true},  {"-37.01", true}, {"148.04", true},
        {"7", true},      {"-7", true},     {"12345678901234567890123456789012345678", true},
        {"0.5", true},    {"-0.05", true},  {"100.00", true},
        {"0", false},     {"0.00", false},  {"-0.00", false},
        {"007.5", false}, {"+7", false},    {"7.", false},
        {".5", false},    {"1e5", false},   {" 7", false},
        {"7 ", false},    {"", false},      {"-", false},
        {"--7", false},   {"1.2.3", false}, {"123456789012345678901234567890123456789", false},
        {"NaN", false},   {"٣", false},
    };
    for (const bool leadingZero : {false, true})
    {
        for (const bool truncateZero : {false, true})
        {
            Settings(leadingZero, truncateZero, false);
            for (const auto& [text, isTaken] : texts)
                EXPECT_EQ(isTaken, CompareAround(TDW_SQL_DECIMAL, 0, text)) << text;
        }
    }
}

TEST_F(SqlToCFromTextTest, DateAndTimestampTextsAgreeWithTheValuesConversion)
{
    const std::vector<std::pair<std::string, bool>> dates = {
        {"1992-01-02", true},   {"2024-02-29", true},   {"0001-01-01", true},   {"9999-12-31", true},
        {"2023-02-29", false},  {"1900-02-29", false},  {"0000-02-29", true},   {"1992-13-01", false},
        {"1992-00-10", false},  {"1992-1-02", false},   {"-0044-03-15", false}, {"1992/01/02", false},
        {"1992-01-02 ", false}, {"12345-01-01", false},
    };
    for (const auto& [text, isTaken] : dates)
        EXPECT_EQ(isTaken, CompareAround(TDW_SQL_TYPE_DATE, 0, text)) << text;

    struct Stamp
    {
        const char* m_text;
        std::int16_t m_precision;
        bool m_isTaken;
        bool m_isTakenKeepingZero;
    };
    const Stamp stamps[] = {
        {"1992-01-02 01:01:07.001", 3, true, true},
        {"1992-01-02 01:01:07.000", 3, true, true},
        {"1992-01-02 01:01:07", 0, true, true},
        {"1992-01-02 01:01:07", 3, true, false},
        {"1992-01-02 23:59:59.123456789", 9, true, true},
        {"1992-01-02 01:01:07.1", 3, false, false},
        {"1992-01-02 01:01:07.0010", 3, false, false},
        {"1992-01-02 01:01:07.001", 0, false, false},
        {"1992-01-02 24:00:00", 0, false, false},
        {"1992-01-02 23:60:00", 0, false, false},
        {"1992-01-02 23:59:60", 0, false, false},
        {"1992-01-02T01:01:07", 0, false, false},
        {"1992-01-02 01:01:07.", 3, false, false},
        {"1992-01-02 01:01:07.00a", 3, false, false},
        {"1992-01-02 01:01:07 UTC", 0, false, false},
        {"1992-02-30 01:01:07", 0, false, false},
        {"1992-01-02 1:01:07", 0, false, false},
        {"1992-01-02", 0, false, false},
        {"1992-01-02 01:01:07.001234567891", 9, false, false},
    };
    for (const bool keepZero : {false, true})
    {
        Settings(false, false, keepZero);
        for (const Stamp& stamp : stamps)
        {
            EXPECT_EQ(keepZero ? stamp.m_isTakenKeepingZero : stamp.m_isTaken,
                      CompareAround(TDW_SQL_TYPE_TIMESTAMP, stamp.m_precision, stamp.m_text))
                << stamp.m_text << " precision " << stamp.m_precision;
        }
    }
}

// Texts made of the pieces these values are written with, most of them near the accepted forms.
TEST_F(SqlToCFromTextTest, GeneratedTextsAgreeWithTheValuesConversion)
{
    std::mt19937 random(20261215);
    auto pick = [&](const std::vector<std::string>& in_pieces)
    { return in_pieces[std::uniform_int_distribution<std::size_t>(0, in_pieces.size() - 1)(random)]; };
    auto digits = [&](int in_count)
    {
        std::string text;
        for (int i = 0; i < in_count; ++i)
            text += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
        return text;
    };
    auto count = [&](int in_most) { return std::uniform_int_distribution<int>(0, in_most)(random); };
    const std::vector<std::string> signs = {"", "", "", "-", "+", " "};
    const std::vector<std::string> points = {".", ".", ".", "", ",", ".."};
    const std::vector<std::string> tails = {"", "", "", "", " ", "e3", "x", "\t"};
    int taken = 0;
    for (int round = 0; round < 400; ++round)
    {
        Settings(0 == round % 2, 0 == round % 3, 0 == round % 5);
        const std::string number = pick(signs) + digits(count(3) == 0 ? 1 : count(40)) + pick(points) +
                                   digits(count(12)) + pick(tails);
        taken += CompareAround(TDW_SQL_DECIMAL, 0, number) ? 1 : 0;

        const std::string date =
            digits(4) + "-" + (count(5) ? "0" + digits(1) : digits(2)) + "-" + std::to_string(10 + count(21));
        taken += CompareAround(TDW_SQL_TYPE_DATE, 0, date) ? 1 : 0;

        const std::int16_t precision = static_cast<std::int16_t>(count(9));
        const int fraction = count(4) ? precision : count(11);
        const std::string stamp =
            "20" + digits(2) + "-0" + std::to_string(1 + count(8)) + "-" + std::to_string(10 + count(19)) +
            (count(9) ? " " : "T") + std::to_string(10 + count(14)) + ":" + std::to_string(10 + count(50)) +
            ":" + std::to_string(10 + count(50)) + (fraction ? "." + digits(fraction) : "") + pick(tails);
        taken += CompareAround(TDW_SQL_TYPE_TIMESTAMP, precision, stamp) ? 1 : 0;
    }
    // The generated texts reach the copying path, not only the refusals.
    EXPECT_GT(taken, 200);
}
} // namespace
} // namespace SqlToCFromTextTestFile
