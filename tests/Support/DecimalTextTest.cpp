#include "Support/DecimalText.h"

#include "TestUtils/CommaLocale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace DecimalTextTestFile
{
using Velmo::Support::velmo_dtoa;
using Velmo::Support::velmo_strtod;

namespace
{
struct StrtodCase
{
    const char* text;
    double expected;
    int expectedErrno;
    std::size_t expectedEnd; // offset of the out end
};

const StrtodCase STRTOD_CASES[] = {
    {"  +1.5e3", 1500.0, 0, 8},
    {"+-1", 0.0, EINVAL, 1},
    {"abc", 0.0, EINVAL, 0},
    {"  abc", 0.0, EINVAL, 2},
    {"1e400", std::numeric_limits<double>::infinity(), ERANGE, 5},
    {"-1e400", -std::numeric_limits<double>::infinity(), ERANGE, 6},
    {"1e-400", 0.0, ERANGE, 6},
    {"0.0001e-400", 0.0, ERANGE, 11},
    {"0e-400", 0.0, 0, 6},
    {"0.000e-999", 0.0, 0, 10},
    {"-inf", -std::numeric_limits<double>::infinity(), 0, 4},
    {"Infinity", std::numeric_limits<double>::infinity(), 0, 8},
    {"\t\n\v\f\r 42", 42.0, 0, 8},
    {"+ 1", 0.0, EINVAL, 1},
    {"", 0.0, EINVAL, 0},
    {"   ", 0.0, EINVAL, 3},
    {"+", 0.0, EINVAL, 1},
    {"-0.5", -0.5, 0, 4},
    {"1,5", 1.0, 0, 1},
    {"12.75xyz", 12.75, 0, 5},
    {".5", 0.5, 0, 2},
    {"1e", 1.0, 0, 1},
    {"0x10", 0.0, 0, 1},
    {"4.9406564584124654e-324", 4.9406564584124654e-324, 0, 23},
    {"1.7976931348623157e308", 1.7976931348623157e308, 0, 22},
    {"0.1", 0.1, 0, 3},
};

void ExpectStrtodCases()
{
    for (const StrtodCase& c : STRTOD_CASES)
    {
        SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
        const char* end = nullptr;
        errno = 12345;
        const double value = velmo_strtod(c.text, c.text + std::strlen(c.text), &end);
        EXPECT_EQ(c.expectedErrno, errno);
        EXPECT_EQ(c.expectedEnd, static_cast<std::size_t>(end - c.text));
        if (std::isinf(c.expected))
            EXPECT_EQ(c.expected, value);
        else
        {
            EXPECT_EQ(c.expected, value);
            EXPECT_EQ(std::signbit(c.expected), std::signbit(value));
        }
    }
}

struct DtoaCase
{
    double value;
    std::uint16_t precision;
    const char* expected;
};

const DtoaCase DTOA_CASES[] = {
    {1.25, 6, "1.25"},
    {2.0, 6, "2"},
    {0.001, 6, "0.001"},
    {-0.5, 6, "-0.5"},
    {123.456, 6, "123.456"},
    {9.99, 2, "10"},
    {2.5, 1, "3"}, // a tie rounds up when the kept fraction is zero, also when no fraction digit is left
    {3.5, 1, "4"},
    {2.25, 2, "2.2"},
    {2.75, 2, "2.8"},
    {0.5, 0, "0.5"},         // below 10^0: "%.0g" (precision 0 counts as 1)
    {3e9, 17, "3000000000"}, // above 2147483647: "%.17g"
    {1e-7, 6, "1e-07"},      // below 10^-6: "%.6g"
    {0.0, 6, "0"},
    {-0.0, 6, "0"},
    {-1e-9, 3, "-1e-09"},
    {2147483647.0, 17, "2147483647"},
    {2147483648.0, 17, "2147483648"},
    {-2147483647.25, 17, "-2147483647.25"},
    {1234567.891, 10, "1234567.891"},
    {1234567.891, 17, "1234567.8910000001"}, // 17 digits show the binary value
    {1234567.891, 4, "1234568"},
    {0.1, 17, "0.10000000000000001"},  // digits of the exact binary value, as "%.17g" writes them
    {0.1, 100, "0.10000000000000001"}, // precision above 17 counts as 17
    {0.1, 15, "0.1"},
    {1234568.5, 7, "1234569"}, // no fraction digit kept: the tie rounds up
    {0.12345678901234565, 16, "0.1234567890123456"}, // the binary value lies just below the tie
    {0.125, 2, "0.12"},
    {1234567.891, 1000, "1234567.8910000001"},
    {-1.7976931348623157e308, 17, "-1.7976931348623157e+308"},
    {5.3, 0, "5"},
    {99.96, 3, "100"},
    {0.000123, 6, "0.000123"},
    {1.0 / 3.0, 6, "0.333333"},
    // Callers handle NaN first; should one slip through, it is written as "%.*g" writes it.
    {std::numeric_limits<double>::quiet_NaN(), 17, "nan"},
    {std::numeric_limits<double>::quiet_NaN(), 6, "nan"},
};

void ExpectDtoaCases()
{
    for (const DtoaCase& c : DTOA_CASES)
    {
        SCOPED_TRACE("value " + std::to_string(c.value) + " precision " + std::to_string(c.precision));
        char buffer[Velmo::Support::VELMO_DTOA_BUFFER_SIZE + 8];
        std::memset(buffer, 0x7E, sizeof(buffer));
        const std::int32_t n = velmo_dtoa(c.value, buffer, c.precision);
        EXPECT_STREQ(c.expected, buffer);
        EXPECT_EQ(static_cast<std::int32_t>(std::strlen(c.expected)), n);
        EXPECT_LT(n, Velmo::Support::VELMO_DTOA_BUFFER_SIZE);
        for (std::size_t i = Velmo::Support::VELMO_DTOA_BUFFER_SIZE; i < sizeof(buffer); ++i)
            EXPECT_EQ(0x7E, buffer[i]) << "byte written past the buffer at " << i;
    }
}
} // namespace

TEST(DecimalTextTest, StrtodEdgeCases)
{
    ExpectStrtodCases();
}

TEST(DecimalTextTest, StrtodStopsAtTheGivenEnd)
{
    const char text[] = "123456";
    const char* end = nullptr;
    EXPECT_EQ(123.0, velmo_strtod(text, text + 3, &end));
    EXPECT_EQ(text + 3, end);
    EXPECT_EQ(0, errno);
    // Without an out end.
    EXPECT_EQ(12.0, velmo_strtod(text, text + 2));
}

TEST(DecimalTextTest, StrtodRoundTripsShortestText)
{
    // The parse is exact: what std::to_chars writes as shortest text comes back bit for bit.
    const double values[] = {0.1, 1.0 / 3.0, 6.02214076e23, 1e-310, 123456789.125, -2.5e-5};
    for (double v : values)
    {
        char text[64];
        const int n = std::snprintf(text, sizeof(text), "%.17g", v);
        EXPECT_EQ(v, velmo_strtod(text, text + n)) << text;
    }
}

TEST(DecimalTextTest, DtoaEdgeCases)
{
    ExpectDtoaCases();
}

TEST(DecimalTextTest, NullRangeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char text[] = "1";
    EXPECT_DEATH(velmo_strtod(nullptr, text + 1), "Assertion Failed: in_start");
    EXPECT_DEATH(velmo_strtod(text, nullptr), "Assertion Failed: in_end");
}

TEST(DecimalTextTest, IndependentOfACommaLocale)
{
    const Velmo::TestUtils::CommaLocale locale;
    ASSERT_TRUE(locale.IsActive()) << "no locale with a decimal comma could be set up (localedef missing?)";

    // The process locale really uses a comma now.
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ("1,5", probe);

    ExpectStrtodCases();
    ExpectDtoaCases();
}
} // namespace DecimalTextTestFile
