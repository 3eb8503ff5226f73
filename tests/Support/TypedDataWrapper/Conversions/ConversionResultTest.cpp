#include "FakeWarningListener.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace ConversionResultTestFile
{
using namespace Velmo::Support;
using VelmoTest::FakeWarningListener;
using VelmoTest::Posting;
using VelmoTest::PostKind;

namespace
{
std::string U8(const velmo_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

std::vector<std::string> ParamTexts(const ErrorException& in_exception)
{
    std::vector<std::string> texts;
    for (const velmo_wstring& param : in_exception.GetMessageParams())
        texts.push_back(U8(param));
    return texts;
}

// One standard result as the table of conversion results describes it, and what a check with the throw flag
// clear makes of it.
struct StandardCase
{
    const char* key;
    std::int32_t componentId;
    ConversionState state;
    OverflowInfo overflow;
    FractionalTruncationInfo fraction;
    bool preformatted;
    // Empty when the result is not posted by the plain mapping (numeric out of range, state 14).
    const char* sqlState;
    bool isError;
    PostKind postKind;
};

constexpr OverflowInfo OU = OVERFLOW_UNKNOWN;
constexpr FractionalTruncationInfo FU = FRAC_TRUNC_UNKNOWN;

const StandardCase STANDARD_CASES[] = {
    {"DatetimeFieldOverflow", 3, CONV_DATETIME_FIELD_OVERFLOW, OU, FU, false, "22008", true,
     PostKind::ERROR_DIAG_KEY},
    {"FractionalTrunc", 3, CONV_FRACTIONAL_TRUNC, OU, FRAC_TRUNC_ROUNDED_UP, false, "01S07", false,
     PostKind::WARNING_DIAG_KEY},
    {"FractionalTrunc", 3, CONV_FRACTIONAL_TRUNC, OU, FRAC_TRUNC_ROUNDED_DOWN, false, "01S07", false,
     PostKind::WARNING_DIAG_KEY},
    {"FractionalTrunc", 3, CONV_FRACTIONAL_TRUNC, OU, FU, false, "01S07", false, PostKind::WARNING_DIAG_KEY},
    {"NullIndPtrNotSupplied", 1, CONV_NULL_IND_PTR_NOT_SUPPLIED, OU, FU, true, "22002", true,
     PostKind::ERROR_DIAG_TEXT},
    {"IntervalFieldOverflow", 3, CONV_INTERVAL_FIELD_OVERFLOW, OVERFLOW_TOO_LARGE, FU, false, "22015", true,
     PostKind::ERROR_DIAG_KEY},
    {"IntervalFieldOverflow", 3, CONV_INTERVAL_FIELD_OVERFLOW, OVERFLOW_TOO_SMALL, FU, false, "22015", true,
     PostKind::ERROR_DIAG_KEY},
    {"IntervalFieldOverflow", 3, CONV_INTERVAL_FIELD_OVERFLOW, OU, FU, false, "22015", true,
     PostKind::ERROR_DIAG_KEY},
    {"InvalidCharValForCast", 3, CONV_INVALID_CHAR_VAL_FOR_CAST, OU, FU, false, "22018", true,
     PostKind::ERROR_DIAG_KEY},
    {"ConvInvalidData", 3, CONV_INVALID_DATA, OU, FU, false, "HY000", true, PostKind::ERROR_DIAG_KEY},
    {"InvalidDatetimeFormat", 3, CONV_INVALID_DATETIME_FORMAT, OU, FU, false, "22007", true,
     PostKind::ERROR_DIAG_KEY},
    {"InvalidDatetimeValue", 3, CONV_INVALID_DATETIME_VALUE, OU, FU, false, "22007", true,
     PostKind::ERROR_DIAG_KEY},
    {"InvalidFractionalPrecision", 3, CONV_INTERVAL_FIELD_OVERFLOW, OU, FU, false, "22015", true,
     PostKind::ERROR_DIAG_KEY},
    {"InvalidLeadingPrecision", 3, CONV_INTERVAL_FIELD_OVERFLOW, OU, FU, false, "22015", true,
     PostKind::ERROR_DIAG_KEY},
    {"InvalidMultiFieldIntervalConversion", 3, CONV_RESTRICTED_DATA_TYPE_VIOLATION, OU, FU, false, "07006",
     true, PostKind::ERROR_DIAG_KEY},
    {"ConvLogicError", 3, CONV_LOGIC_ERROR, OU, FU, false, "HY000", true, PostKind::ERROR_DIAG_KEY},
    {"NumericValOutOfRange", 3, CONV_NUMERIC_OUT_OF_RANGE, OVERFLOW_TOO_LARGE, FU, false, "22003", true,
     PostKind::ERROR_DIAG_KEY_PARAMS},
    {"NumericValOutOfRange", 3, CONV_NUMERIC_OUT_OF_RANGE, OVERFLOW_TOO_SMALL, FU, false, "22003", true,
     PostKind::ERROR_DIAG_KEY_PARAMS},
    {"NumericValOutOfRange", 3, CONV_NUMERIC_OUT_OF_RANGE, OU, FU, false, "22003", true,
     PostKind::ERROR_DIAG_KEY_PARAMS},
    {"OutOfMemoryError", 3, CONV_OUT_OF_MEMORY, OU, FU, false, "HY013", true, PostKind::ERROR_DIAG_KEY},
    {"InvalidMultiFieldIntervalConversion", 2, CONV_DSI_INTERVAL_CONVERSION, OU, FU, false, "", true,
     PostKind::ERROR_DIAG_KEY},
    {"StrRightTrunc", 3, CONV_STR_RIGHT_TRUNC, OU, FU, false, "01004", false, PostKind::WARNING_DIAG_KEY},
    {"StrRightTruncErr", 3, CONV_STR_RIGHT_TRUNC_ERR, OU, FU, false, "22001", true, PostKind::ERROR_DIAG_KEY},
};

// A driver-defined result with its own check.
class CustomCheckResult : public ConversionResult
{
  public:
    explicit CustomCheckResult(bool in_answer)
        : ConversionResult(velmo_wstring(u"CustomKey"), false, DSI_ERROR, CONV_CUSTOM_CHECK),
          m_answer(in_answer)
    {
    }

    AutoPtr<ConversionResult> Clone() const override
    {
        return AutoPtr<ConversionResult>(new CustomCheckResult(*this));
    }

    bool CheckCustom(IWarningListener* in_warningListener, std::int32_t in_columnNumber,
                     velmo_row_t in_rowNumber, bool in_throwOnError) const override
    {
        ++m_calls;
        m_lastArgs = {in_warningListener, in_columnNumber, in_rowNumber, in_throwOnError};
        return m_answer;
    }

    struct Args
    {
        IWarningListener* listener = nullptr;
        std::int32_t column = 0;
        velmo_row_t row = 0;
        bool throwFlag = false;
    };

    mutable int m_calls = 0;
    mutable Args m_lastArgs;

  private:
    CustomCheckResult(const CustomCheckResult& in_other)
        : ConversionResult(in_other, AllowCustomCheck()), m_answer(in_other.m_answer)
    {
    }

    bool m_answer;
};

class ConversionResultDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
} // namespace

TEST(ConversionResultTest, StandardResultsHoldTheirTableFields)
{
    const auto results = ConversionResult::GetStandardResults();
    ASSERT_EQ(std::size(STANDARD_CASES), results.size());
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        SCOPED_TRACE(i);
        const StandardCase& expected = STANDARD_CASES[i];
        const ConversionResult& result = *results[i];
        EXPECT_EQ(expected.key, U8(result.GetMessageKey()));
        EXPECT_EQ(expected.componentId, result.GetComponentId());
        EXPECT_EQ(expected.state, result.GetConversionState());
        EXPECT_EQ(expected.overflow, result.GetOverflowInfo());
        EXPECT_EQ(expected.fraction, result.GetFractionalTruncationInfo());
        EXPECT_EQ(expected.preformatted, result.IsPreformatted());
        EXPECT_FALSE(result.GetSqlState().IsSet());
    }
}

TEST(ConversionResultTest, CheckWithoutThrowingPostsEachResultWithItsSqlState)
{
    const auto results = ConversionResult::GetStandardResults();
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        const StandardCase& expected = STANDARD_CASES[i];
        if (CONV_DSI_INTERVAL_CONVERSION == expected.state)
            continue;
        SCOPED_TRACE(expected.key);
        FakeWarningListener listener;
        EXPECT_EQ(expected.isError, results[i]->Check(&listener, 4, 9, false));
        ASSERT_EQ(1u, listener.GetPostings().size());
        const Posting& posting = listener.GetPostings()[0];
        EXPECT_EQ(expected.postKind, posting.m_kind);
        EXPECT_STREQ(expected.sqlState, SQLState(posting.m_diagState).GetState());
        EXPECT_EQ(expected.key, posting.m_keyOrText);
        EXPECT_EQ(9, posting.m_row);
        EXPECT_EQ(4, posting.m_column);
        if (expected.preformatted)
        {
            EXPECT_EQ(-1, posting.m_nativeErrorCode);
        }
        else
        {
            EXPECT_EQ(expected.componentId, posting.m_componentId);
        }
    }
}

TEST(ConversionResultTest, CheckWithThrowingThrowsErrorsAndStillPostsWarnings)
{
    const auto results = ConversionResult::GetStandardResults();
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        const StandardCase& expected = STANDARD_CASES[i];
        if (CONV_DSI_INTERVAL_CONVERSION == expected.state)
            continue;
        SCOPED_TRACE(expected.key);
        FakeWarningListener listener;
        if (!expected.isError)
        {
            EXPECT_FALSE(results[i]->Check(&listener, 2, 5, true));
            ASSERT_EQ(1u, listener.GetPostings().size());
            EXPECT_EQ(PostKind::WARNING_DIAG_KEY, listener.GetPostings()[0].m_kind);
            continue;
        }
        try
        {
            results[i]->Check(&listener, 2, 5, true);
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_STREQ(expected.sqlState, SQLState(e.GetDiagState()).GetState());
            EXPECT_FALSE(e.HasCustomState());
            EXPECT_EQ(5, e.GetRowNumber());
            EXPECT_EQ(2, e.GetColumnNumber());
            EXPECT_EQ(expected.key, U8(e.GetMessageKeyOrText()));
            EXPECT_EQ(expected.preformatted ? 0 : expected.componentId, e.GetComponentId());
            // A ready text is thrown with the native error code -1, as it is posted.
            if (expected.preformatted)
            {
                EXPECT_EQ(-1, e.GetDiagnostic().GetNativeErrorCode());
            }
        }
        EXPECT_TRUE(listener.GetPostings().empty());
    }
}

TEST(ConversionResultTest, StringTruncationIsAWarningEvenWithTheThrowFlag)
{
    FakeWarningListener listener;
    EXPECT_FALSE(ConversionResult::MAKE_STR_RIGHT_TRUNC()->Check(&listener, 1, 1, true));
    ASSERT_EQ(1u, listener.GetPostings().size());
    const Posting& posting = listener.GetPostings()[0];
    EXPECT_EQ(PostKind::WARNING_DIAG_KEY, posting.m_kind);
    EXPECT_EQ(SUPPORT_ERROR, posting.m_componentId);
    EXPECT_EQ(DIAG_STR_RIGHT_TRUNC_WARNING, posting.m_diagState);
}

TEST(ConversionResultTest, NumericOutOfRangeNamesColumnAndRow)
{
    struct Case
    {
        std::int32_t column;
        velmo_row_t row;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {3, 0, {"3", "Unknown"}},
        {0, 7, {"Unknown", "7"}},
        {0, 0, {"Unknown", "Unknown"}},
        {12, 4000000000LL, {"12", "4000000000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.column);
        FakeWarningListener listener;
        const ConversionResult* result = ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_SMALL);
        EXPECT_TRUE(result->Check(&listener, c.column, c.row, false));
        ASSERT_EQ(1u, listener.GetPostings().size());
        const Posting& posting = listener.GetPostings()[0];
        EXPECT_EQ(PostKind::ERROR_DIAG_KEY_PARAMS, posting.m_kind);
        EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, posting.m_diagState);
        EXPECT_EQ(SUPPORT_ERROR, posting.m_componentId);
        EXPECT_EQ("NumericValOutOfRange", posting.m_keyOrText);
        EXPECT_EQ(c.params, posting.m_params);
        EXPECT_EQ(c.row, posting.m_row);
        EXPECT_EQ(c.column, posting.m_column);

        try
        {
            result->Check(&listener, c.column, c.row, true);
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, e.GetDiagState());
            EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
            EXPECT_EQ(c.params, ParamTexts(e));
            EXPECT_EQ(c.row, e.GetRowNumber());
            EXPECT_EQ(c.column, e.GetColumnNumber());
        }
        EXPECT_EQ(1u, listener.GetPostings().size());
    }
}

TEST(ConversionResultTest, NullIndicatorResultIsPostedAsReadyText)
{
    FakeWarningListener listener;
    EXPECT_TRUE(ConversionResult::MAKE_NULL_IND_PTR_NOT_SUPPLIED()->Check(&listener, 1, 2, false));
    ASSERT_EQ(1u, listener.GetPostings().size());
    const Posting& posting = listener.GetPostings()[0];
    EXPECT_EQ(PostKind::ERROR_DIAG_TEXT, posting.m_kind);
    EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, posting.m_diagState);
    EXPECT_EQ(-1, posting.m_nativeErrorCode);
    EXPECT_EQ("NullIndPtrNotSupplied", posting.m_keyOrText);
}

TEST(ConversionResultTest, CustomStateResultsUseTheirOwnSqlState)
{
    const SQLState state("42S02");
    struct Case
    {
        bool preformatted;
        const char16_t* key;
        PostKind kind;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {false, u"DriverKey", PostKind::ERROR_STATE_KEY, {}},
        {true, u"A ready text", PostKind::ERROR_STATE_TEXT, {}},
        {false, u"NumericValOutOfRange", PostKind::ERROR_STATE_KEY_PARAMS, {"6", "8"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const ConversionResult result(velmo_wstring(c.key), c.preformatted, DSI_ERROR, CONV_CUSTOM_STATE,
                                      OVERFLOW_UNKNOWN, FRAC_TRUNC_UNKNOWN, state);
        FakeWarningListener listener;
        EXPECT_TRUE(result.Check(&listener, 6, 8, false));
        ASSERT_EQ(1u, listener.GetPostings().size());
        const Posting& posting = listener.GetPostings()[0];
        EXPECT_EQ(c.kind, posting.m_kind);
        EXPECT_EQ("42S02", posting.m_sqlState);
        EXPECT_EQ(c.params, posting.m_params);
        EXPECT_EQ(c.preformatted ? -1 : 0, posting.m_nativeErrorCode);
        if (!c.preformatted)
        {
            EXPECT_EQ(DSI_ERROR, posting.m_componentId);
        }

        try
        {
            result.Check(&listener, 6, 8, true);
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& e)
        {
            EXPECT_TRUE(e.HasCustomState());
            EXPECT_STREQ("42S02", e.GetCustomState().GetState());
            EXPECT_EQ(c.params, ParamTexts(e));
            EXPECT_EQ(8, e.GetRowNumber());
            EXPECT_EQ(6, e.GetColumnNumber());
            if (c.preformatted)
            {
                EXPECT_EQ(-1, e.GetDiagnostic().GetNativeErrorCode());
            }
        }
    }
}

TEST(ConversionResultTest, StateFourteenIsRefusedWithTheAlgorithmError)
{
    const ConversionResult* dsiResult = ConversionResult::GetStandardResults()[20];
    ASSERT_EQ(CONV_DSI_INTERVAL_CONVERSION, dsiResult->GetConversionState());
    FakeWarningListener listener;
    for (bool throwFlag : {false, true})
    {
        try
        {
            dsiResult->Check(&listener, 1, 1, throwFlag);
            ADD_FAILURE() << "no exception";
        }
        catch (const SupportException& e)
        {
            EXPECT_EQ(GetSupportErrorRecord(VE_ERR_DATA_CONV_ALG_ERROR).m_messageKey,
                      U8(e.GetMessageKeyOrText()));
        }
    }
    EXPECT_TRUE(listener.GetPostings().empty());
    EXPECT_THROW(ConversionResult::MapConversionStateToDiagState(CONV_NUMERIC_OUT_OF_RANGE),
                 SupportException);
    EXPECT_THROW(ConversionResult::MapConversionStateToDiagState(CONV_CUSTOM_STATE), SupportException);
}

TEST(ConversionResultTest, AccessorsPickTheResultOfTheirArgument)
{
    std::set<const ConversionResult*> seen;
    for (FractionalTruncationInfo info : {FRAC_TRUNC_ROUNDED_UP, FRAC_TRUNC_ROUNDED_DOWN, FRAC_TRUNC_UNKNOWN})
    {
        const ConversionResult* result = ConversionResult::MAKE_FRACTIONAL_TRUNCATION(info);
        EXPECT_EQ(info, result->GetFractionalTruncationInfo());
        EXPECT_EQ(result, ConversionResult::MAKE_FRACTIONAL_TRUNCATION(info));
        seen.insert(result);
    }
    for (OverflowInfo info : {OVERFLOW_TOO_LARGE, OVERFLOW_TOO_SMALL, OVERFLOW_UNKNOWN})
    {
        const ConversionResult* numeric = ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(info);
        const ConversionResult* interval = ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(info);
        EXPECT_EQ(info, numeric->GetOverflowInfo());
        EXPECT_EQ(info, interval->GetOverflowInfo());
        EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, numeric->GetConversionState());
        EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, interval->GetConversionState());
        seen.insert(numeric);
        seen.insert(interval);
    }
    EXPECT_EQ(9u, seen.size());
}

TEST(ConversionResultTest, UnknownInfoValuesAreRefusedNamingTheParameter)
{
    struct Case
    {
        std::function<void()> call;
        const char* parameter;
    };
    const auto bad = [](int in_value) { return in_value; };
    const Case cases[] = {
        {[&] { ConversionResult::MAKE_FRACTIONAL_TRUNCATION(static_cast<FractionalTruncationInfo>(bad(3))); },
         "in_fractionalTruncationInfo"},
        {[&] { ConversionResult::NEW_FRACTIONAL_TRUNCATION(static_cast<FractionalTruncationInfo>(bad(-1))); },
         "in_fractionalTruncationInfo"},
        {[&] { ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(static_cast<OverflowInfo>(bad(3))); },
         "in_overflowInfo"},
        {[&] { ConversionResult::NEW_NUMERIC_OUT_OF_RANGE(static_cast<OverflowInfo>(bad(7))); },
         "in_overflowInfo"},
        {[&] { ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(static_cast<OverflowInfo>(bad(-2))); },
         "in_overflowInfo"},
        {[&] { ConversionResult::NEW_INTERVAL_FIELD_OVERFLOW(static_cast<OverflowInfo>(bad(3))); },
         "in_overflowInfo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        try
        {
            c.call();
            ADD_FAILURE() << "no exception";
        }
        catch (const InvalidArgumentException& e)
        {
            const std::vector<std::string> params = ParamTexts(e);
            ASSERT_FALSE(params.empty());
            EXPECT_EQ(c.parameter, params[0]);
        }
    }
}

TEST(ConversionResultTest, AllocatingTwinsReturnFreshCopiesOfTheSharedResult)
{
    struct Case
    {
        std::function<AutoPtr<ConversionResult>()> twin;
        const ConversionResult* shared;
    };
    const Case cases[] = {
        {[] { return ConversionResult::NEW_DATETIME_FIELD_OVERFLOW(); },
         ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW()},
        {[] { return ConversionResult::NEW_FRACTIONAL_TRUNCATION(FRAC_TRUNC_ROUNDED_DOWN); },
         ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FRAC_TRUNC_ROUNDED_DOWN)},
        {[] { return ConversionResult::NEW_INTERVAL_FIELD_OVERFLOW(OVERFLOW_TOO_LARGE); },
         ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(OVERFLOW_TOO_LARGE)},
        {[] { return ConversionResult::NEW_INVALID_CHAR_VAL_FOR_CAST(); },
         ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST()},
        {[] { return ConversionResult::NEW_INVALID_LEADING_PRECISION(); },
         ConversionResult::MAKE_INVALID_LEADING_PRECISION()},
        {[] { return ConversionResult::NEW_INVALID_MULTI_FIELD_INTERVAL_CONVERSION(); },
         ConversionResult::GetStandardResults()[14]},
        {[] { return ConversionResult::NEW_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_SMALL); },
         ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_TOO_SMALL)},
        {[] { return ConversionResult::NEW_STR_RIGHT_TRUNC(); }, ConversionResult::MAKE_STR_RIGHT_TRUNC()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U8(c.shared->GetMessageKey()));
        AutoPtr<ConversionResult> first = c.twin();
        AutoPtr<ConversionResult> second = c.twin();
        ASSERT_FALSE(first.IsNull());
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_NE(c.shared, first.Get());
        EXPECT_TRUE(first->GetMessageKey() == c.shared->GetMessageKey());
        EXPECT_EQ(c.shared->GetConversionState(), first->GetConversionState());
        EXPECT_EQ(c.shared->GetComponentId(), first->GetComponentId());
        EXPECT_EQ(c.shared->GetOverflowInfo(), first->GetOverflowInfo());
        EXPECT_EQ(c.shared->GetFractionalTruncationInfo(), first->GetFractionalTruncationInfo());

        AutoPtr<ConversionResult> clone = first->Clone();
        EXPECT_EQ(first->GetConversionState(), clone->GetConversionState());
    }
}

TEST(ConversionResultTest, CustomCheckResultDecidesItsOwnCheck)
{
    FakeWarningListener listener;
    for (bool answer : {false, true})
    {
        const CustomCheckResult result(answer);
        EXPECT_EQ(answer, result.Check(&listener, 3, 11, true));
        EXPECT_EQ(1, result.m_calls);
        EXPECT_EQ(&listener, result.m_lastArgs.listener);
        EXPECT_EQ(3, result.m_lastArgs.column);
        EXPECT_EQ(11, result.m_lastArgs.row);
        EXPECT_TRUE(result.m_lastArgs.throwFlag);

        AutoPtr<ConversionResult> clone = result.Clone();
        EXPECT_EQ(CONV_CUSTOM_CHECK, clone->GetConversionState());
        EXPECT_EQ(answer, clone->Check(&listener, 1, 1, false));
    }
    EXPECT_TRUE(listener.GetPostings().empty());
}

TEST_F(ConversionResultDeathTest, SlicingACustomCheckResultIsFatal)
{
    const CustomCheckResult result(true);
    EXPECT_DEATH({ ConversionResult copy(static_cast<const ConversionResult&>(result)); },
                 "Slicing a ConversionResult using CONV_CUSTOM_CHECK");
}

TEST_F(ConversionResultDeathTest, CheckingACustomCheckWithoutOverrideIsFatal)
{
    const ConversionResult result(velmo_wstring(u"Key"), false, SUPPORT_ERROR, CONV_CUSTOM_CHECK);
    FakeWarningListener listener;
    EXPECT_DEATH(result.Check(&listener, 1, 1, false), "did not override this method");
}

TEST_F(ConversionResultDeathTest, StatesBeyondTheTableAreFatal)
{
    EXPECT_DEATH(ConversionResult::MapConversionStateToDiagState(static_cast<ConversionState>(17)),
                 "Should never get here");
}

TEST_F(ConversionResultDeathTest, PreformattedNumericOutOfRangeIsFatal)
{
    const ConversionResult result(velmo_wstring(u"Text"), true, SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE);
    FakeWarningListener listener;
    EXPECT_DEATH(result.Check(&listener, 1, 1, false), "!this->isPreformatted");
}

TEST_F(ConversionResultDeathTest, PostingWithoutAListenerIsFatal)
{
    EXPECT_DEATH(ConversionResult::MAKE_STR_RIGHT_TRUNC()->Check(nullptr, 1, 1, false), "in_warningListener");
}

TEST_F(ConversionResultDeathTest, ProcessErrorOfAnotherStateIsFatal)
{
    FakeWarningListener listener;
    EXPECT_DEATH(ConversionResult::MAKE_STR_RIGHT_TRUNC()->ProcessError(&listener, 1, 1, false),
                 "CONV_CUSTOM_STATE == this->conversionState");
}
} // namespace ConversionResultTestFile
