#include "Support/TypedDataWrapper/Conversions/BulkConversionListener.h"

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
BulkConversionListener::BulkConversionListener(std::uint16_t in_columnIndex, std::uint32_t* in_currentRow,
                                               IWarningListener* in_diagManager)
    : m_columnNumber(static_cast<std::uint16_t>(in_columnIndex + 1)), m_currentRow(in_currentRow),
      m_diagManager(in_diagManager)
{
}

BulkConversionListener::~BulkConversionListener() = default;

void BulkConversionListener::PostResult(const ConversionResult& in_result)
{
    VELMO_ASSERT(m_currentRow);
    const std::uint32_t row = *m_currentRow;
    // Never throws for the result itself; an exception from posting passes on and the row stays unrecorded.
    const bool isError = in_result.Check(m_diagManager, m_columnNumber, static_cast<velmo_row_t>(row), false);
    if (isError)
        m_errorRows.insert(row);
    else
        m_warningRows.insert(row);
}

std::uint32_t* BulkConversionListener::GetCurrentRow()
{
    return m_currentRow;
}

void BulkConversionListener::SetCurrentRow(const std::uint32_t* in_row)
{
    VELMO_ASSERT(m_currentRow);
    VELMO_ASSERT(in_row);
    *m_currentRow = *in_row;
}

void BulkConversionListener::Reset()
{
    m_warningRows.clear();
    m_errorRows.clear();
}

void BulkConversionListener::RecordWarningRow()
{
    VELMO_ASSERT(m_currentRow);
    m_warningRows.insert(*m_currentRow);
}
} // namespace Velmo::Support
