#pragma once
// The cells of the column-wise SQL-to-C table as data: one constexpr array of {SQL type, C type, builder} per
// source family, each in its own translation unit. A cell's builder is BuildSqlToCBulkConverter over the
// same functor SqlToCFunctor<S, C> as the single-value cell of the pair, so cells that convert alike share
// one converter class, SqlToCBulkConverter<F, 0>. The column-wise table is the single-value table without
// (CHAR, C LONG), (NUMERIC, C LONG) and (DECIMAL, C LONG).

#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <span>

namespace Velmo::Support
{
struct SqlToCBulkCell
{
    TDWType m_source;
    TDWType m_target;
    SqlToCBulkBuilderFunc m_builder;
};

// What a column-wise builder makes its functor from: the single-value inputs with the owner's conversion
// settings as the override, and for a C WCHAR target of a non-character source the driver manager's
// encoding as it stands now.
SqlToCFunctorInputs MakeSqlToCBulkFunctorInputs(IConversionSettings* in_owner,
                                                SqlTypeMetadata* in_sourceMetadata,
                                                SqlCTypeMetadata* in_targetMetadata);

// The builder of every cell whose functor is F: a metadata or settings query that throws leaves
// out_converter as it was.
template <class F>
AutoPtr<ISqlToCBulkConverter>&
BuildSqlToCBulkConverter(AutoPtr<ISqlToCBulkConverter>& out_converter, IConversionSettings* in_owner,
                         SqlTypeMetadata* in_sourceMetadata, SqlCTypeMetadata* in_targetMetadata)
{
    F functor = F::Make(MakeSqlToCBulkFunctorInputs(in_owner, in_sourceMetadata, in_targetMetadata));
    out_converter.Reset(new SqlToCBulkConverter<F, 0>(std::move(functor)));
    return out_converter;
}

// The builder of the twelve character-to-character cells: an identity copy by code-unit width when the two
// encodings are equal, else a transcoding converter.
AutoPtr<ISqlToCBulkConverter>& CreateCharToCharBulkConverter(AutoPtr<ISqlToCBulkConverter>& out_converter,
                                                             IConversionSettings* in_owner,
                                                             SqlTypeMetadata* in_sourceMetadata,
                                                             SqlCTypeMetadata* in_targetMetadata);

// The column-wise cells from source S to every C type of the list.
template <TDWType S, TDWType... Cs>
constexpr std::array<SqlToCBulkCell, sizeof...(Cs)> BulkCellsFrom(CTypeList<Cs...>)
{
    static_assert((HasSqlToCFunctor<S, Cs> && ...), "a listed cell has no functor");
    return {{SqlToCBulkCell{S, Cs, &BuildSqlToCBulkConverter<SqlToCFunctor<S, Cs>>}...}};
}

template <TDWType S> constexpr std::array<SqlToCBulkCell, 2> CharacterToCharacterBulkCells()
{
    return {{SqlToCBulkCell{S, TDW_C_CHAR, &CreateCharToCharBulkConverter},
             SqlToCBulkCell{S, TDW_C_WCHAR, &CreateCharToCharBulkConverter}}};
}

// The column-wise cells of each source family.
std::span<const SqlToCBulkCell> GetNarrowCharacterSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetWideCharacterSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetBitAndBinarySqlToCBulkCells();
std::span<const SqlToCBulkCell> GetExactNumericSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetSmallIntegerSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetIntegerSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetApproximateSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetDoubleSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetDateTimeSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetSingleFieldIntervalSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetMultiFieldIntervalSqlToCBulkCells();
std::span<const SqlToCBulkCell> GetGuidSqlToCBulkCells();
} // namespace Velmo::Support
