#pragma once
// The outcome of a typed conversion that did not simply succeed: a conversion state, the message key of its
// diagnostic and the component that key belongs to. Results are immutable. The standard results are shared by
// every thread (MAKE_...); the allocating twins (NEW_...) hand out copies owned by the caller.

#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <span>

namespace Velmo::Support
{
class IWarningListener;

enum ConversionState : std::int32_t
{
    CONV_LOGIC_ERROR = 0,
    CONV_INVALID_DATETIME_FORMAT = 1,
    CONV_INVALID_DATETIME_VALUE = 2,
    CONV_DATETIME_FIELD_OVERFLOW = 3,
    CONV_INVALID_DATA = 4,
    CONV_NUMERIC_OUT_OF_RANGE = 5,
    CONV_RESTRICTED_DATA_TYPE_VIOLATION = 6,
    CONV_STR_RIGHT_TRUNC = 7,
    CONV_STR_RIGHT_TRUNC_ERR = 8,
    CONV_FRACTIONAL_TRUNC = 9,
    CONV_INTERVAL_FIELD_OVERFLOW = 10,
    CONV_INVALID_CHAR_VAL_FOR_CAST = 11,
    CONV_OUT_OF_MEMORY = 12,
    CONV_NULL_IND_PTR_NOT_SUPPLIED = 13,
    CONV_DSI_INTERVAL_CONVERSION = 14,
    CONV_CUSTOM_STATE = 15,
    CONV_CUSTOM_CHECK = 16
};

// Which side of the target's range a value fell on.
enum OverflowInfo : std::int32_t
{
    OVERFLOW_TOO_LARGE = 0,
    OVERFLOW_TOO_SMALL = 1,
    OVERFLOW_UNKNOWN = 2
};

// Which way a value was rounded when digits were dropped.
enum FractionalTruncationInfo : std::int32_t
{
    FRAC_TRUNC_ROUNDED_UP = 0,
    FRAC_TRUNC_ROUNDED_DOWN = 1,
    FRAC_TRUNC_UNKNOWN = 2
};

// Selects the copy constructor that accepts a CONV_CUSTOM_CHECK result (for the Clone of a class that
// overrides CheckCustom).
struct AllowCustomCheck
{
    explicit AllowCustomCheck() = default;
};

// What Check makes of a standard conversion state.
struct ConversionDiagnosis
{
    DiagState m_diagState;
    bool m_isError;
};

class ConversionResult
{
  public:
    // Text that Check compares a custom-state key against, and the parameter of an unknown row or column.
    static constexpr char16_t NUMERIC_VAL_OUT_OF_RANGE_KEY[] = u"NumericValOutOfRange";
    static constexpr char16_t UNKNOWN_TEXT[] = u"Unknown";

    // A result of a message key (or, when in_isPreformatted, a ready message text) of a component.
    ConversionResult(velmo_wstring in_messageKey, bool in_isPreformatted, std::int32_t in_componentId,
                     ConversionState in_conversionState, OverflowInfo in_overflowInfo = OVERFLOW_UNKNOWN,
                     FractionalTruncationInfo in_fractionalTruncationInfo = FRAC_TRUNC_UNKNOWN,
                     SQLState in_sqlState = SQLState());

    // Fatal for a CONV_CUSTOM_CHECK source: the copy would lose the class that checks it.
    ConversionResult(const ConversionResult& in_other);
    ConversionResult(const ConversionResult& in_other, AllowCustomCheck);
    ConversionResult& operator=(const ConversionResult&) = delete;

    virtual ~ConversionResult();

    // A new copy owned by the caller.
    virtual AutoPtr<ConversionResult> Clone() const;

    // The check of a CONV_CUSTOM_CHECK result; the base version is fatal.
    virtual bool CheckCustom(IWarningListener* in_warningListener, std::int32_t in_columnNumber,
                             velmo_row_t in_rowNumber, bool in_throwOnError) const;

    // Posts the result to the listener as a warning or an error diagnostic, or throws an error when
    // in_throwOnError is set (warnings are always posted). True when the result was an error.
    bool Check(IWarningListener* in_warningListener, std::int32_t in_columnNumber, velmo_row_t in_rowNumber,
               bool in_throwOnError) const;

    // The handling of a CONV_CUSTOM_STATE result: thrown or posted with the result's own SQLSTATE.
    void ProcessError(IWarningListener* in_warningListener, std::int32_t in_columnNumber,
                      velmo_row_t in_rowNumber, bool in_throwOnError) const;

    const velmo_wstring& GetMessageKey() const noexcept { return m_messageKey; }
    bool IsPreformatted() const noexcept { return m_isPreformatted; }
    std::int32_t GetComponentId() const noexcept { return m_componentId; }
    ConversionState GetConversionState() const noexcept { return m_conversionState; }
    OverflowInfo GetOverflowInfo() const noexcept { return m_overflowInfo; }
    FractionalTruncationInfo GetFractionalTruncationInfo() const noexcept
    {
        return m_fractionalTruncationInfo;
    }
    const SQLState& GetSqlState() const noexcept { return m_sqlState; }

    // DiagState and kind of a standard state (0 to 13). State 14 throws VE_ERR_DATA_CONV_ALG_ERROR, and so
    // do 5 and 15, which Check handles before mapping; anything above 15 is fatal.
    static ConversionDiagnosis MapConversionStateToDiagState(ConversionState in_conversionState);

    // Shared standard results: never changed, never deleted by the caller.
    static const ConversionResult* MAKE_DATETIME_FIELD_OVERFLOW();
    static const ConversionResult*
    MAKE_FRACTIONAL_TRUNCATION(FractionalTruncationInfo in_fractionalTruncationInfo);
    static const ConversionResult* MAKE_NULL_IND_PTR_NOT_SUPPLIED();
    static const ConversionResult* MAKE_INTERVAL_FIELD_OVERFLOW(OverflowInfo in_overflowInfo);
    static const ConversionResult* MAKE_INVALID_CHAR_VAL_FOR_CAST();
    static const ConversionResult* MAKE_INVALID_DATETIME_FORMAT();
    static const ConversionResult* MAKE_INVALID_FRACTIONAL_PRECISION();
    static const ConversionResult* MAKE_INVALID_LEADING_PRECISION();
    static const ConversionResult* MAKE_NUMERIC_OUT_OF_RANGE(OverflowInfo in_overflowInfo);
    static const ConversionResult* MAKE_STR_RIGHT_TRUNC();
    static const ConversionResult* MAKE_STR_RIGHT_TRUNC_ERR();

    // Allocating twins: a new copy of the same standard result, owned by the caller.
    static AutoPtr<ConversionResult> NEW_DATETIME_FIELD_OVERFLOW();
    static AutoPtr<ConversionResult>
    NEW_FRACTIONAL_TRUNCATION(FractionalTruncationInfo in_fractionalTruncationInfo);
    static AutoPtr<ConversionResult> NEW_INTERVAL_FIELD_OVERFLOW(OverflowInfo in_overflowInfo);
    static AutoPtr<ConversionResult> NEW_INVALID_CHAR_VAL_FOR_CAST();
    static AutoPtr<ConversionResult> NEW_INVALID_LEADING_PRECISION();
    static AutoPtr<ConversionResult> NEW_INVALID_MULTI_FIELD_INTERVAL_CONVERSION();
    static AutoPtr<ConversionResult> NEW_NUMERIC_OUT_OF_RANGE(OverflowInfo in_overflowInfo);
    static AutoPtr<ConversionResult> NEW_STR_RIGHT_TRUNC();

    // All 23 standard results, including those without an accessor (ConvInvalidData, InvalidDatetimeValue,
    // ConvLogicError, OutOfMemoryError and the state-14 InvalidMultiFieldIntervalConversion).
    static std::span<const ConversionResult* const> GetStandardResults();

  private:
    velmo_wstring m_messageKey;
    bool m_isPreformatted;
    std::int32_t m_componentId;
    ConversionState m_conversionState;
    OverflowInfo m_overflowInfo;
    FractionalTruncationInfo m_fractionalTruncationInfo;
    SQLState m_sqlState;
};
} // namespace Velmo::Support
