// The shared helpers of the functors: length normalisation, powers of ten, the checked cast, the listener
// that keeps the last result, the lazily made interval parser and the number-text copies.

#include "FunctorTestSupport.h"

#include "Support/IntervalParser/IntervalData.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionResultListener.h"
#include "Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestUtils/CaptureThrown.h"

#include <limits>
#include <sqlext.h>

namespace ConversionHelpersTestFile
{
namespace
{
using namespace FunctorTest;

TEST(ConversionHelpersTest, NormalizeConvertedLengthReadsNegativeLengthsByMagnitude)
{
    const struct
    {
        std::int32_t m_length;
        std::uint32_t m_expected;
    } cases[] = {{std::numeric_limits<std::int32_t>::min(), 0},
                 {-2147483643, 0},
                 {-2147483642, 2147483642},
                 {-5, 5},
                 {-1, 1},
                 {0, 0},
                 {7, 7},
                 {std::numeric_limits<std::int32_t>::max(), 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(c.m_expected, NormalizeConvertedLength(c.m_length)) << c.m_length;
}

TEST(ConversionHelpersTest, Pow10StopsAtTheLargest64BitPowerAndRefusesNegativeExponents)
{
    EXPECT_EQ(1U, velmo_pow10(0));
    EXPECT_EQ(1000000000U, velmo_pow10(9));
    EXPECT_EQ(10000000000000000000ULL, velmo_pow10(19));
    EXPECT_EQ(10000000000000000000ULL, velmo_pow10(25));
    EXPECT_EQ(10000000000000000000ULL, velmo_pow10(std::int64_t{1} << 40));
    EXPECT_DEATH(velmo_pow10(-1), "Assertion Failed: 0 <= in_exponent");
}

TEST(ConversionHelpersTest, CheckedSignedToUnsignedCastThrowsForNegativeValues)
{
    EXPECT_EQ(7U, CheckedSignedToUnsignedCast(7, "Caller", "file.cpp", 12));
    const Velmo::TestUtils::Thrown thrown =
        Velmo::TestUtils::Capture([] { CheckedSignedToUnsignedCast(-1, "Caller", "file.cpp", 12); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_EQ("NumberCastError", thrown.key);
    ASSERT_GE(thrown.params.size(), 4U);
    EXPECT_EQ("-1", thrown.params[0]);
    EXPECT_EQ("int", thrown.params[1]);
    EXPECT_EQ("unsigned int", thrown.params[2]);
    EXPECT_EQ("trying to assign a negative number to an unsigned type.", thrown.params[3]);
}

TEST(ConversionHelpersTest, ReverseCharsInPlaceReversesBothEndsIncluded)
{
    char text[] = "12345";
    ReverseCharsInPlace(text, text + 4);
    EXPECT_STREQ("54321", text);
    ReverseCharsInPlace(text + 1, text + 1);
    EXPECT_STREQ("54321", text);
}

TEST(ConversionHelpersTest, ListenerKeepsOnlyTheLastResultPosted)
{
    ConversionResultListener listener;
    EXPECT_EQ(nullptr, listener.GetResult());
    listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC());
    listener.PostResult(*ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_SMALL));
    AutoPtr<ConversionResult> result = listener.TakeResult();
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ("NumericValOutOfRange:1", Describe(*result));
    // The kept copy is the caller's: the shared result is not the one handed out.
    EXPECT_NE(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_SMALL), result.Get());
    EXPECT_EQ(nullptr, listener.GetResult());
}

TEST(ConversionHelpersTest, LazyIntervalParserIsMadeOnFirstUseAndRefusesUnreadablePrecisions)
{
    LazyIntervalParser parser;
    EXPECT_FALSE(parser.HasParser());
    IntervalData data;
    ASSERT_TRUE(parser.Parse("INTERVAL '1 12' DAY TO HOUR", 27, data));
    EXPECT_TRUE(parser.HasParser());
    EXPECT_EQ(INTERVAL_TYPE_DAY_TO_HOUR, data.m_type);
    // A precision beyond 32 bits is bad text, not an exception.
    const char* huge = "INTERVAL '1' DAY(99999999999)";
    EXPECT_FALSE(parser.Parse(huge, std::strlen(huge), data));
    EXPECT_TRUE(parser.Parse("INTERVAL '5' DAY", 16, data));
}

class NumberTextCopyTest : public PlatformFixture
{
};

TEST_F(NumberTextCopyTest, CopyNumberTextToBufferNeedsRoomForTextAndTerminator)
{
    const struct
    {
        std::int32_t m_capacity;
        bool m_nullTarget;
        const char* m_text;
        const char* m_results;
    } cases[] = {{4, false, "NaN", ""},
                 {3, false, "", "NumericValOutOfRange:2"},
                 {0, false, "", "NumericValOutOfRange:2"},
                 {0, true, "", ""}};
    for (const auto& c : cases)
    {
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        RecordingListener listener;
        std::int32_t length = c.m_capacity;
        NumericTypesConversion::CopyNumberTextToBuffer("NaN", c.m_nullTarget ? nullptr : target.Data(),
                                                       &length, listener, 1);
        EXPECT_EQ(3, length);
        EXPECT_EQ(c.m_results, listener.Joined()) << c.m_capacity;
        EXPECT_TRUE(c.m_nullTarget ? target.Untouched() : target.GuardsIntact());
        if (!c.m_nullTarget && (c.m_capacity > 3))
        {
            EXPECT_EQ(c.m_text, target.Text());
        }
    }
}

TEST_F(NumberTextCopyTest, CopyNumberTextToWBufferWritesTheTextAndOneZeroCodeUnit)
{
    for (const std::int32_t capacity : {20, 18, 16, -20})
    {
        GuardedTarget target(20);
        RecordingListener listener;
        std::int32_t length = capacity;
        NumericTypesConversion::CopyNumberTextToWBuffer(velmo_wstring(u"INFINITY"), target.Data(), &length,
                                                        ENC_UTF16_LE, listener, true);
        EXPECT_EQ(16, length);
        EXPECT_TRUE(target.GuardsIntact());
        if (16 == capacity)
        {
            EXPECT_EQ("NumericValOutOfRange:2", listener.Joined());
        }
        else
        {
            EXPECT_EQ("INFINITY", target.WideText()) << capacity;
        }
    }
}

TEST_F(NumberTextCopyTest, WriteASCIITextToWBufferReportsWhetherTheTextDidNotFit)
{
    GuardedTarget target(8);
    std::int32_t length = 8;
    EXPECT_FALSE(NumericTypesConversion::WriteASCIITextToWBuffer("abc", 3, target.Data(), &length,
                                                                 ENC_UTF16_LE, true));
    EXPECT_EQ(6, length);
    EXPECT_EQ("abc", target.WideText());
    length = 6;
    EXPECT_TRUE(NumericTypesConversion::WriteASCIITextToWBuffer("abc", 3, target.Data(), &length,
                                                                ENC_UTF16_LE, true));
    // The capacity the text did not fit is cleared.
    EXPECT_EQ(std::string(6, '\0'), std::string(reinterpret_cast<const char*>(target.Bytes()), 6));
    length = 4;
    EXPECT_FALSE(
        NumericTypesConversion::WriteASCIITextToWBuffer("abc", 3, nullptr, &length, ENC_UTF32_LE, true));
    EXPECT_EQ(12, length);
}
} // namespace

namespace
{
class PadSettings : public IConversionSettings
{
  public:
    explicit PadSettings(bool in_pad) : m_pad(in_pad) {}
    bool IsKeepNumStringLeadingZero() override { return false; }
    bool IsTruncateNumStringZero() override { return false; }
    bool IsPadLeadingIntervalField() override { return m_pad; }
    bool IsKeepTimestampStringFractionZero() override { return false; }
    bool IsKeepTimeStringFractionZero() override { return false; }

  private:
    bool m_pad;
};

// The inputs that builders make from metadata: the target length by the fixed-length flag, both encodings,
// the precisions, and the options from the source's settings replaced by the override's.
TEST(ConversionHelpersTest, FunctorInputsComeFromTheMetadataAndTheSettings)
{
    PadSettings sourceSettings(true);
    SqlDataTypeUtilities utilities;
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    sqlFactory.SetSqlDataTypeUtilities(&utilities);
    sqlFactory.SetConversionSettings(&sourceSettings);
    AutoPtr<SqlTypeMetadata> source = sqlFactory.CreateNewSqlTypeMetadata(SQL_INTERVAL_DAY_TO_SECOND);
    source->SetLengthOrIntervalPrecision(5);
    source->SetPrecision(3);
    SqlCTypeMetadataFactory cFactory;
    AutoPtr<SqlCTypeMetadata> wide = cFactory.CreateNewSqlCTypeMetadata(SQL_C_WCHAR);
    wide->SetOctetLength(40);

    SqlToCFunctorInputs inputs = SqlToCFunctorInputs::FromMetadata(*source, *wide, nullptr);
    EXPECT_EQ(40, inputs.m_targetLength);
    EXPECT_EQ(wide->GetEncoding(), inputs.m_targetEncoding);
    EXPECT_EQ(5U, inputs.m_sourceLeadingPrecision);
    EXPECT_EQ(3, inputs.m_sourcePrecision);
    auto functor = SqlToCFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_WCHAR>::Make(inputs);
    EXPECT_TRUE(functor.m_padLeadingField);
    EXPECT_EQ(3, functor.m_secondsPrecision);

    PadSettings override(false);
    inputs = SqlToCFunctorInputs::FromMetadata(*source, *wide, &override);
    EXPECT_FALSE(
        (SqlToCFunctor<TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_C_WCHAR>::Make(inputs).m_padLeadingField));

    // A fixed-length target takes its size, whatever octet length it carries.
    AutoPtr<SqlCTypeMetadata> slong = cFactory.CreateNewSqlCTypeMetadata(SQL_C_SLONG);
    slong->SetOctetLength(1);
    EXPECT_EQ(4, SqlToCFunctorInputs::FromMetadata(*source, *slong, nullptr).m_targetLength);

    // Precisions from an application's descriptor are held to 0..9 when the functor is built.
    AutoPtr<SqlCTypeMetadata> stamp = cFactory.CreateNewSqlCTypeMetadata(SQL_C_TYPE_TIMESTAMP);
    stamp->SetPrecision(-7);
    AutoPtr<SqlTypeMetadata> time = sqlFactory.CreateNewSqlTypeMetadata(SQL_TYPE_TIME);
    EXPECT_EQ(0, (SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>::Make(
                      SqlToCFunctorInputs::FromMetadata(*time, *stamp, nullptr))
                      .m_targetPrecision));
    stamp->SetPrecision(30);
    EXPECT_EQ(9, (SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>::Make(
                      SqlToCFunctorInputs::FromMetadata(*time, *stamp, nullptr))
                      .m_targetPrecision));
}
} // namespace
} // namespace ConversionHelpersTestFile
