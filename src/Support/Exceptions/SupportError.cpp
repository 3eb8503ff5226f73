#include "Support/Exceptions/SupportError.h"

#include "Tools/Abort.h"

#include <array>

namespace Velmo::Support
{
namespace
{
// Indexed by the code; each record repeats its code so that a misplaced row is caught.
constexpr std::array<SupportErrorRecord, VE_ERR_MAX + 1> SUPPORT_ERROR_TABLE = {{
    {VE_ERR_STR_RIGHT_TRUNC, static_cast<DiagState>(4), "StrRightTrunc"},
    {VE_ERR_FRACTIONAL_TRUNC, static_cast<DiagState>(12), "FractionalTrunc"},
    {VE_ERR_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, static_cast<DiagState>(18),
     "RestrictedDataTypeAttrViolation"},
    {VE_ERR_INVALID_MULTIFIELD_INTERVAL_CONVERSION, static_cast<DiagState>(18),
     "InvalidMultiFieldIntervalConversion"},
    {VE_ERR_STR_RIGHT_TRUNC_ERR, static_cast<DiagState>(30), "StrRightTruncErr"},
    {VE_ERR_NUMERIC_VAL_OUT_OF_RANGE, static_cast<DiagState>(32), "NumericValOutOfRange"},
    {VE_ERR_INVALID_DATETIME_FORMAT, static_cast<DiagState>(33), "InvalidDatetimeFormat"},
    {VE_ERR_INVALID_DATE_FORMAT, static_cast<DiagState>(33), "InvalidDateFormat"},
    {VE_ERR_INVALID_TIME_FORMAT, static_cast<DiagState>(33), "InvalidTimeFormat"},
    {VE_ERR_INVALID_TIMESTAMP_FORMAT, static_cast<DiagState>(33), "InvalidTimestampFormat"},
    {VE_ERR_INVALID_DATETIME_VALUE, static_cast<DiagState>(33), "InvalidDatetimeValue"},
    {VE_ERR_INVALID_DATE_VALUE, static_cast<DiagState>(33), "InvalidDateValue"},
    {VE_ERR_INVALID_TIME_VALUE, static_cast<DiagState>(33), "InvalidTimeValue"},
    {VE_ERR_INVALID_TIMESTAMP_VALUE, static_cast<DiagState>(33), "InvalidTimestampValue"},
    {VE_ERR_INVALID_YEARMONTH_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidYearMonthIntervalValue"},
    {VE_ERR_INVALID_DAYHOUR_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidDayHourIntervalValue"},
    {VE_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidDayMinuteIntervalValue"},
    {VE_ERR_INVALID_DAYSECOND_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidDaySecondIntervalValue"},
    {VE_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidHourMinuteIntervalValue"},
    {VE_ERR_INVALID_HOURSECOND_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidHourSecondIntervalValue"},
    {VE_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE, static_cast<DiagState>(33),
     "InvalidMinuteSecondIntervalValue"},
    {VE_ERR_INVALID_SECOND_INTERVAL_VALUE, static_cast<DiagState>(33), "InvalidSecondIntervalValue"},
    {VE_ERR_INVALID_SINGLEFIELD_INTERVAL_VALUE, static_cast<DiagState>(33),
     "InvalidSingleFieldIntervalValue"},
    {VE_ERR_INTERVAL_ARITH_OVERFLOW, static_cast<DiagState>(34), "IntervalArithOverflow"},
    {VE_ERR_DATETIME_FIELD_OVERFLOW, static_cast<DiagState>(34), "DatetimeFieldOverflow"},
    {VE_ERR_INTERVAL_FIELD_OVERFLOW, static_cast<DiagState>(36), "IntervalFieldOverflow"},
    {VE_ERR_LEADING_PRECISION_EXCEEDED, static_cast<DiagState>(36), "LeadingPrecisionExceeded"},
    {VE_ERR_FRACTIONAL_PRECISION_EXCEEDED, static_cast<DiagState>(36), "FractionalPrecisionExceeded"},
    {VE_ERR_INVALID_CHAR_VAL_FOR_CAST, static_cast<DiagState>(37), "InvalidCharValForCast"},
    {VE_ERR_INVALID_GUID_VALUE, static_cast<DiagState>(37), "InvalidGuidValue"},
    {VE_ERR_CONV_INVALID_DATA, static_cast<DiagState>(63), "ConvInvalidData"},
    {VE_ERR_CONV_LOGIC_ERROR, static_cast<DiagState>(63), "ConvLogicError"},
    {VE_ERR_INVALID_ARG, static_cast<DiagState>(63), "InvalidArgument"},
    {VE_ERR_INVALID_ARG_PARAM, static_cast<DiagState>(63), "InvalidArgumentParam"},
    {VE_ERR_INVALID_OPR, static_cast<DiagState>(63), "InvalidOperation"},
    {VE_ERR_DATA_CONV_ALG_ERROR, static_cast<DiagState>(63), "DataConvAlgorithmError"},
    {VE_ERR_DATA_CONV_NOT_SUPPORTED, static_cast<DiagState>(63), "DataConvNotSupported"},
    {VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED, static_cast<DiagState>(63), "DataConvAlgorithmNotSupported"},
    {VE_ERR_SEM_MAX_VALUE, static_cast<DiagState>(63), "ErrSemaphoreMaxValue"},
    {VE_ERR_SEM_INIT, static_cast<DiagState>(63), "ErrSemaphoreInit"},
    {VE_ERR_TDW_C_TYPE_NOT_FOUND, static_cast<DiagState>(63), "TDWTypeNotFoundForCType"},
    {VE_ERR_TDW_NUMERIC_ARITHMETIC, static_cast<DiagState>(63), "TDWNumericArithmeticError"},
    {VE_ERR_TDW_NUMERIC_OPERATION_ON_INVALID, static_cast<DiagState>(63), "TDWNumericOperationOnInvalid"},
    {VE_ERR_TDW_NUMERIC_STRING, static_cast<DiagState>(37), "TDWNumericStringError"},
    {VE_ERR_TDW_NUMERIC_VALUE, static_cast<DiagState>(63), "TDWNumericValueError"},
    {VE_ERR_TDW_NUMERIC_RANGE, static_cast<DiagState>(63), "TDWNumericOutOfRangeError"},
    {VE_ERR_TDW_SQL_TYPE_NOT_FOUND, static_cast<DiagState>(63), "TDWTypeNotFoundForSqlType"},
    {VE_ERR_UNEXPECTED_BUFFER_END, static_cast<DiagState>(63), "UnexpectedBufferEnd"},
    {VE_ERR_DETECTED_BUFFER_DESCRIPTOR_LOOP, static_cast<DiagState>(63), "DetectedBufferDescriptorLoop"},
    {VE_ERR_CANNOT_GENERATE_HANDLE, static_cast<DiagState>(63), "CannotGenerateHandle"},
    {VE_ERR_WARNING_LISTENER_NOT_VALID, static_cast<DiagState>(63), "WarningListenerNotValid"},
    {VE_ERR_PREC_LESS_THAN_ZERO, static_cast<DiagState>(63), "PrecLessThanZero"},
    {VE_ERR_PREC_EXCEEDED, static_cast<DiagState>(63), "MaxPrecisionExceeded"},
    {VE_ERR_SCALE_LESS_THAN_ZERO, static_cast<DiagState>(63), "ScaleLessThanZero"},
    {VE_ERR_HANDLE_INSERTION_FAILED, static_cast<DiagState>(63), "HandleInsertionFailed"},
    {VE_ERR_INVALID_SQL_TDW_TYPE, static_cast<DiagState>(63), "SQLTDWTypeNotSupported"},
    {VE_ERR_INVALID_SQL_TYPE, static_cast<DiagState>(63), "SQLTypeNotSupported"},
    {VE_ERR_INVALID_PARAM_SQL_TYPE, static_cast<DiagState>(66), "InvalidParamSqlDataType"},
    {VE_ERR_OUT_OF_MEMORY, static_cast<DiagState>(73), "OutOfMemoryError"},
    {VE_ERR_OUT_OF_MEM_TO_SERIALIZE, static_cast<DiagState>(73), "OutOfMemToSerialize"},
    {VE_ERR_IS_AUTH_FAILED, static_cast<DiagState>(63), "IntegratedSecurityAuthFailed"},
    {VE_ERR_IS_ACQUIRE_CRED_FAILED, static_cast<DiagState>(63), "FailedToAcquireCredentials"},
    {VE_ERR_GSSAPI_DELAY_LOAD_FAILED, static_cast<DiagState>(63), "GSSAPILoadFailed"},
    {VE_ERR_IS_IMPERSONATION_FAILED, static_cast<DiagState>(63), "ThreadImpersonationFailed"},
    {VE_ERR_FAILED_GET_USERNAME, static_cast<DiagState>(63), "FailedToGetUsername"},
    {VE_ERR_SEC_CONTEXT_IN_PROGRESS, static_cast<DiagState>(63), "SecurityContextInProgress"},
    {VE_ERR_NO_SECURITY_API, static_cast<DiagState>(63), "NoSecurityAPI"},
    {VE_ERR_INVALID_NUMERIC, static_cast<DiagState>(63), "InvalidNumeric"},
    {VE_ERR_LIB_LOAD, static_cast<DiagState>(63), "LibLoadErr"},
    {VE_ERR_LIBS_LOAD, static_cast<DiagState>(63), "LibsLoadErr"},
    {VE_ERR_LIB_FCT_LOAD, static_cast<DiagState>(63), "LibFunctLoadErr"},
    {VE_ERR_SWAP_FILE_ENCRYPT, static_cast<DiagState>(63), "SwapFileEncryptErr"},
    {VE_ERR_SWAP_LIMIT, static_cast<DiagState>(63), "SwapLimitErr"},
    {VE_ERR_SWAP_WRITE, static_cast<DiagState>(63), "SwapWriteError"},
    {VE_ERR_PARSE_CONN_STR, static_cast<DiagState>(63), "InvalidConnStr"},
    {VE_ERR_CHECK_VALIDITY_FAILED, static_cast<DiagState>(63), "CheckValidityFailed"},
    {VE_ERR_ICU, static_cast<DiagState>(63), "ICUError"},
    {VE_ERR_LOAD_FCT_MAIN_PROC, static_cast<DiagState>(63), "MainProcFunctLoadErr"},
    {VE_ERR_PROCESS_HANDLE, static_cast<DiagState>(63), "ProcessHandleError"},
}};

constexpr bool TableIsInCodeOrder()
{
    for (std::size_t i = 0; i < SUPPORT_ERROR_TABLE.size(); ++i)
    {
        if (static_cast<std::size_t>(SUPPORT_ERROR_TABLE[i].m_errType) != i)
        {
            return false;
        }
    }
    return true;
}
static_assert(TableIsInCodeOrder(), "the Support error table must be indexed by its codes");
} // namespace

const SupportErrorRecord& GetSupportErrorRecord(SupportErrorType in_errType)
{
    VELMO_ASSERT(in_errType >= VE_ERR_MIN);
    VELMO_ASSERT(in_errType <= VE_ERR_MAX);
    const SupportErrorRecord& rec = SUPPORT_ERROR_TABLE[static_cast<std::size_t>(in_errType)];
    VELMO_ASSERT(rec.m_errType == in_errType);
    return rec;
}

SupportError::SupportError(SupportErrorType in_errType)
    : m_diagState(GetSupportErrorRecord(in_errType).m_diagState), m_rowNumber(-1), m_columnNumber(-1),
      m_messageKey(GetSupportErrorRecord(in_errType).m_messageKey)
{
    VELMO_ASSERT(DIAG_INVALID != m_diagState);
}
} // namespace Velmo::Support
