#include "DSI/Client/SqlToCBulkConverterWrapper.h"

#include "DSI/Client/CellOutcome.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Abort.h"

#include <algorithm>

namespace Velmo::DSI
{
using Support::ConversionResult;

namespace
{
// SQL_NULL_DATA in a length cell.
constexpr std::int64_t NULL_DATA = -1;

// A result of a standard state that Check posts as a warning. Numeric overflow, custom states and custom
// checks count as errors here: they are posted at once.
bool IsWarning(const ConversionResult& in_result)
{
    const Support::ConversionState state = in_result.GetConversionState();
    if ((state < Support::CONV_LOGIC_ERROR) || (state > Support::CONV_NULL_IND_PTR_NOT_SUPPLIED) ||
        (Support::CONV_NUMERIC_OUT_OF_RANGE == state))
        return false;
    return !ConversionResult::MapConversionStateToDiagState(state).m_isError;
}

std::int64_t* CellAt(std::int64_t* in_first, std::int64_t in_stride, std::uint32_t in_row)
{
    return reinterpret_cast<std::int64_t*>(reinterpret_cast<char*>(in_first) +
                                           static_cast<std::int64_t>(in_row) * in_stride);
}
} // namespace

void SqlToCBulkConverterWrapper::Listener::PostResult(const ConversionResult& in_result)
{
    // Errors sort ahead of a row's warnings whenever they are posted; warnings of one kind keep the order
    // they were posted in, which only the cursor can make the row path's.
    if (!IsWarning(in_result))
    {
        BulkConversionListener::PostResult(in_result);
        return;
    }
    m_heldWarnings.push_back({*GetCurrentRow(), in_result.Clone()});
    RecordWarningRow();
}

void SqlToCBulkConverterWrapper::Listener::HoldWarning(std::uint32_t in_row,
                                                       Support::AutoPtr<ConversionResult> in_result)
{
    // After every warning held for the row, so that the warnings keep the order of their rows.
    auto position = std::upper_bound(m_heldWarnings.begin(), m_heldWarnings.end(), in_row,
                                     [](std::uint32_t in_value, const HeldWarning& in_warning)
                                     { return in_value < in_warning.m_row; });
    m_heldWarnings.insert(position, HeldWarning{in_row, std::move(in_result)});
    m_warningRows.insert(in_row);
}

void SqlToCBulkConverterWrapper::Listener::Reset()
{
    BulkConversionListener::Reset();
    m_heldWarnings.clear();
}

SqlToCBulkConverterWrapper::SqlToCBulkConverterWrapper(
    std::uint16_t in_columnIndex, Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target,
    void* in_data, std::int64_t in_targetLength, std::int64_t in_dataStride, std::int64_t* in_lengths,
    std::int64_t* in_indicators, std::int64_t in_lengthStride, Support::IWarningListener* in_warningListener,
    Support::TypeConversionInfo* in_typeConversionInfo, DSISqlToCBulkConverterFactory* in_factory)
    : m_columnIndex(in_columnIndex), m_data(static_cast<char*>(in_data)), m_targetLength(in_targetLength),
      m_dataStride(in_dataStride), m_lengths(in_lengths), m_indicators(in_indicators),
      m_lengthStride(in_lengthStride), m_listener(in_columnIndex, &m_rowNumber, in_warningListener)
{
    VELMO_ASSERT(in_factory && in_typeConversionInfo);
    in_factory->Create(m_converter, in_source, in_target, in_warningListener);
    if (m_converter.IsNull())
        in_typeConversionInfo->GetSqlConverterFactory()->ThrowUnsupportedConversionException(*in_source,
                                                                                             *in_target);
    m_isTextTaken = m_converter->TakesText();
}

bool SqlToCBulkConverterWrapper::ConvertText(std::string_view in_text)
{
    char* const data = m_data + static_cast<std::int64_t>(m_rowsConverted) * m_dataStride;
    const std::int32_t length = m_converter->ConvertText(in_text, data, m_targetLength);
    if (length < 0)
        return false;
    if (nullptr != m_indicators)
        Support::StoreValue<std::int64_t>(CellAt(m_indicators, m_lengthStride, m_rowsConverted), 0);
    if (nullptr != m_lengths)
        Support::StoreValue<std::int64_t>(CellAt(m_lengths, m_lengthStride, m_rowsConverted), length);
    ++m_rowNumber;
    ++m_rowsConverted;
    return true;
}

SqlToCBulkConverterWrapper::~SqlToCBulkConverterWrapper() = default;

std::uint16_t SqlToCBulkConverterWrapper::GetColumnIndex() const
{
    return m_columnIndex;
}

void SqlToCBulkConverterWrapper::PostHeldWarning(const HeldWarning& in_warning) const
{
    in_warning.m_result->Check(m_listener.GetDiagManager(), m_listener.GetColumnNumber(),
                               static_cast<Support::velmo_row_t>(in_warning.m_row), false);
}

void SqlToCBulkConverterWrapper::PostSourceError(std::uint32_t in_segmentRow,
                                                 const Support::ErrorException& in_error)
{
    const std::uint32_t row = m_rowNumber + in_segmentRow;
    Support::ErrorException error(in_error);
    error.SetColumnNumber(m_listener.GetColumnNumber());
    error.SetRowNumber(static_cast<Support::velmo_row_t>(row));
    m_listener.GetDiagManager()->PostError(error);
    m_listener.RecordErrorRow(row);
}

void SqlToCBulkConverterWrapper::HoldSourceWarning(std::uint32_t in_row,
                                                   Support::AutoPtr<ConversionResult> in_result)
{
    m_listener.HoldWarning(in_row, std::move(in_result));
}

void SqlToCBulkConverterWrapper::Rebind(void* in_data, std::int64_t in_targetLength,
                                        std::int64_t in_dataStride, std::int64_t* in_lengths,
                                        std::int64_t* in_indicators, std::int64_t in_lengthStride)
{
    m_data = static_cast<char*>(in_data);
    m_targetLength = in_targetLength;
    m_dataStride = in_dataStride;
    m_lengths = in_lengths;
    m_indicators = in_indicators;
    m_lengthStride = in_lengthStride;
    m_rowNumber = 1;
    m_rowsConverted = 0;
    m_listener.Reset();
}

std::uint32_t SqlToCBulkConverterWrapper::ConvertSegment(const Support::BulkSourceSegment& in_segment)
{
    if (0 == in_segment.m_rowCount)
        return 0;
    const std::uint32_t firstRow = m_rowNumber;

    // The converter writes the rows' lengths into scratch cells; they reach the application's cells below,
    // by the rules of the row path, so that a row set reads the same whichever path fetched it.
    if (m_scratchLengths.size() < in_segment.m_rowCount)
        m_scratchLengths.resize(in_segment.m_rowCount, 0);
    char* data =
        (nullptr == m_data) ? nullptr : m_data + static_cast<std::int64_t>(m_rowsConverted) * m_dataStride;
    const std::uint32_t converted =
        m_converter->Convert(in_segment, data, m_targetLength, m_dataStride, m_scratchLengths.data(),
                             static_cast<std::int64_t>(sizeof(std::int64_t)), m_listener);
    VELMO_ASSERT(m_converter->WritesODBCIndicators());
    VELMO_ASSERT(converted <= in_segment.m_rowCount);

    const std::uint32_t endRow = m_rowNumber;
    const std::set<std::uint32_t>& errorRows = m_listener.GetErrorRows();
    for (std::uint32_t row = 0; row < converted; ++row)
    {
        // A row whose value failed keeps its cells as they were.
        if (!errorRows.empty() && (errorRows.count(firstRow + row) > 0))
            continue;
        // Application cells may sit at any byte offset of a row: copied, never dereferenced.
        std::int64_t* length =
            (nullptr == m_lengths) ? nullptr : CellAt(m_lengths, m_lengthStride, m_rowsConverted + row);
        std::int64_t* indicator =
            (nullptr == m_indicators) ? nullptr : CellAt(m_indicators, m_lengthStride, m_rowsConverted + row);
        const std::int64_t value = m_scratchLengths[row];
        if (NULL_DATA == value)
        {
            // The indicator says NULL and a separate length cell keeps what it held; without an indicator
            // the NULL value is an error of its row.
            if (nullptr != indicator)
                Support::StoreValue<std::int64_t>(indicator, NULL_DATA);
            else
            {
                // The record and the row's error as the row path gives them.
                PostNullWithoutIndicator(*m_listener.GetDiagManager(), firstRow + row,
                                         m_listener.GetColumnNumber());
                m_listener.RecordErrorRow(firstRow + row);
            }
            continue;
        }
        if (nullptr != indicator)
            Support::StoreValue<std::int64_t>(indicator, 0);
        if (nullptr != length)
            Support::StoreValue<std::int64_t>(length, value);
    }
    m_rowNumber = endRow;
    m_rowsConverted += converted;
    return converted;
}
} // namespace Velmo::DSI
