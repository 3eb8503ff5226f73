#pragma once
// SqlToCFunctor<S, C>: the functor of the SQL-to-C cell from SQL type S to C type C, one member of a family
// of SqlToCFunctors.h. Cells whose behaviour is identical name the same type (REAL to FLOAT, INTEGER to SLONG
// and INTEGER to LONG are one four-byte copy), so a converter template instantiated over the cells of a
// table makes one body per behaviour, not one per cell.
//
// A cell without a functor names NoSqlToCFunctor (HasSqlToCFunctor is false). The character-to-character
// cells are among them: their builder chooses CharToCharIdentEncCvtFunctor<N> or CharToFromWCharCvtFunctor
// (CharacterConversion.h) from the two encodings.
//
// Every functor F offers F::Make(const SqlToCFunctorInputs&), the one state maker that single-value and
// column-wise builders share, and the call operator of SqlToCFunctors.h. The functors over an interval
// target of a character source keep a LazyIntervalParser: a converter that owns one must not be shared
// across statements or threads.

#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctors.h"

#include <cstdint>
#include <type_traits>

namespace Velmo::Support
{
struct NoSqlToCFunctor
{
};

namespace SqlToCFunctorSelection
{
template <class T> struct Tag
{
    using type = T;
};

constexpr bool IsNarrowCharacter(TDWType in_type)
{
    return (TDW_SQL_CHAR == in_type) || (TDW_SQL_VARCHAR == in_type) || (TDW_SQL_LONGVARCHAR == in_type);
}
constexpr bool IsWideCharacter(TDWType in_type)
{
    return (TDW_SQL_WCHAR == in_type) || (TDW_SQL_WVARCHAR == in_type) || (TDW_SQL_WLONGVARCHAR == in_type);
}
constexpr bool IsBinary(TDWType in_type)
{
    return (TDW_SQL_BINARY == in_type) || (TDW_SQL_VARBINARY == in_type) ||
           (TDW_SQL_LONGVARBINARY == in_type);
}
constexpr bool IsExactNumeric(TDWType in_type)
{
    return (TDW_SQL_NUMERIC == in_type) || (TDW_SQL_DECIMAL == in_type);
}
constexpr bool IsSqlInteger(TDWType in_type)
{
    return (in_type >= TDW_SQL_STINYINT) && (in_type <= TDW_SQL_UBIGINT);
}
constexpr bool IsApproximate(TDWType in_type)
{
    return (TDW_SQL_REAL == in_type) || (TDW_SQL_FLOAT == in_type) || (TDW_SQL_DOUBLE == in_type);
}
constexpr bool IsCInteger(TDWType in_type)
{
    return (in_type >= TDW_C_STINYINT) && (in_type <= TDW_C_LONG);
}
constexpr bool IsCInterval(TDWType in_type)
{
    return (in_type >= TDW_C_INTERVAL_DAY) && (in_type <= TDW_C_INTERVAL_YEAR_TO_MONTH);
}
constexpr bool IsSingleFieldCInterval(TDWType in_type)
{
    return IsCInterval(in_type) && IsSingleFieldInterval(IntervalKindOfType(in_type));
}
// Every C type from CHAR to GUID (DEFAULT, XML and custom have no cells).
constexpr bool IsCValueType(TDWType in_type)
{
    return (in_type >= TDW_C_CHAR) && (in_type <= TDW_C_GUID);
}

// The C++ integer of an integer type, SQL or C (the default-signed C names are signed).
template <TDWType T> constexpr auto IntegerTag()
{
    if constexpr ((TDW_SQL_STINYINT == T) || (TDW_C_STINYINT == T) || (TDW_C_TINYINT == T))
        return Tag<std::int8_t>{};
    else if constexpr ((TDW_SQL_UTINYINT == T) || (TDW_C_UTINYINT == T))
        return Tag<std::uint8_t>{};
    else if constexpr ((TDW_SQL_SSMALLINT == T) || (TDW_C_SSHORT == T) || (TDW_C_SHORT == T))
        return Tag<std::int16_t>{};
    else if constexpr ((TDW_SQL_USMALLINT == T) || (TDW_C_USHORT == T))
        return Tag<std::uint16_t>{};
    else if constexpr ((TDW_SQL_SINTEGER == T) || (TDW_C_SLONG == T) || (TDW_C_LONG == T))
        return Tag<std::int32_t>{};
    else if constexpr ((TDW_SQL_UINTEGER == T) || (TDW_C_ULONG == T))
        return Tag<std::uint32_t>{};
    else if constexpr ((TDW_SQL_SBIGINT == T) || (TDW_C_SBIGINT == T))
        return Tag<std::int64_t>{};
    else
        return Tag<std::uint64_t>{};
}
template <TDWType T> using IntegerOf = typename decltype(IntegerTag<T>())::type;

// The default-signed C names convert as their signed twins.
constexpr TDWType CanonicalCType(TDWType in_type)
{
    return (TDW_C_TINYINT == in_type) ? TDW_C_STINYINT
           : (TDW_C_SHORT == in_type) ? TDW_C_SSHORT
           : (TDW_C_LONG == in_type)  ? TDW_C_SLONG
                                      : in_type;
}

template <TDWType C> constexpr SQLINTERVAL SqlIsOf()
{
    return GetIntervalKind(IntervalKindOfType(C)).m_sqlIs;
}

template <TDWType S, TDWType C> constexpr auto CharacterSource()
{
    constexpr bool isWide = IsWideCharacter(S);
    if constexpr ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C) || !IsCValueType(C))
        return Tag<NoSqlToCFunctor>{};
    else if constexpr ((TDW_C_LONG == C) && (TDW_SQL_CHAR != S) && (TDW_SQL_LONGVARCHAR != S))
        return Tag<NoSqlToCFunctor>{};
    else if constexpr (TDW_C_BINARY == C)
        return Tag<ByteCopyFunctor>{};
    else
        return Tag<TextToValueFunctor<CanonicalCType(C), isWide>>{};
}

// The number-like sources (BIT, exact, integer, approximate) share their interval and GUID gaps.
template <TDWType C> constexpr bool IsNumberTarget()
{
    return IsCValueType(C) && (TDW_C_TYPE_DATE != C) && (TDW_C_TYPE_TIME != C) &&
           (TDW_C_TYPE_TIMESTAMP != C) && (TDW_C_GUID != C);
}

template <TDWType C> constexpr auto BitSource()
{
    if constexpr (!IsNumberTarget<C>())
        return Tag<NoSqlToCFunctor>{};
    else if constexpr (TDW_C_BIT == C)
        return Tag<FixedCopyFunctor<1>>{};
    else if constexpr (TDW_C_WCHAR == C)
        return Tag<BitToWCharFunctor>{};
    else if constexpr (IsSingleFieldCInterval(C))
        return Tag<IntegerToIntervalFunctor<std::uint8_t, SqlIsOf<C>(), false>>{};
    else if constexpr (IsCInterval(C))
        return Tag<RefusedIntervalFunctor>{};
    else
        return Tag<BitToFixedFunctor<C>>{};
}

template <TDWType C> constexpr auto ExactSource()
{
    if constexpr (!IsNumberTarget<C>())
        return Tag<NoSqlToCFunctor>{};
    else if constexpr (TDW_C_BIT == C)
        return Tag<ExactToBitFunctor>{};
    else if constexpr (TDW_C_CHAR == C)
        return Tag<ExactToCharFunctor>{};
    else if constexpr (TDW_C_WCHAR == C)
        return Tag<ExactToWCharFunctor>{};
    else if constexpr (TDW_C_BINARY == C)
        return Tag<ValueImageFunctor<sizeof(TDWExactNumericType)>>{};
    else if constexpr (TDW_C_NUMERIC == C)
        return Tag<ExactToNumericFunctor>{};
    else if constexpr (TDW_C_FLOAT == C)
        return Tag<ExactToApproxFunctor<float>>{};
    else if constexpr (TDW_C_DOUBLE == C)
        return Tag<ExactToApproxFunctor<double>>{};
    else if constexpr (IsCInteger(C))
        return Tag<ExactToIntegerFunctor<IntegerOf<C>>>{};
    else if constexpr (IsSingleFieldCInterval(C))
        return Tag<ExactToIntervalFunctor<SqlIsOf<C>()>>{};
    else
        return Tag<RefusedIntervalFunctor>{};
}

template <TDWType S, TDWType C> constexpr auto IntegerSource()
{
    using Source = IntegerOf<S>;
    if constexpr (!IsNumberTarget<C>() || ((TDW_SQL_SINTEGER == S) && (TDW_C_INTERVAL_MINUTE_TO_SECOND == C)))
        return Tag<NoSqlToCFunctor>{};
    else if constexpr (TDW_C_BIT == C)
        return Tag<IntegerToBitFunctor<Source>>{};
    else if constexpr (TDW_C_CHAR == C)
        return Tag<IntegerToCharFunctor<Source>>{};
    else if constexpr (TDW_C_WCHAR == C)
        return Tag<IntegerToWCharFunctor<Source>>{};
    else if constexpr (TDW_C_BINARY == C)
        return Tag<ValueImageFunctor<sizeof(Source)>>{};
    else if constexpr (TDW_C_NUMERIC == C)
        return Tag<IntegerToNumericFunctor<Source>>{};
    else if constexpr ((TDW_C_FLOAT == C) || (TDW_C_DOUBLE == C))
        return Tag<IntegerToApproxFunctor<Source, std::conditional_t<TDW_C_FLOAT == C, float, double>>>{};
    else if constexpr ((TDW_SQL_UTINYINT == S) && (TDW_C_TINYINT == C))
        // The one unchecked pair: 128 to 255 arrive as their two's-complement negatives.
        return Tag<FixedCopyFunctor<1>>{};
    else if constexpr (IsCInteger(C))
        return Tag<IntegerToIntegerFunctor<Source, IntegerOf<C>>>{};
    else if constexpr (IsSingleFieldCInterval(C))
        return Tag<IntegerToIntervalFunctor<Source, SqlIsOf<C>(), true>>{};
    else
        return Tag<RefusedIntervalFunctor>{};
}

template <TDWType S, TDWType C> constexpr auto ApproximateSource()
{
    using Source = std::conditional_t<TDW_SQL_REAL == S, float, double>;
    if constexpr (!IsNumberTarget<C>())
        return Tag<NoSqlToCFunctor>{};
    else if constexpr (TDW_C_BIT == C)
        return Tag<ApproxToBitFunctor<Source>>{};
    else if constexpr (TDW_C_CHAR == C)
        return Tag<ApproxToCharFunctor<Source>>{};
    else if constexpr (TDW_C_WCHAR == C)
        return Tag<ApproxToWCharFunctor<Source>>{};
    else if constexpr (TDW_C_BINARY == C)
        return Tag<ValueImageFunctor<sizeof(Source)>>{};
    else if constexpr (TDW_C_NUMERIC == C)
        return Tag<ApproxToNumericFunctor<Source>>{};
    else if constexpr (TDW_C_FLOAT == C)
    {
        if constexpr (std::is_same_v<Source, float>)
            return Tag<FixedCopyFunctor<4>>{};
        else
            return Tag<DoubleToFloatFunctor>{};
    }
    else if constexpr (TDW_C_DOUBLE == C)
    {
        if constexpr (std::is_same_v<Source, float>)
            return Tag<RealToDoubleFunctor>{};
        else
            return Tag<FixedCopyFunctor<8>>{};
    }
    else if constexpr (IsCInteger(C))
        return Tag<ApproxToIntegerFunctor<Source, IntegerOf<C>>>{};
    else if constexpr (IsSingleFieldCInterval(C))
        return Tag<ApproxToIntervalFunctor<Source, SqlIsOf<C>()>>{};
    else
        return Tag<RefusedIntervalFunctor>{};
}

template <TDWType S, TDWType C> constexpr auto DateTimeSource()
{
    if constexpr (TDW_C_BINARY == C)
    {
        if constexpr (TDW_SQL_TYPE_TIME == S)
            return Tag<TimeImageFunctor>{};
        else
            return Tag<ValueImageFunctor<(TDW_SQL_TYPE_DATE == S) ? 6 : 16>>{};
    }
    else if constexpr (TDW_SQL_TYPE_DATE == S)
    {
        if constexpr (TDW_C_CHAR == C)
            return Tag<DateToCharFunctor>{};
        else if constexpr (TDW_C_WCHAR == C)
            return Tag<DateToWCharFunctor>{};
        else if constexpr (TDW_C_TYPE_DATE == C)
            return Tag<FixedCopyFunctor<6>>{};
        else if constexpr (TDW_C_TYPE_TIMESTAMP == C)
            return Tag<DateToTimestampFunctor>{};
        else
            return Tag<NoSqlToCFunctor>{};
    }
    else if constexpr (TDW_SQL_TYPE_TIME == S)
    {
        if constexpr (TDW_C_CHAR == C)
            return Tag<TimeToCharFunctor>{};
        else if constexpr (TDW_C_WCHAR == C)
            return Tag<TimeToWCharFunctor>{};
        else if constexpr (TDW_C_TYPE_TIME == C)
            return Tag<TimeToTimeFunctor>{};
        else if constexpr (TDW_C_TYPE_TIMESTAMP == C)
            return Tag<TimeToTimestampFunctor>{};
        else
            return Tag<NoSqlToCFunctor>{};
    }
    else
    {
        if constexpr (TDW_C_CHAR == C)
            return Tag<TimestampToCharFunctor>{};
        else if constexpr (TDW_C_WCHAR == C)
            return Tag<TimestampToWCharFunctor>{};
        else if constexpr (TDW_C_TYPE_DATE == C)
            return Tag<TimestampToDateFunctor>{};
        else if constexpr (TDW_C_TYPE_TIME == C)
            return Tag<TimestampToTimeFunctor>{};
        else if constexpr (TDW_C_TYPE_TIMESTAMP == C)
            return Tag<TimestampToTimestampFunctor>{};
        else
            return Tag<NoSqlToCFunctor>{};
    }
}

template <TDWType S, TDWType C> constexpr auto IntervalSource()
{
    constexpr IntervalTypeCode sourceKind = IntervalKindOfType(S);
    constexpr bool isYearMonth = GetIntervalKind(sourceKind).m_isYearMonth;
    constexpr bool hasNumber = IsSingleFieldInterval(sourceKind);
    if constexpr (TDW_C_CHAR == C)
        return Tag<IntervalToCharFunctor<sourceKind>>{};
    else if constexpr (TDW_C_WCHAR == C)
        return Tag<IntervalToWCharFunctor<sourceKind>>{};
    else if constexpr (TDW_C_BINARY == C)
        return Tag<ValueImageFunctor<IntervalImageSize(sourceKind)>>{};
    else if constexpr (hasNumber && (TDW_C_NUMERIC == C))
    {
        if constexpr (INTERVAL_TYPE_SECOND == sourceKind)
            return Tag<SecondIntervalToNumericFunctor>{};
        else
            return Tag<SingleIntervalToNumericFunctor>{};
    }
    else if constexpr (hasNumber && IsCInteger(C) &&
                       !((TDW_SQL_INTERVAL_MINUTE == S) && (TDW_C_TINYINT == C)))
        return Tag<IntervalToIntegerFunctor<sourceKind, CIntegerKindOf<IntegerOf<C>>()>>{};
    else if constexpr (IsCInterval(C) &&
                       (GetIntervalKind(IntervalKindOfType(C)).m_isYearMonth == isYearMonth))
        return Tag<IntervalToIntervalFunctor<sourceKind, IntervalKindOfType(C)>>{};
    else
        return Tag<NoSqlToCFunctor>{};
}

template <TDWType S, TDWType C> constexpr auto Select()
{
    if constexpr (IsNarrowCharacter(S) || IsWideCharacter(S))
        return CharacterSource<S, C>();
    else if constexpr (IsBinary(S))
    {
        if constexpr (TDW_C_CHAR == C)
            return Tag<HexTextFunctor>{};
        else if constexpr (TDW_C_WCHAR == C)
            return Tag<HexWTextFunctor>{};
        else if constexpr (TDW_C_BINARY == C)
            return Tag<ByteCopyFunctor>{};
        else
            return Tag<NoSqlToCFunctor>{};
    }
    else if constexpr (TDW_SQL_BIT == S)
        return BitSource<C>();
    else if constexpr (IsExactNumeric(S))
        return ExactSource<C>();
    else if constexpr (IsSqlInteger(S))
        return IntegerSource<S, C>();
    else if constexpr (IsApproximate(S))
        return ApproximateSource<S, C>();
    else if constexpr ((TDW_SQL_TYPE_DATE == S) || (TDW_SQL_TYPE_TIME == S) || (TDW_SQL_TYPE_TIMESTAMP == S))
        return DateTimeSource<S, C>();
    else if constexpr (INTERVAL_TYPE_INVALID != IntervalKindOfType(S))
        return IntervalSource<S, C>();
    else if constexpr (TDW_SQL_GUID == S)
    {
        if constexpr (TDW_C_CHAR == C)
            return Tag<GuidToCharFunctor>{};
        else if constexpr (TDW_C_WCHAR == C)
            return Tag<GuidToWCharFunctor>{};
        else if constexpr (TDW_C_BINARY == C)
            return Tag<ValueImageFunctor<sizeof(TDWGuid)>>{};
        else if constexpr (TDW_C_GUID == C)
            return Tag<FixedCopyFunctor<sizeof(SQLGUID)>>{};
        else
            return Tag<NoSqlToCFunctor>{};
    }
    else
        return Tag<NoSqlToCFunctor>{};
}
} // namespace SqlToCFunctorSelection

template <TDWType S, TDWType C>
using SqlToCFunctor = typename decltype(SqlToCFunctorSelection::Select<S, C>())::type;

template <TDWType S, TDWType C>
inline constexpr bool HasSqlToCFunctor = !std::is_same_v<SqlToCFunctor<S, C>, NoSqlToCFunctor>;
} // namespace Velmo::Support
