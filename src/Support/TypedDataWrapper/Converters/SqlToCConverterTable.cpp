#include "Support/TypedDataWrapper/Converters/SqlToCConverterTable.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/Converters/SqlToCConverterCells.h"

#include <array>

namespace Velmo::Support
{
namespace
{
using FamilyCells = std::span<const SqlToCCell> (*)();

constexpr std::array<FamilyCells, 11> FAMILIES = {
    &GetNarrowCharacterSqlToCCells,    &GetWideCharacterSqlToCCells, &GetBitAndBinarySqlToCCells,
    &GetExactNumericSqlToCCells,       &GetSmallIntegerSqlToCCells,  &GetIntegerSqlToCCells,
    &GetApproximateSqlToCCells,        &GetDateTimeSqlToCCells,      &GetSingleFieldIntervalSqlToCCells,
    &GetMultiFieldIntervalSqlToCCells, &GetGuidSqlToCCells};
} // namespace

AutoPtr<ISqlToCConverter> CreateCharToCharConverter(SqlTypeMetadata* in_sourceMetadata,
                                                    SqlCTypeMetadata* in_targetMetadata,
                                                    IConversionSettings* in_override)
{
    // The encodings decide, not the cell: CHAR text in the target's encoding is copied into a C WCHAR buffer
    // unchanged, and WCHAR text in another encoding is transcoded into a C WCHAR buffer.
    const SqlToCFunctorInputs inputs =
        MakeSqlToCFunctorInputs(in_sourceMetadata, in_targetMetadata, in_override);
    if (inputs.m_sourceEncoding != inputs.m_targetEncoding)
    {
        return AutoPtr<ISqlToCConverter>(
            new KelSqlToCConverter<CharToFromWCharCvtFunctor>(CharToFromWCharCvtFunctor::Make(inputs)));
    }
    switch (EncodingInfo::GetNumBytesInCodeUnit(inputs.m_targetEncoding))
    {
    case 1:
        return AutoPtr<ISqlToCConverter>(new KelSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>(
            CharToCharIdentEncCvtFunctor<1>::Make(inputs)));
    case 2:
        return AutoPtr<ISqlToCConverter>(new KelSqlToCConverter<CharToCharIdentEncCvtFunctor<2>>(
            CharToCharIdentEncCvtFunctor<2>::Make(inputs)));
    default:
        return AutoPtr<ISqlToCConverter>(new KelSqlToCConverter<CharToCharIdentEncCvtFunctor<4>>(
            CharToCharIdentEncCvtFunctor<4>::Make(inputs)));
    }
}

void InitializeSqlToCConverterTable(IConversionSettings*, SqlToCConverterTable& io_table)
{
    for (const FamilyCells family : FAMILIES)
    {
        for (const SqlToCCell& cell : family())
            io_table[GetConverterTableCell(cell.m_source, cell.m_target)] = cell.m_builder;
    }
}
} // namespace Velmo::Support
