#pragma once
// The cells of the SQL-to-C table as data: one constexpr array of {SQL type, C type, builder} per source
// family, each in its own translation unit, and the helpers those arrays are written with. The builder of a
// cell is BuildSqlToCConverter over the cell's functor, so cells that convert alike share one builder and one
// converter class.

#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"
#include "Support/TypedDataWrapper/Converters/KelSqlToCConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>
#include <cstddef>
#include <span>

namespace Velmo::Support
{
struct SqlToCCell
{
    TDWType m_source;
    TDWType m_target;
    SqlToCConverterBuilder m_builder;
};

// The builder of the character-to-character cells (the six character sources to C CHAR and C WCHAR): an
// identity copy by code-unit width when the two encodings are equal, else a transcoding converter.
AutoPtr<ISqlToCConverter> CreateCharToCharConverter(SqlTypeMetadata* in_sourceMetadata,
                                                    SqlCTypeMetadata* in_targetMetadata,
                                                    IConversionSettings* in_override);

// A list of C target types; lists join with +.
template <TDWType... Cs> struct CTypeList
{
};

template <TDWType... As, TDWType... Bs>
constexpr CTypeList<As..., Bs...> operator+(CTypeList<As...>, CTypeList<Bs...>)
{
    return {};
}

// The cells from source S to every C type of the list, each built over SqlToCFunctor<S, C>.
template <TDWType S, TDWType... Cs>
constexpr std::array<SqlToCCell, sizeof...(Cs)> CellsFrom(CTypeList<Cs...>)
{
    static_assert((HasSqlToCFunctor<S, Cs> && ...), "a listed cell has no functor");
    return {{SqlToCCell{S, Cs, &BuildSqlToCConverter<SqlToCFunctor<S, Cs>>}...}};
}

// The two character-to-character cells of a character source.
template <TDWType S> constexpr std::array<SqlToCCell, 2> CharacterToCharacterCells()
{
    return {{SqlToCCell{S, TDW_C_CHAR, &CreateCharToCharConverter},
             SqlToCCell{S, TDW_C_WCHAR, &CreateCharToCharConverter}}};
}

// Joins the cell arrays of a family into one (cells of either table).
template <class Cell, std::size_t... Ns> constexpr auto JoinCells(const std::array<Cell, Ns>&... in_parts)
{
    std::array<Cell, (Ns + ... + 0)> cells{};
    std::size_t next = 0;
    ((
         [&]
         {
             for (const Cell& cell : in_parts)
                 cells[next++] = cell;
         }()),
     ...);
    return cells;
}

// The C targets that several families name together.
inline constexpr CTypeList<TDW_C_STINYINT, TDW_C_UTINYINT, TDW_C_TINYINT, TDW_C_SBIGINT, TDW_C_UBIGINT,
                           TDW_C_SSHORT, TDW_C_USHORT, TDW_C_SHORT, TDW_C_SLONG, TDW_C_ULONG>
    C_INTEGERS_BUT_LONG;
inline constexpr auto C_INTEGERS = C_INTEGERS_BUT_LONG + CTypeList<TDW_C_LONG>{};
inline constexpr CTypeList<TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE,
                           TDW_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR_TO_MINUTE,
                           TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE,
                           TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_SECOND>
    C_DAY_TIME_INTERVALS;
inline constexpr CTypeList<TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_YEAR, TDW_C_INTERVAL_YEAR_TO_MONTH>
    C_YEAR_MONTH_INTERVALS;
inline constexpr auto C_INTERVALS = C_DAY_TIME_INTERVALS + C_YEAR_MONTH_INTERVALS;
inline constexpr CTypeList<TDW_C_CHAR, TDW_C_WCHAR, TDW_C_BINARY> C_TEXT_AND_BINARY;
// The 31 targets of the bit, exact numeric, integer and approximate numeric sources.
inline constexpr auto C_NUMBER_TARGETS =
    CTypeList<TDW_C_CHAR, TDW_C_BIT, TDW_C_WCHAR, TDW_C_BINARY, TDW_C_NUMERIC>{} + C_INTEGERS +
    CTypeList<TDW_C_FLOAT, TDW_C_DOUBLE>{} + C_INTERVALS;
// The targets of the signed 32-bit integer source: every number target but C INTERVAL MINUTE TO SECOND.
inline constexpr auto C_SINTEGER_TARGETS =
    CTypeList<TDW_C_CHAR, TDW_C_BIT, TDW_C_WCHAR, TDW_C_BINARY, TDW_C_NUMERIC>{} + C_INTEGERS +
    CTypeList<TDW_C_FLOAT, TDW_C_DOUBLE, TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY_TO_HOUR,
              TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR,
              TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE,
              TDW_C_INTERVAL_SECOND>{} +
    C_YEAR_MONTH_INTERVALS;
// The targets of the character sources besides C CHAR and C WCHAR; C LONG only from CHAR and LONGVARCHAR.
inline constexpr auto C_TEXT_VALUE_TARGETS_BUT_LONG =
    CTypeList<TDW_C_BIT, TDW_C_BINARY, TDW_C_NUMERIC>{} + C_INTEGERS_BUT_LONG +
    CTypeList<TDW_C_FLOAT, TDW_C_DOUBLE, TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>{} +
    C_INTERVALS + CTypeList<TDW_C_GUID>{};

// The cells of each source family, in the order of the families' descriptions.
std::span<const SqlToCCell> GetNarrowCharacterSqlToCCells();
std::span<const SqlToCCell> GetWideCharacterSqlToCCells();
std::span<const SqlToCCell> GetBitAndBinarySqlToCCells();
std::span<const SqlToCCell> GetExactNumericSqlToCCells();
std::span<const SqlToCCell> GetSmallIntegerSqlToCCells();
std::span<const SqlToCCell> GetIntegerSqlToCCells();
std::span<const SqlToCCell> GetApproximateSqlToCCells();
std::span<const SqlToCCell> GetDateTimeSqlToCCells();
std::span<const SqlToCCell> GetSingleFieldIntervalSqlToCCells();
std::span<const SqlToCCell> GetMultiFieldIntervalSqlToCCells();
std::span<const SqlToCCell> GetGuidSqlToCCells();
} // namespace Velmo::Support
