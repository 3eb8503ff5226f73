#pragma once
// CToSqlFunctor<C, S>: the functor family (CToSqlFunctors.h) that serves the C-to-SQL cell from C type C to
// SQL type S. Cells whose behaviour is the same code name the same type, so a converter template
// instantiated over the cells of the table makes one body per family, not one per cell.
//
// A cell without a functor names NoCToSqlFunctor (HasCToSqlFunctor is false): the unsupported pairs, and
// the twelve character-to-character cells, whose builder chooses CToSqlIdentEncodingFunctor<N> or
// CToSqlDiffEncodingFunctor from the two encodings.

#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctors.h"

#include <type_traits>

namespace Velmo::Support
{
struct NoCToSqlFunctor
{
};

namespace CToSqlFunctorSelection
{
template <class T> struct Tag
{
    using type = T;
};

constexpr bool IsSqlCharacter(TDWType in_type)
{
    return (in_type >= TDW_SQL_CHAR) && (in_type <= TDW_SQL_WLONGVARCHAR);
}
constexpr bool IsSqlBinary(TDWType in_type)
{
    return (in_type >= TDW_SQL_BINARY) && (in_type <= TDW_SQL_LONGVARBINARY);
}
constexpr bool IsSqlValueType(TDWType in_type)
{
    return (in_type >= TDW_SQL_CHAR) && (in_type <= TDW_SQL_GUID);
}
// The columns a number reaches: BIT, the exact, integer and approximate types and the single-field
// intervals.
constexpr bool IsNumberColumn(TDWType in_type)
{
    return (in_type >= TDW_SQL_BIT) &&
           ((in_type <= TDW_SQL_DOUBLE) || (TDW_SQL_INTERVAL_DAY == in_type) ||
            (TDW_SQL_INTERVAL_HOUR == in_type) || (TDW_SQL_INTERVAL_MINUTE == in_type) ||
            (TDW_SQL_INTERVAL_MONTH == in_type) || (TDW_SQL_INTERVAL_SECOND == in_type) ||
            (TDW_SQL_INTERVAL_YEAR == in_type)) &&
           !IsSqlBinary(in_type);
}
constexpr bool IsCInteger(TDWType in_type)
{
    return (in_type >= TDW_C_STINYINT) && (in_type <= TDW_C_LONG);
}
constexpr bool IsCDateTime(TDWType in_type)
{
    return (in_type >= TDW_C_TYPE_DATE) && (in_type <= TDW_C_TYPE_TIMESTAMP);
}
constexpr bool IsSqlDateTime(TDWType in_type)
{
    return (in_type >= TDW_SQL_TYPE_DATE) && (in_type <= TDW_SQL_TYPE_TIMESTAMP);
}

// A date goes into DATE and TIMESTAMP, a time into TIME and TIMESTAMP, a timestamp into all three.
template <TDWType C, TDWType S> constexpr auto DateTimeSource()
{
    if constexpr (IsSqlCharacter(S))
        return Tag<DateTimeToSqlTextFunctor>{};
    else if constexpr (IsSqlDateTime(S) && !((TDW_C_TYPE_DATE == C) && (TDW_SQL_TYPE_TIME == S)) &&
                       !((TDW_C_TYPE_TIME == C) && (TDW_SQL_TYPE_DATE == S)))
        return Tag<DateTimeToSqlValueFunctor>{};
    else
        return Tag<NoCToSqlFunctor>{};
}

// An interval goes into text, the intervals of its family and, when it has a single field, NUMERIC,
// DECIMAL and the integers.
template <TDWType C, TDWType S> constexpr auto IntervalSource()
{
    constexpr IntervalTypeCode kind = IntervalKindOfType(C);
    constexpr IntervalTypeCode targetKind = IntervalKindOfType(S);
    if constexpr (IsSqlCharacter(S))
        return Tag<CIntervalToSqlTextFunctor>{};
    else if constexpr (INTERVAL_TYPE_INVALID != targetKind)
    {
        if constexpr (GetIntervalKind(kind).m_isYearMonth == GetIntervalKind(targetKind).m_isYearMonth)
            return Tag<CIntervalToSqlIntervalFunctor>{};
        else
            return Tag<NoCToSqlFunctor>{};
    }
    else if constexpr (IsSingleFieldInterval(kind) && ((TDW_SQL_NUMERIC == S) || (TDW_SQL_DECIMAL == S) ||
                                                       ((S >= TDW_SQL_STINYINT) && (S <= TDW_SQL_UBIGINT))))
        return Tag<CIntervalToSqlNumberFunctor>{};
    else
        return Tag<NoCToSqlFunctor>{};
}

// A number source: its text family for the character columns and its value family for the number columns.
template <TDWType S, class TText, class TValue> constexpr auto NumberSource()
{
    if constexpr (IsSqlCharacter(S))
        return Tag<TText>{};
    else if constexpr (IsNumberColumn(S))
        return Tag<TValue>{};
    else
        return Tag<NoCToSqlFunctor>{};
}

template <TDWType C, TDWType S> constexpr auto Select()
{
    if constexpr (!IsSqlValueType(S))
        return Tag<NoCToSqlFunctor>{};
    else if constexpr ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C))
    {
        constexpr bool isWide = (TDW_C_WCHAR == C);
        if constexpr (IsSqlCharacter(S))
            return Tag<NoCToSqlFunctor>{};
        else if constexpr (IsSqlBinary(S))
            return Tag<HexTextToSqlBinaryFunctor<isWide>>{};
        else
            return Tag<TextToSqlValueFunctor<isWide>>{};
    }
    else if constexpr (TDW_C_BINARY == C)
    {
        if constexpr (IsSqlCharacter(S) || IsSqlBinary(S))
            return Tag<BytesToSqlFunctor>{};
        else
            return Tag<ValueImageToSqlFunctor>{};
    }
    else if constexpr (TDW_C_BIT == C)
        return NumberSource<S, BitToSqlTextFunctor, BitToSqlValueFunctor>();
    else if constexpr (TDW_C_NUMERIC == C)
        return NumberSource<S, CNumericToSqlTextFunctor, CNumericToSqlValueFunctor>();
    else if constexpr (IsCInteger(C))
        return NumberSource<S, IntegerToSqlTextFunctor, IntegerToSqlValueFunctor>();
    else if constexpr (TDW_C_FLOAT == C)
        return NumberSource<S, ApproxToSqlTextFunctor<float>, ApproxToSqlValueFunctor<float>>();
    else if constexpr (TDW_C_DOUBLE == C)
        return NumberSource<S, ApproxToSqlTextFunctor<double>, ApproxToSqlValueFunctor<double>>();
    else if constexpr (IsCDateTime(C))
        return DateTimeSource<C, S>();
    else if constexpr (INTERVAL_TYPE_INVALID != IntervalKindOfType(C))
        return IntervalSource<C, S>();
    else if constexpr (TDW_C_GUID == C)
    {
        if constexpr (IsSqlCharacter(S) || (TDW_SQL_GUID == S))
            return Tag<GuidToSqlFunctor>{};
        else
            return Tag<NoCToSqlFunctor>{};
    }
    else
        return Tag<NoCToSqlFunctor>{};
}
} // namespace CToSqlFunctorSelection

template <TDWType C, TDWType S>
using CToSqlFunctor = typename decltype(CToSqlFunctorSelection::Select<C, S>())::type;

template <TDWType C, TDWType S>
inline constexpr bool HasCToSqlFunctor = !std::is_same_v<CToSqlFunctor<C, S>, NoCToSqlFunctor>;
} // namespace Velmo::Support
