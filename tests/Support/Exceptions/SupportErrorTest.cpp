#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

namespace SupportErrorTestFile
{
using namespace Velmo::Support;

namespace
{
struct Row
{
    SupportErrorType code;
    const char* key;
    std::int32_t diagState;
};

// The whole table, in code order.
const Row TABLE[] = {
    {VE_ERR_STR_RIGHT_TRUNC, "StrRightTrunc", 4},
    {VE_ERR_FRACTIONAL_TRUNC, "FractionalTrunc", 12},
    {VE_ERR_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "RestrictedDataTypeAttrViolation", 18},
    {VE_ERR_INVALID_MULTIFIELD_INTERVAL_CONVERSION, "InvalidMultiFieldIntervalConversion", 18},
    {VE_ERR_STR_RIGHT_TRUNC_ERR, "StrRightTruncErr", 30},
    {VE_ERR_NUMERIC_VAL_OUT_OF_RANGE, "NumericValOutOfRange", 32},
    {VE_ERR_INVALID_DATETIME_FORMAT, "InvalidDatetimeFormat", 33},
    {VE_ERR_INVALID_DATE_FORMAT, "InvalidDateFormat", 33},
    {VE_ERR_INVALID_TIME_FORMAT, "InvalidTimeFormat", 33},
    {VE_ERR_INVALID_TIMESTAMP_FORMAT, "InvalidTimestampFormat", 33},
    {VE_ERR_INVALID_DATETIME_VALUE, "InvalidDatetimeValue", 33},
    {VE_ERR_INVALID_DATE_VALUE, "InvalidDateValue", 33},
    {VE_ERR_INVALID_TIME_VALUE, "InvalidTimeValue", 33},
    {VE_ERR_INVALID_TIMESTAMP_VALUE, "InvalidTimestampValue", 33},
    {VE_ERR_INVALID_YEARMONTH_INTERVAL_VALUE, "InvalidYearMonthIntervalValue", 33},
    {VE_ERR_INVALID_DAYHOUR_INTERVAL_VALUE, "InvalidDayHourIntervalValue", 33},
    {VE_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE, "InvalidDayMinuteIntervalValue", 33},
    {VE_ERR_INVALID_DAYSECOND_INTERVAL_VALUE, "InvalidDaySecondIntervalValue", 33},
    {VE_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE, "InvalidHourMinuteIntervalValue", 33},
    {VE_ERR_INVALID_HOURSECOND_INTERVAL_VALUE, "InvalidHourSecondIntervalValue", 33},
    {VE_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE, "InvalidMinuteSecondIntervalValue", 33},
    {VE_ERR_INVALID_SECOND_INTERVAL_VALUE, "InvalidSecondIntervalValue", 33},
    {VE_ERR_INVALID_SINGLEFIELD_INTERVAL_VALUE, "InvalidSingleFieldIntervalValue", 33},
    {VE_ERR_INTERVAL_ARITH_OVERFLOW, "IntervalArithOverflow", 34},
    {VE_ERR_DATETIME_FIELD_OVERFLOW, "DatetimeFieldOverflow", 34},
    {VE_ERR_INTERVAL_FIELD_OVERFLOW, "IntervalFieldOverflow", 36},
    {VE_ERR_LEADING_PRECISION_EXCEEDED, "LeadingPrecisionExceeded", 36},
    {VE_ERR_FRACTIONAL_PRECISION_EXCEEDED, "FractionalPrecisionExceeded", 36},
    {VE_ERR_INVALID_CHAR_VAL_FOR_CAST, "InvalidCharValForCast", 37},
    {VE_ERR_INVALID_GUID_VALUE, "InvalidGuidValue", 37},
    {VE_ERR_CONV_INVALID_DATA, "ConvInvalidData", 63},
    {VE_ERR_CONV_LOGIC_ERROR, "ConvLogicError", 63},
    {VE_ERR_INVALID_ARG, "InvalidArgument", 63},
    {VE_ERR_INVALID_ARG_PARAM, "InvalidArgumentParam", 63},
    {VE_ERR_INVALID_OPR, "InvalidOperation", 63},
    {VE_ERR_DATA_CONV_ALG_ERROR, "DataConvAlgorithmError", 63},
    {VE_ERR_DATA_CONV_NOT_SUPPORTED, "DataConvNotSupported", 63},
    {VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED, "DataConvAlgorithmNotSupported", 63},
    {VE_ERR_SEM_MAX_VALUE, "ErrSemaphoreMaxValue", 63},
    {VE_ERR_SEM_INIT, "ErrSemaphoreInit", 63},
    {VE_ERR_TDW_C_TYPE_NOT_FOUND, "TDWTypeNotFoundForCType", 63},
    {VE_ERR_TDW_NUMERIC_ARITHMETIC, "TDWNumericArithmeticError", 63},
    {VE_ERR_TDW_NUMERIC_OPERATION_ON_INVALID, "TDWNumericOperationOnInvalid", 63},
    {VE_ERR_TDW_NUMERIC_STRING, "TDWNumericStringError", 37},
    {VE_ERR_TDW_NUMERIC_VALUE, "TDWNumericValueError", 63},
    {VE_ERR_TDW_NUMERIC_RANGE, "TDWNumericOutOfRangeError", 63},
    {VE_ERR_TDW_SQL_TYPE_NOT_FOUND, "TDWTypeNotFoundForSqlType", 63},
    {VE_ERR_UNEXPECTED_BUFFER_END, "UnexpectedBufferEnd", 63},
    {VE_ERR_DETECTED_BUFFER_DESCRIPTOR_LOOP, "DetectedBufferDescriptorLoop", 63},
    {VE_ERR_CANNOT_GENERATE_HANDLE, "CannotGenerateHandle", 63},
    {VE_ERR_WARNING_LISTENER_NOT_VALID, "WarningListenerNotValid", 63},
    {VE_ERR_PREC_LESS_THAN_ZERO, "PrecLessThanZero", 63},
    {VE_ERR_PREC_EXCEEDED, "MaxPrecisionExceeded", 63},
    {VE_ERR_SCALE_LESS_THAN_ZERO, "ScaleLessThanZero", 63},
    {VE_ERR_HANDLE_INSERTION_FAILED, "HandleInsertionFailed", 63},
    {VE_ERR_INVALID_SQL_TDW_TYPE, "SQLTDWTypeNotSupported", 63},
    {VE_ERR_INVALID_SQL_TYPE, "SQLTypeNotSupported", 63},
    {VE_ERR_INVALID_PARAM_SQL_TYPE, "InvalidParamSqlDataType", 66},
    {VE_ERR_OUT_OF_MEMORY, "OutOfMemoryError", 73},
    {VE_ERR_OUT_OF_MEM_TO_SERIALIZE, "OutOfMemToSerialize", 73},
    {VE_ERR_IS_AUTH_FAILED, "IntegratedSecurityAuthFailed", 63},
    {VE_ERR_IS_ACQUIRE_CRED_FAILED, "FailedToAcquireCredentials", 63},
    {VE_ERR_GSSAPI_DELAY_LOAD_FAILED, "GSSAPILoadFailed", 63},
    {VE_ERR_IS_IMPERSONATION_FAILED, "ThreadImpersonationFailed", 63},
    {VE_ERR_FAILED_GET_USERNAME, "FailedToGetUsername", 63},
    {VE_ERR_SEC_CONTEXT_IN_PROGRESS, "SecurityContextInProgress", 63},
    {VE_ERR_NO_SECURITY_API, "NoSecurityAPI", 63},
    {VE_ERR_INVALID_NUMERIC, "InvalidNumeric", 63},
    {VE_ERR_LIB_LOAD, "LibLoadErr", 63},
    {VE_ERR_LIBS_LOAD, "LibsLoadErr", 63},
    {VE_ERR_LIB_FCT_LOAD, "LibFunctLoadErr", 63},
    {VE_ERR_SWAP_FILE_ENCRYPT, "SwapFileEncryptErr", 63},
    {VE_ERR_SWAP_LIMIT, "SwapLimitErr", 63},
    {VE_ERR_SWAP_WRITE, "SwapWriteError", 63},
    {VE_ERR_PARSE_CONN_STR, "InvalidConnStr", 63},
    {VE_ERR_CHECK_VALIDITY_FAILED, "CheckValidityFailed", 63},
    {VE_ERR_ICU, "ICUError", 63},
    {VE_ERR_LOAD_FCT_MAIN_PROC, "MainProcFunctLoadErr", 63},
    {VE_ERR_PROCESS_HANDLE, "ProcessHandleError", 63},
};
} // namespace

TEST(SupportErrorTest, EveryCodeHasItsKeyAndState)
{
    ASSERT_EQ(79u, std::size(TABLE));
    for (std::size_t i = 0; i < std::size(TABLE); ++i)
    {
        const Row& row = TABLE[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(static_cast<std::int32_t>(i), row.code);
        const SupportError error(row.code);
        EXPECT_EQ(row.key, error.GetMessageKey().GetAsUTF8());
        EXPECT_EQ(row.diagState, error.GetDiagState());
        EXPECT_EQ(-1, error.GetRowNumber());
        EXPECT_EQ(-1, error.GetColumnNumber());

        const SupportException e(row.code);
        EXPECT_EQ(row.key, e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(row.diagState, e.GetDiagState());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
    }
    EXPECT_EQ(0, VE_ERR_MIN);
    EXPECT_EQ(78, VE_ERR_MAX);
}

TEST(SupportErrorDeathTest, CodesOutsideTheTableAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)SupportError(static_cast<SupportErrorType>(79)),
                 "Assertion Failed: in_errType <= VE_ERR_MAX");
    EXPECT_DEATH((void)SupportError(static_cast<SupportErrorType>(-1)),
                 "Assertion Failed: in_errType >= VE_ERR_MIN");
}
} // namespace SupportErrorTestFile
