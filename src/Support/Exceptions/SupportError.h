#pragma once
// The Support layer's error codes: each names a message key (component SUPPORT_ERROR) and a diagnostic state.

#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::Support
{
enum SupportErrorType : std::int32_t
{
    VE_ERR_STR_RIGHT_TRUNC = 0,
    VE_ERR_FRACTIONAL_TRUNC,
    VE_ERR_RESTRICTED_DATA_TYPE_ATTR_VIOLATION,
    VE_ERR_INVALID_MULTIFIELD_INTERVAL_CONVERSION,
    VE_ERR_STR_RIGHT_TRUNC_ERR,
    VE_ERR_NUMERIC_VAL_OUT_OF_RANGE,
    VE_ERR_INVALID_DATETIME_FORMAT,
    VE_ERR_INVALID_DATE_FORMAT,
    VE_ERR_INVALID_TIME_FORMAT,
    VE_ERR_INVALID_TIMESTAMP_FORMAT,
    VE_ERR_INVALID_DATETIME_VALUE,
    VE_ERR_INVALID_DATE_VALUE,
    VE_ERR_INVALID_TIME_VALUE,
    VE_ERR_INVALID_TIMESTAMP_VALUE,
    VE_ERR_INVALID_YEARMONTH_INTERVAL_VALUE,
    VE_ERR_INVALID_DAYHOUR_INTERVAL_VALUE,
    VE_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE,
    VE_ERR_INVALID_DAYSECOND_INTERVAL_VALUE,
    VE_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE,
    VE_ERR_INVALID_HOURSECOND_INTERVAL_VALUE,
    VE_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE,
    VE_ERR_INVALID_SECOND_INTERVAL_VALUE,
    VE_ERR_INVALID_SINGLEFIELD_INTERVAL_VALUE,
    VE_ERR_INTERVAL_ARITH_OVERFLOW,
    VE_ERR_DATETIME_FIELD_OVERFLOW,
    VE_ERR_INTERVAL_FIELD_OVERFLOW,
    VE_ERR_LEADING_PRECISION_EXCEEDED,
    VE_ERR_FRACTIONAL_PRECISION_EXCEEDED,
    VE_ERR_INVALID_CHAR_VAL_FOR_CAST,
    VE_ERR_INVALID_GUID_VALUE,
    VE_ERR_CONV_INVALID_DATA,
    VE_ERR_CONV_LOGIC_ERROR,
    VE_ERR_INVALID_ARG,
    VE_ERR_INVALID_ARG_PARAM,
    VE_ERR_INVALID_OPR,
    VE_ERR_DATA_CONV_ALG_ERROR,
    VE_ERR_DATA_CONV_NOT_SUPPORTED,
    VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED,
    VE_ERR_SEM_MAX_VALUE,
    VE_ERR_SEM_INIT,
    VE_ERR_TDW_C_TYPE_NOT_FOUND,
    VE_ERR_TDW_NUMERIC_ARITHMETIC,
    VE_ERR_TDW_NUMERIC_OPERATION_ON_INVALID,
    VE_ERR_TDW_NUMERIC_STRING,
    VE_ERR_TDW_NUMERIC_VALUE,
    VE_ERR_TDW_NUMERIC_RANGE,
    VE_ERR_TDW_SQL_TYPE_NOT_FOUND,
    VE_ERR_UNEXPECTED_BUFFER_END,
    VE_ERR_DETECTED_BUFFER_DESCRIPTOR_LOOP,
    VE_ERR_CANNOT_GENERATE_HANDLE,
    VE_ERR_WARNING_LISTENER_NOT_VALID,
    VE_ERR_PREC_LESS_THAN_ZERO,
    VE_ERR_PREC_EXCEEDED,
    VE_ERR_SCALE_LESS_THAN_ZERO,
    VE_ERR_HANDLE_INSERTION_FAILED,
    VE_ERR_INVALID_SQL_TDW_TYPE,
    VE_ERR_INVALID_SQL_TYPE,
    VE_ERR_INVALID_PARAM_SQL_TYPE,
    VE_ERR_OUT_OF_MEMORY,
    VE_ERR_OUT_OF_MEM_TO_SERIALIZE,
    VE_ERR_IS_AUTH_FAILED,
    VE_ERR_IS_ACQUIRE_CRED_FAILED,
    VE_ERR_GSSAPI_DELAY_LOAD_FAILED,
    VE_ERR_IS_IMPERSONATION_FAILED,
    VE_ERR_FAILED_GET_USERNAME,
    VE_ERR_SEC_CONTEXT_IN_PROGRESS,
    VE_ERR_NO_SECURITY_API,
    VE_ERR_INVALID_NUMERIC,
    VE_ERR_LIB_LOAD,
    VE_ERR_LIBS_LOAD,
    VE_ERR_LIB_FCT_LOAD,
    VE_ERR_SWAP_FILE_ENCRYPT,
    VE_ERR_SWAP_LIMIT,
    VE_ERR_SWAP_WRITE,
    VE_ERR_PARSE_CONN_STR,
    VE_ERR_CHECK_VALIDITY_FAILED,
    VE_ERR_ICU,
    VE_ERR_LOAD_FCT_MAIN_PROC,
    VE_ERR_PROCESS_HANDLE,

    VE_ERR_MIN = VE_ERR_STR_RIGHT_TRUNC,
    VE_ERR_MAX = VE_ERR_PROCESS_HANDLE,
};

// One record of the Support error table.
struct SupportErrorRecord
{
    SupportErrorType m_errType;
    DiagState m_diagState;
    const char* m_messageKey;
};

// The record of a code; the code must lie in [VE_ERR_MIN, VE_ERR_MAX] (fatal assertion otherwise).
const SupportErrorRecord& GetSupportErrorRecord(SupportErrorType in_errType);

// A Support error as exceptions are built from it: diag state and message key of its table record, no row or
// column.
class SupportError
{
  public:
    // Deliberately implicit, so that a code can be passed wherever a SupportError is expected.
    SupportError(SupportErrorType in_errType);

    DiagState GetDiagState() const { return m_diagState; }
    std::int32_t GetRowNumber() const { return m_rowNumber; }
    std::int32_t GetColumnNumber() const { return m_columnNumber; }
    const velmo_wstring& GetMessageKey() const { return m_messageKey; }

  private:
    DiagState m_diagState;
    std::int32_t m_rowNumber;
    std::int32_t m_columnNumber;
    velmo_wstring m_messageKey;
};
} // namespace Velmo::Support
