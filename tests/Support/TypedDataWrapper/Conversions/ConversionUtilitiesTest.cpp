#include "FakeWarningListener.h"

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ConversionUtilitiesTestFile
{
using namespace Velmo::Support;
using VelmoTest::FakeWarningListener;
using VelmoTest::PostKind;

namespace
{
class ConversionUtilitiesDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

constexpr unsigned char GUARD = 0xFF;
constexpr std::size_t GUARD_SIZE = 8;
} // namespace

TEST(ConversionUtilitiesTest, CheckUnsafePostsWarningsAndThrowsErrors)
{
    FakeWarningListener listener;
    EXPECT_FALSE(ConversionUtilities::CheckConversionResultUnsafe(
        &listener, ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FRAC_TRUNC_ROUNDED_UP), 7, 3));
    ASSERT_EQ(1u, listener.GetPostings().size());
    EXPECT_EQ(PostKind::WARNING_DIAG_KEY, listener.GetPostings()[0].m_kind);
    EXPECT_EQ(7, listener.GetPostings()[0].m_column);
    EXPECT_EQ(3, listener.GetPostings()[0].m_row);

    try
    {
        ConversionUtilities::CheckConversionResultUnsafe(&listener,
                                                         ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR(), -2, 4);
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_ERR, e.GetDiagState());
        // The 16-bit column is widened with its sign.
        EXPECT_EQ(-2, e.GetColumnNumber());
        EXPECT_EQ(4, e.GetRowNumber());
    }
    EXPECT_EQ(1u, listener.GetPostings().size());
}

TEST(ConversionUtilitiesTest, CheckOwnedResultIsReleasedOnBothPaths)
{
    // The sanitizer's leak check catches a result that is not deleted.
    FakeWarningListener listener;
    EXPECT_FALSE(
        ConversionUtilities::CheckConversionResult(&listener, ConversionResult::NEW_STR_RIGHT_TRUNC(), 1, 1));
    EXPECT_THROW(ConversionUtilities::CheckConversionResult(
                     &listener, ConversionResult::NEW_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_LARGE), 1, 1),
                 ErrorException);
    EXPECT_EQ(1u, listener.GetPostings().size());
}

TEST(ConversionUtilitiesTest, LeadingIntervalFieldText)
{
    struct Case
    {
        std::uint32_t value;
        bool negative;
        std::uintptr_t precision;
        std::uint16_t length;
        bool pad;
        const char* expected;
    };
    const Case cases[] = {
        {7, false, 3, 12, true, "007"},
        {7, false, 3, 12, false, "7"},
        {12, true, 4, 12, true, "-0012"},
        {12, true, 4, 12, false, "-12"},
        {0, false, 2, 12, true, "00"},
        {0, false, 0, 12, true, "0"},
        {123456, false, 3, 12, true, "123456"},
        {123456, true, 3, 12, true, "-123456"},
        {5, true, 1, 12, true, "-5"},
        {1, false, 10, 12, true, "0000000001"},
        {1, true, 10, 12, true, "-0000000001"},
        {4294967295u, false, 10, 12, true, "4294967295"},
        {4294967295u, true, 10, 12, true, "-4294967295"},
        {99, false, 2, 4, true, "99"},
        {9, true, 2, 4, true, "-09"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        std::vector<char> storage(c.length + GUARD_SIZE, static_cast<char>(GUARD));
        char* buffer = storage.data();
        const char* text = ConversionUtilities::GetLeadingIntervalField(c.value, c.negative, c.precision,
                                                                        buffer, c.length, c.pad);
        ASSERT_GE(text, buffer);
        EXPECT_STREQ(c.expected, text);
        // The text ends at the buffer's last character.
        EXPECT_EQ(buffer + c.length - 1, text + std::strlen(text));
        for (std::size_t i = 0; i < GUARD_SIZE; ++i)
            EXPECT_EQ(GUARD, static_cast<unsigned char>(buffer[c.length + i]));
    }
}

TEST_F(ConversionUtilitiesDeathTest, LeadingPrecisionMustLeaveRoomForSignAndTerminator)
{
    char buffer[12];
    EXPECT_DEATH(ConversionUtilities::GetLeadingIntervalField(1, false, 11, buffer, 12, true),
                 "in_leadingPrecision <= static_cast<velmo_unsigned_native> \\(in_bufferLength - 2\\)");
    EXPECT_DEATH(ConversionUtilities::GetLeadingIntervalField(1, false, 1, nullptr, 12, true), "io_buffer");
}

TEST_F(ConversionUtilitiesDeathTest, NegativeValueWithoutRoomForTheSignIsFatal)
{
    char buffer[3];
    EXPECT_DEATH(ConversionUtilities::GetLeadingIntervalField(42, true, 1, buffer, 3, false),
                 "strValuePtr > io_buffer");
}

TEST_F(ConversionUtilitiesDeathTest, CheckHelpersRequireListenerAndResult)
{
    FakeWarningListener listener;
    EXPECT_DEATH(ConversionUtilities::CheckConversionResultUnsafe(
                     nullptr, ConversionResult::MAKE_STR_RIGHT_TRUNC(), 1, 1),
                 "in_warningListener");
    EXPECT_DEATH(ConversionUtilities::CheckConversionResultUnsafe(&listener, nullptr, 1, 1),
                 "in_conversionResult");
    EXPECT_DEATH(ConversionUtilities::CheckConversionResult(&listener, AutoPtr<ConversionResult>(), 1, 1),
                 "in_conversionResult");
}

TEST(ConversionUtilitiesTest, ConsumeLeadingSign)
{
    struct Case
    {
        const char* text;
        std::uint32_t length;
        bool expectedResult;
        std::uint32_t expectedConsumed;
    };
    const Case cases[] = {
        {"  -1", 4, false, 3},
        {"   ", 3, true, 3},
        {"", 0, true, 0},
        {"-5", 2, false, 1},
        {"+5", 2, true, 1},
        {" +", 2, true, 2},
        {"5", 1, true, 0},
        {"\t-5", 3, true, 0},
        {"--5", 3, false, 1},
        // Only the given length is read: the sign beyond it is not looked at.
        {"  -", 2, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* text = c.text;
        std::uint32_t length = c.length;
        EXPECT_EQ(c.expectedResult, ConversionUtilities::ConsumeLeadingSign(text, length));
        EXPECT_EQ(c.text + c.expectedConsumed, text);
        EXPECT_EQ(c.length - c.expectedConsumed, length);
    }
}
} // namespace ConversionUtilitiesTestFile
