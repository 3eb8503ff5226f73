#pragma once
// The cells of the C-to-SQL table as data: one constexpr array of {C type, SQL type, builder} per source
// family, each in its own translation unit, and the helpers those arrays are written with. The builder of a
// cell is BuildCToSqlConverter over the cell's functor family, so cells that convert alike share one builder
// and one converter class.

#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/Converters/KelCToSqlConverter.h"
#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>
#include <cstddef>
#include <span>

namespace Velmo::Support
{
struct CToSqlCell
{
    TDWType m_source;
    TDWType m_target;
    CToSqlConverterBuilder m_builder;
};

// The builder of the twelve character-to-character cells (C CHAR and C WCHAR to the six character types):
// a copy by code-unit width when the two encodings are equal, else a transcoding converter.
AutoPtr<ICToSqlConverter> CreateCharToCharConverter(SqlCTypeMetadata* in_sourceMetadata,
                                                    SqlTypeMetadata* in_targetMetadata,
                                                    IConversionSettings* in_override);

// A list of SQL target types; lists join with +.
template <TDWType... Ss> struct SqlTypeList
{
};

template <TDWType... As, TDWType... Bs>
constexpr SqlTypeList<As..., Bs...> operator+(SqlTypeList<As...>, SqlTypeList<Bs...>)
{
    return {};
}

// The cells from C type C to every SQL type of the list, each built over CToSqlFunctor<C, S>.
template <TDWType C, TDWType... Ss>
constexpr std::array<CToSqlCell, sizeof...(Ss)> CellsTo(SqlTypeList<Ss...>)
{
    static_assert((HasCToSqlFunctor<C, Ss> && ...), "a listed cell has no functor");
    return {{CToSqlCell{C, Ss, &BuildCToSqlConverter<CToSqlFunctor<C, Ss>>}...}};
}

inline constexpr SqlTypeList<TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR,
                             TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR>
    SQL_CHARACTERS;

// The six character cells of a character source.
template <TDWType C, TDWType... Ss>
constexpr std::array<CToSqlCell, sizeof...(Ss)> CharacterCells(SqlTypeList<Ss...>)
{
    return {{CToSqlCell{C, Ss, &CreateCharToCharConverter}...}};
}

// The SQL targets that several families name together.
inline constexpr SqlTypeList<TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY> SQL_BINARIES;
inline constexpr SqlTypeList<TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT,
                             TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT>
    SQL_INTEGERS;
inline constexpr SqlTypeList<TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE> SQL_APPROXIMATES;
inline constexpr SqlTypeList<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE,
                             TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR>
    SQL_SINGLE_FIELD_INTERVALS;
inline constexpr SqlTypeList<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR,
                             TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_SECOND,
                             TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                             TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE,
                             TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_SECOND>
    SQL_DAY_TIME_INTERVALS;
inline constexpr SqlTypeList<TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH>
    SQL_YEAR_MONTH_INTERVALS;
inline constexpr SqlTypeList<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP> SQL_DATE_TIMES;
// The 26 targets of C BIT and the number sources.
inline constexpr auto SQL_NUMBER_TARGETS = SQL_CHARACTERS +
                                           SqlTypeList<TDW_SQL_BIT, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL>{} +
                                           SQL_INTEGERS + SQL_APPROXIMATES + SQL_SINGLE_FIELD_INTERVALS;
// Every SQL type but the character types: the other targets of C CHAR, C WCHAR and C BINARY.
inline constexpr auto SQL_ALL_BUT_CHARACTERS =
    SqlTypeList<TDW_SQL_BIT>{} + SQL_BINARIES + SqlTypeList<TDW_SQL_NUMERIC, TDW_SQL_DECIMAL>{} +
    SQL_INTEGERS + SQL_APPROXIMATES + SQL_DATE_TIMES + SQL_DAY_TIME_INTERVALS + SQL_YEAR_MONTH_INTERVALS +
    SqlTypeList<TDW_SQL_GUID>{};

// The cells of each source family.
std::span<const CToSqlCell> GetCharacterCToSqlCells();
std::span<const CToSqlCell> GetBitAndBinaryCToSqlCells();
std::span<const CToSqlCell> GetNumericCToSqlCells();
std::span<const CToSqlCell> GetIntegerCToSqlCells();
std::span<const CToSqlCell> GetApproximateCToSqlCells();
std::span<const CToSqlCell> GetDateTimeCToSqlCells();
std::span<const CToSqlCell> GetIntervalCToSqlCells();
std::span<const CToSqlCell> GetGuidCToSqlCells();
} // namespace Velmo::Support
