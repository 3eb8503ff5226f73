#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterTable.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterCells.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <array>

namespace Velmo::Support
{
namespace
{
using FamilyCells = std::span<const SqlToCBulkCell> (*)();

// One family per line, so that families are added without touching their neighbours.
constexpr std::array<FamilyCells, 12> FAMILIES = {
    &GetNarrowCharacterSqlToCBulkCells,     //
    &GetWideCharacterSqlToCBulkCells,       //
    &GetBitAndBinarySqlToCBulkCells,        //
    &GetExactNumericSqlToCBulkCells,        //
    &GetSmallIntegerSqlToCBulkCells,        //
    &GetIntegerSqlToCBulkCells,             //
    &GetApproximateSqlToCBulkCells,         //
    &GetDoubleSqlToCBulkCells,              //
    &GetDateTimeSqlToCBulkCells,            //
    &GetSingleFieldIntervalSqlToCBulkCells, //
    &GetMultiFieldIntervalSqlToCBulkCells,  //
    &GetGuidSqlToCBulkCells,                //
};

template <class F>
AutoPtr<ISqlToCBulkConverter>& Build(AutoPtr<ISqlToCBulkConverter>& out_converter,
                                     const SqlToCFunctorInputs& in_inputs)
{
    out_converter.Reset(new SqlToCBulkConverter<F, 0>(F::Make(in_inputs)));
    return out_converter;
}
} // namespace

SqlToCFunctorInputs MakeSqlToCBulkFunctorInputs(IConversionSettings* in_owner,
                                                SqlTypeMetadata* in_sourceMetadata,
                                                SqlCTypeMetadata* in_targetMetadata)
{
    SqlToCFunctorInputs inputs = MakeSqlToCFunctorInputs(in_sourceMetadata, in_targetMetadata, in_owner);
    if ((TDW_C_WCHAR == in_targetMetadata->GetTDWType()) && !in_sourceMetadata->IsAnyCharacterType())
        inputs.m_targetEncoding = velmo_wstring::GetDriverManagerEncoding();
    return inputs;
}

AutoPtr<ISqlToCBulkConverter>& CreateCharToCharBulkConverter(AutoPtr<ISqlToCBulkConverter>& out_converter,
                                                             IConversionSettings* in_owner,
                                                             SqlTypeMetadata* in_sourceMetadata,
                                                             SqlCTypeMetadata* in_targetMetadata)
{
    // The encodings decide, not the cell: text already in the target's encoding is copied, other text is
    // transcoded (UTF-16LE against UTF-16BE too).
    const SqlToCFunctorInputs inputs =
        MakeSqlToCBulkFunctorInputs(in_owner, in_sourceMetadata, in_targetMetadata);
    if (inputs.m_sourceEncoding != inputs.m_targetEncoding)
        return Build<CharToFromWCharCvtFunctor>(out_converter, inputs);
    switch (EncodingInfo::GetNumBytesInCodeUnit(inputs.m_targetEncoding))
    {
    case 1:
        return Build<CharToCharIdentEncCvtFunctor<1>>(out_converter, inputs);
    case 2:
        return Build<CharToCharIdentEncCvtFunctor<2>>(out_converter, inputs);
    default:
        return Build<CharToCharIdentEncCvtFunctor<4>>(out_converter, inputs);
    }
}

void FillSqlToCBulkConverterTable(TDWType in_first, TDWType in_last, SqlToCBulkBuilderFunc* io_rows)
{
    for (const FamilyCells family : FAMILIES)
    {
        for (const SqlToCBulkCell& cell : family())
        {
            if ((cell.m_source < in_first) || (cell.m_source > in_last))
                continue;
            io_rows[static_cast<std::size_t>(cell.m_source - in_first) *
                        static_cast<std::size_t>(TDW_TYPE_COUNT) +
                    static_cast<std::size_t>(cell.m_target)] = cell.m_builder;
        }
    }
}
} // namespace Velmo::Support
