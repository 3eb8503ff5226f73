#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/LibraryStatic.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <array>
#include <vector>

namespace Velmo::Support
{
namespace
{
// DiagState and kind of the standard states 0 to 13, indexed by state.
constexpr std::array<ConversionDiagnosis, CONV_NULL_IND_PTR_NOT_SUPPLIED + 1> STATE_DIAGNOSES = {{
    {DIAG_GENERAL_ERROR, true},                       // CONV_LOGIC_ERROR
    {DIAG_INVALID_DATETIME_FORMAT, true},             // CONV_INVALID_DATETIME_FORMAT
    {DIAG_INVALID_DATETIME_FORMAT, true},             // CONV_INVALID_DATETIME_VALUE
    {DIAG_DATETIME_FIELD_OVERFLOW, true},             // CONV_DATETIME_FIELD_OVERFLOW
    {DIAG_GENERAL_ERROR, true},                       // CONV_INVALID_DATA
    {DIAG_NUMERIC_VAL_OUT_OF_RANGE, true},            // CONV_NUMERIC_OUT_OF_RANGE
    {DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, true}, // CONV_RESTRICTED_DATA_TYPE_VIOLATION
    {DIAG_STR_RIGHT_TRUNC_WARNING, false},            // CONV_STR_RIGHT_TRUNC
    {DIAG_STR_RIGHT_TRUNC_ERR, true},                 // CONV_STR_RIGHT_TRUNC_ERR
    {DIAG_FRACTIONAL_TRUNC, false},                   // CONV_FRACTIONAL_TRUNC
    {DIAG_INTERVAL_FIELD_OVERFLOW, true},             // CONV_INTERVAL_FIELD_OVERFLOW
    {DIAG_INVALID_CHAR_VAL_FOR_CAST, true},           // CONV_INVALID_CHAR_VAL_FOR_CAST
    {DIAG_MEM_MGMT_ERR, true},                        // CONV_OUT_OF_MEMORY
    {DIAG_INDICATOR_VAR_REQUIRED, true},              // CONV_NULL_IND_PTR_NOT_SUPPLIED
}};

// Positions of the standard results in the table built by GetTable.
enum StandardResultIndex : std::size_t
{
    IDX_DATETIME_FIELD_OVERFLOW = 0,
    IDX_FRACTIONAL_TRUNC = 1, // three results, by FractionalTruncationInfo
    IDX_NULL_IND_PTR_NOT_SUPPLIED = 4,
    IDX_INTERVAL_FIELD_OVERFLOW = 5, // three results, by OverflowInfo
    IDX_INVALID_CHAR_VAL_FOR_CAST = 8,
    IDX_CONV_INVALID_DATA = 9,
    IDX_INVALID_DATETIME_FORMAT = 10,
    IDX_INVALID_DATETIME_VALUE = 11,
    IDX_INVALID_FRACTIONAL_PRECISION = 12,
    IDX_INVALID_LEADING_PRECISION = 13,
    IDX_INVALID_MULTI_FIELD_INTERVAL_CONVERSION = 14,
    IDX_CONV_LOGIC_ERROR = 15,
    IDX_NUMERIC_OUT_OF_RANGE = 16, // three results, by OverflowInfo
    IDX_OUT_OF_MEMORY = 19,
    IDX_DSI_INTERVAL_CONVERSION = 20,
    IDX_STR_RIGHT_TRUNC = 21,
    IDX_STR_RIGHT_TRUNC_ERR = 22,
    STANDARD_RESULT_COUNT = 23
};

ConversionResult MakeStandard(const char16_t* in_key, std::int32_t in_componentId, ConversionState in_state,
                              OverflowInfo in_overflow = OVERFLOW_UNKNOWN,
                              FractionalTruncationInfo in_fraction = FRAC_TRUNC_UNKNOWN)
{
    return ConversionResult(velmo_wstring(in_key), false, in_componentId, in_state, in_overflow, in_fraction);
}

// The 23 standard results, built in place (the pointer list points into the object itself).
struct StandardResults
{
    StandardResults()
        : m_results{
              MakeStandard(u"DatetimeFieldOverflow", SUPPORT_ERROR, CONV_DATETIME_FIELD_OVERFLOW),
              MakeStandard(u"FractionalTrunc", SUPPORT_ERROR, CONV_FRACTIONAL_TRUNC, OVERFLOW_UNKNOWN,
                           FRAC_TRUNC_ROUNDED_UP),
              MakeStandard(u"FractionalTrunc", SUPPORT_ERROR, CONV_FRACTIONAL_TRUNC, OVERFLOW_UNKNOWN,
                           FRAC_TRUNC_ROUNDED_DOWN),
              MakeStandard(u"FractionalTrunc", SUPPORT_ERROR, CONV_FRACTIONAL_TRUNC, OVERFLOW_UNKNOWN,
                           FRAC_TRUNC_UNKNOWN),
              ConversionResult(velmo_wstring(u"NullIndPtrNotSupplied"), true, ODBC_ERROR,
                               CONV_NULL_IND_PTR_NOT_SUPPLIED),
              MakeStandard(u"IntervalFieldOverflow", SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW,
                           OVERFLOW_TOO_LARGE),
              MakeStandard(u"IntervalFieldOverflow", SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW,
                           OVERFLOW_TOO_SMALL),
              MakeStandard(u"IntervalFieldOverflow", SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW,
                           OVERFLOW_UNKNOWN),
              MakeStandard(u"InvalidCharValForCast", SUPPORT_ERROR, CONV_INVALID_CHAR_VAL_FOR_CAST),
              MakeStandard(u"ConvInvalidData", SUPPORT_ERROR, CONV_INVALID_DATA),
              MakeStandard(u"InvalidDatetimeFormat", SUPPORT_ERROR, CONV_INVALID_DATETIME_FORMAT),
              MakeStandard(u"InvalidDatetimeValue", SUPPORT_ERROR, CONV_INVALID_DATETIME_VALUE),
              MakeStandard(u"InvalidFractionalPrecision", SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW),
              MakeStandard(u"InvalidLeadingPrecision", SUPPORT_ERROR, CONV_INTERVAL_FIELD_OVERFLOW),
              MakeStandard(u"InvalidMultiFieldIntervalConversion", SUPPORT_ERROR,
                           CONV_RESTRICTED_DATA_TYPE_VIOLATION),
              MakeStandard(u"ConvLogicError", SUPPORT_ERROR, CONV_LOGIC_ERROR),
              MakeStandard(u"NumericValOutOfRange", SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE,
                           OVERFLOW_TOO_LARGE),
              MakeStandard(u"NumericValOutOfRange", SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE,
                           OVERFLOW_TOO_SMALL),
              MakeStandard(u"NumericValOutOfRange", SUPPORT_ERROR, CONV_NUMERIC_OUT_OF_RANGE,
                           OVERFLOW_UNKNOWN),
              MakeStandard(u"OutOfMemoryError", SUPPORT_ERROR, CONV_OUT_OF_MEMORY),
              MakeStandard(u"InvalidMultiFieldIntervalConversion", DSI_ERROR, CONV_DSI_INTERVAL_CONVERSION),
              MakeStandard(u"StrRightTrunc", SUPPORT_ERROR, CONV_STR_RIGHT_TRUNC),
              MakeStandard(u"StrRightTruncErr", SUPPORT_ERROR, CONV_STR_RIGHT_TRUNC_ERR),
          }
    {
        for (std::size_t i = 0; i < STANDARD_RESULT_COUNT; ++i)
            m_pointers[i] = &m_results[i];
    }

    StandardResults(const StandardResults&) = delete;
    StandardResults& operator=(const StandardResults&) = delete;

    const ConversionResult m_results[STANDARD_RESULT_COUNT];
    const ConversionResult* m_pointers[STANDARD_RESULT_COUNT] = {};
};

const StandardResults& GetTable()
{
    // Kept until the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<StandardResults> s_table;
    return s_table.Get();
}

// Build the shared results while the library loads, before any conversion runs.
[[maybe_unused]] const bool s_isTableBuiltAtLoad = (static_cast<void>(GetTable()), true);

const ConversionResult* Standard(std::size_t in_index)
{
    return &GetTable().m_results[in_index];
}

// Offset of an OverflowInfo result; anything but 0, 1 and 2 is refused.
std::size_t OverflowOffset(OverflowInfo in_overflowInfo)
{
    if ((in_overflowInfo < OVERFLOW_TOO_LARGE) || (in_overflowInfo > OVERFLOW_UNKNOWN))
        VELMO_THROW_INVALID_ARG_PARAM("in_overflowInfo");
    return static_cast<std::size_t>(in_overflowInfo);
}

std::size_t FractionOffset(FractionalTruncationInfo in_fractionalTruncationInfo)
{
    if ((in_fractionalTruncationInfo < FRAC_TRUNC_ROUNDED_UP) ||
        (in_fractionalTruncationInfo > FRAC_TRUNC_UNKNOWN))
        VELMO_THROW_INVALID_ARG_PARAM("in_fractionalTruncationInfo");
    return static_cast<std::size_t>(in_fractionalTruncationInfo);
}

AutoPtr<ConversionResult> Copy(const ConversionResult* in_standard)
{
    return AutoPtr<ConversionResult>(new ConversionResult(*in_standard));
}

void RequireListener(const IWarningListener* in_warningListener)
{
    if (nullptr == in_warningListener)
        VELMO_FATAL("Assertion Failed: %s", "in_warningListener");
}
} // namespace

ConversionResult::ConversionResult(velmo_wstring in_messageKey, bool in_isPreformatted,
                                   std::int32_t in_componentId, ConversionState in_conversionState,
                                   OverflowInfo in_overflowInfo,
                                   FractionalTruncationInfo in_fractionalTruncationInfo, SQLState in_sqlState)
    : m_messageKey(std::move(in_messageKey)), m_isPreformatted(in_isPreformatted),
      m_componentId(in_componentId), m_conversionState(in_conversionState), m_overflowInfo(in_overflowInfo),
      m_fractionalTruncationInfo(in_fractionalTruncationInfo), m_sqlState(in_sqlState)
{
}

ConversionResult::ConversionResult(const ConversionResult& in_other)
    : ConversionResult(in_other, AllowCustomCheck())
{
    if (CONV_CUSTOM_CHECK == in_other.m_conversionState)
    {
        VELMO_FATAL("Slicing a ConversionResult using CONV_CUSTOM_CHECK. Use ConversionResult(const "
                    "ConversionResult&, AllowCustomCheck) instead");
    }
}

ConversionResult::ConversionResult(const ConversionResult& in_other, AllowCustomCheck)
    : m_messageKey(in_other.m_messageKey), m_isPreformatted(in_other.m_isPreformatted),
      m_componentId(in_other.m_componentId), m_conversionState(in_other.m_conversionState),
      m_overflowInfo(in_other.m_overflowInfo),
      m_fractionalTruncationInfo(in_other.m_fractionalTruncationInfo), m_sqlState(in_other.m_sqlState)
{
}

ConversionResult::~ConversionResult() = default;

AutoPtr<ConversionResult> ConversionResult::Clone() const
{
    return AutoPtr<ConversionResult>(new ConversionResult(*this));
}

bool ConversionResult::CheckCustom(IWarningListener*, std::int32_t, velmo_row_t, bool) const
{
    VELMO_FATAL("CONV_CUSTOM_CHECK set on a ConversionResult instance which did not override this method.");
}

bool ConversionResult::Check(IWarningListener* in_warningListener, std::int32_t in_columnNumber,
                             velmo_row_t in_rowNumber, bool in_throwOnError) const
{
    if (CONV_CUSTOM_CHECK == m_conversionState)
        return CheckCustom(in_warningListener, in_columnNumber, in_rowNumber, in_throwOnError);

    if ((CONV_NUMERIC_OUT_OF_RANGE == m_conversionState) ||
        ((CONV_CUSTOM_STATE == m_conversionState) &&
         (m_messageKey == velmo_wstring(NUMERIC_VAL_OUT_OF_RANGE_KEY))))
    {
        if (m_isPreformatted)
            VELMO_FATAL("Assertion Failed: %s", "!this->isPreformatted");

        // The message names the column and the row; 0 means unknown.
        std::vector<velmo_wstring> params;
        params.reserve(2);
        params.push_back((0 == in_columnNumber) ? velmo_wstring(UNKNOWN_TEXT)
                                                : NumberConverter::ConvertInt32ToWString(in_columnNumber));
        params.push_back((0 == in_rowNumber) ? velmo_wstring(UNKNOWN_TEXT)
                                             : NumberConverter::ConvertIntNativeToWString(in_rowNumber));

        if (CONV_CUSTOM_STATE == m_conversionState)
        {
            if (in_throwOnError)
            {
                VELMO_THROW(ErrorException(m_sqlState, m_componentId, m_messageKey, params, in_rowNumber,
                                           in_columnNumber));
            }
            RequireListener(in_warningListener);
            in_warningListener->PostError(m_sqlState, m_componentId, m_messageKey, params, in_rowNumber,
                                          in_columnNumber);
        }
        else
        {
            if (in_throwOnError)
            {
                VELMO_THROW(ErrorException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, m_messageKey, params,
                                           in_rowNumber, in_columnNumber));
            }
            RequireListener(in_warningListener);
            in_warningListener->PostError(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, m_messageKey, params,
                                          in_rowNumber, in_columnNumber);
        }
        return true;
    }

    if (CONV_CUSTOM_STATE == m_conversionState)
    {
        ProcessError(in_warningListener, in_columnNumber, in_rowNumber, in_throwOnError);
        return true;
    }

    const ConversionDiagnosis diagnosis = MapConversionStateToDiagState(m_conversionState);
    if (diagnosis.m_isError)
    {
        if (in_throwOnError)
        {
            if (m_isPreformatted)
            {
                VELMO_THROW(ErrorException(PREFORMATTED, diagnosis.m_diagState, -1, m_messageKey,
                                           in_rowNumber, in_columnNumber));
            }
            VELMO_THROW(ErrorException(diagnosis.m_diagState, m_componentId, m_messageKey, in_rowNumber,
                                       in_columnNumber));
        }
        RequireListener(in_warningListener);
        if (m_isPreformatted)
        {
            in_warningListener->PostError(PREFORMATTED, diagnosis.m_diagState, -1, m_messageKey, in_rowNumber,
                                          in_columnNumber);
        }
        else
        {
            in_warningListener->PostError(diagnosis.m_diagState, m_componentId, m_messageKey, in_rowNumber,
                                          in_columnNumber);
        }
        return true;
    }

    // Warnings are posted whatever the throw flag says.
    RequireListener(in_warningListener);
    if (m_isPreformatted)
    {
        in_warningListener->PostWarning(PREFORMATTED, diagnosis.m_diagState, -1, m_messageKey, in_rowNumber,
                                        in_columnNumber);
    }
    else
    {
        in_warningListener->PostWarning(diagnosis.m_diagState, m_componentId, m_messageKey, in_rowNumber,
                                        in_columnNumber);
    }
    return false;
}

void ConversionResult::ProcessError(IWarningListener* in_warningListener, std::int32_t in_columnNumber,
                                    velmo_row_t in_rowNumber, bool in_throwOnError) const
{
    if (CONV_CUSTOM_STATE != m_conversionState)
        VELMO_FATAL("Assertion Failed: %s", "CONV_CUSTOM_STATE == this->conversionState");

    if (in_throwOnError)
    {
        if (m_isPreformatted)
        {
            VELMO_THROW(
                ErrorException(PREFORMATTED, m_sqlState, -1, m_messageKey, in_rowNumber, in_columnNumber));
        }
        VELMO_THROW(ErrorException(m_sqlState, m_componentId, m_messageKey, in_rowNumber, in_columnNumber));
    }

    RequireListener(in_warningListener);
    if (m_isPreformatted)
        in_warningListener->PostError(PREFORMATTED, m_sqlState, -1, m_messageKey, in_rowNumber,
                                      in_columnNumber);
    else
        in_warningListener->PostError(m_sqlState, m_componentId, m_messageKey, in_rowNumber, in_columnNumber);
}

ConversionDiagnosis ConversionResult::MapConversionStateToDiagState(ConversionState in_conversionState)
{
    if ((in_conversionState >= CONV_LOGIC_ERROR) && (in_conversionState <= CONV_NULL_IND_PTR_NOT_SUPPLIED) &&
        (CONV_NUMERIC_OUT_OF_RANGE != in_conversionState))
    {
        return STATE_DIAGNOSES[static_cast<std::size_t>(in_conversionState)];
    }
    if ((CONV_NUMERIC_OUT_OF_RANGE == in_conversionState) ||
        (CONV_DSI_INTERVAL_CONVERSION == in_conversionState) || (CONV_CUSTOM_STATE == in_conversionState))
    {
        VELMO_THROW(SupportException(VE_ERR_DATA_CONV_ALG_ERROR));
    }
    VELMO_FATAL("Should never get here.");
}

const ConversionResult* ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW()
{
    return Standard(IDX_DATETIME_FIELD_OVERFLOW);
}

const ConversionResult*
ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FractionalTruncationInfo in_fractionalTruncationInfo)
{
    return Standard(IDX_FRACTIONAL_TRUNC + FractionOffset(in_fractionalTruncationInfo));
}

const ConversionResult* ConversionResult::MAKE_NULL_IND_PTR_NOT_SUPPLIED()
{
    return Standard(IDX_NULL_IND_PTR_NOT_SUPPLIED);
}

const ConversionResult* ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(OverflowInfo in_overflowInfo)
{
    return Standard(IDX_INTERVAL_FIELD_OVERFLOW + OverflowOffset(in_overflowInfo));
}

const ConversionResult* ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST()
{
    return Standard(IDX_INVALID_CHAR_VAL_FOR_CAST);
}

const ConversionResult* ConversionResult::MAKE_INVALID_DATETIME_FORMAT()
{
    return Standard(IDX_INVALID_DATETIME_FORMAT);
}

const ConversionResult* ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION()
{
    return Standard(IDX_INVALID_FRACTIONAL_PRECISION);
}

const ConversionResult* ConversionResult::MAKE_INVALID_LEADING_PRECISION()
{
    return Standard(IDX_INVALID_LEADING_PRECISION);
}

const ConversionResult* ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OverflowInfo in_overflowInfo)
{
    return Standard(IDX_NUMERIC_OUT_OF_RANGE + OverflowOffset(in_overflowInfo));
}

const ConversionResult* ConversionResult::MAKE_STR_RIGHT_TRUNC()
{
    return Standard(IDX_STR_RIGHT_TRUNC);
}

const ConversionResult* ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR()
{
    return Standard(IDX_STR_RIGHT_TRUNC_ERR);
}

AutoPtr<ConversionResult> ConversionResult::NEW_DATETIME_FIELD_OVERFLOW()
{
    return Copy(Standard(IDX_DATETIME_FIELD_OVERFLOW));
}

// The argument is checked before anything is allocated, so a refused value leaves nothing behind.
AutoPtr<ConversionResult>
ConversionResult::NEW_FRACTIONAL_TRUNCATION(FractionalTruncationInfo in_fractionalTruncationInfo)
{
    return Copy(MAKE_FRACTIONAL_TRUNCATION(in_fractionalTruncationInfo));
}

AutoPtr<ConversionResult> ConversionResult::NEW_INTERVAL_FIELD_OVERFLOW(OverflowInfo in_overflowInfo)
{
    return Copy(MAKE_INTERVAL_FIELD_OVERFLOW(in_overflowInfo));
}

AutoPtr<ConversionResult> ConversionResult::NEW_INVALID_CHAR_VAL_FOR_CAST()
{
    return Copy(Standard(IDX_INVALID_CHAR_VAL_FOR_CAST));
}

AutoPtr<ConversionResult> ConversionResult::NEW_INVALID_LEADING_PRECISION()
{
    return Copy(Standard(IDX_INVALID_LEADING_PRECISION));
}

AutoPtr<ConversionResult> ConversionResult::NEW_INVALID_MULTI_FIELD_INTERVAL_CONVERSION()
{
    return Copy(Standard(IDX_INVALID_MULTI_FIELD_INTERVAL_CONVERSION));
}

AutoPtr<ConversionResult> ConversionResult::NEW_NUMERIC_OUT_OF_RANGE(OverflowInfo in_overflowInfo)
{
    return Copy(MAKE_NUMERIC_OUT_OF_RANGE(in_overflowInfo));
}

AutoPtr<ConversionResult> ConversionResult::NEW_STR_RIGHT_TRUNC()
{
    return Copy(Standard(IDX_STR_RIGHT_TRUNC));
}

std::span<const ConversionResult* const> ConversionResult::GetStandardResults()
{
    return std::span<const ConversionResult* const>(GetTable().m_pointers, STANDARD_RESULT_COUNT);
}
} // namespace Velmo::Support
