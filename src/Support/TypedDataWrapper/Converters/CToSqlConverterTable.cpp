#include "Support/TypedDataWrapper/Converters/CToSqlConverterTable.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/Converters/CToSqlConverterCells.h"

#include <array>

namespace Velmo::Support
{
namespace
{
using FamilyCells = std::span<const CToSqlCell> (*)();

constexpr std::array<FamilyCells, 8> FAMILIES = {
    &GetCharacterCToSqlCells,   &GetBitAndBinaryCToSqlCells, &GetNumericCToSqlCells,  &GetIntegerCToSqlCells,
    &GetApproximateCToSqlCells, &GetDateTimeCToSqlCells,     &GetIntervalCToSqlCells, &GetGuidCToSqlCells};
} // namespace

AutoPtr<ICToSqlConverter> CreateCharToCharConverter(SqlCTypeMetadata* in_sourceMetadata,
                                                    SqlTypeMetadata* in_targetMetadata,
                                                    IConversionSettings* in_override)
{
    // The encodings decide, not the cell: narrow text in a wide column's encoding is copied unchanged, wide
    // text in another encoding is transcoded.
    const CToSqlFunctorInputs inputs =
        MakeCToSqlFunctorInputs(in_sourceMetadata, in_targetMetadata, in_override);
    if (inputs.m_sourceEncoding != inputs.m_targetEncoding)
    {
        return AutoPtr<ICToSqlConverter>(
            new KelCToSqlConverter<CToSqlDiffEncodingFunctor>(CToSqlDiffEncodingFunctor::Make(inputs)));
    }
    switch (EncodingInfo::GetNumBytesInCodeUnit(inputs.m_targetEncoding))
    {
    case 1:
        return AutoPtr<ICToSqlConverter>(new KelCToSqlConverter<CToSqlIdentEncodingFunctor<1>>(
            CToSqlIdentEncodingFunctor<1>::Make(inputs)));
    case 2:
        return AutoPtr<ICToSqlConverter>(new KelCToSqlConverter<CToSqlIdentEncodingFunctor<2>>(
            CToSqlIdentEncodingFunctor<2>::Make(inputs)));
    default:
        return AutoPtr<ICToSqlConverter>(new KelCToSqlConverter<CToSqlIdentEncodingFunctor<4>>(
            CToSqlIdentEncodingFunctor<4>::Make(inputs)));
    }
}

void FillCToSqlConverterTable(IConversionSettings*, CToSqlConverterTable& io_table)
{
    for (const FamilyCells family : FAMILIES)
    {
        for (const CToSqlCell& cell : family())
            io_table[GetConverterTableCell(cell.m_source, cell.m_target)] = cell.m_builder;
    }
}
} // namespace Velmo::Support
