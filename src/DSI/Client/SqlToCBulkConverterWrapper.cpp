#include "DSI/Client/SqlToCBulkConverterWrapper.h"

#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::ConversionResult;

namespace
{
// SQL_NULL_DATA in a length cell.
constexpr std::int64_t NULL_DATA = -1;

std::int64_t* CellAt(std::int64_t* in_first, std::int64_t in_stride, std::uint32_t in_row)
{
    return reinterpret_cast<std::int64_t*>(reinterpret_cast<char*>(in_first) +
                                           static_cast<std::int64_t>(in_row) * in_stride);
}
} // namespace

void SqlToCBulkConverterWrapper::Listener::PostResult(const ConversionResult& in_result)
{
    if (Support::CONV_STR_RIGHT_TRUNC != in_result.GetConversionState())
    {
        BulkConversionListener::PostResult(in_result);
        return;
    }
    m_truncatedRows.push_back(*GetCurrentRow());
    RecordWarningRow();
}

void SqlToCBulkConverterWrapper::Listener::Reset()
{
    BulkConversionListener::Reset();
    m_truncatedRows.clear();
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
}

SqlToCBulkConverterWrapper::~SqlToCBulkConverterWrapper() = default;

std::uint16_t SqlToCBulkConverterWrapper::GetColumnIndex() const
{
    return m_columnIndex;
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

    // The converter writes lengths into the length cells, else the indicator cells, else scratch cells.
    std::int64_t* cells = nullptr;
    std::int64_t stride = m_lengthStride;
    if (nullptr != m_lengths)
        cells = CellAt(m_lengths, m_lengthStride, m_rowsConverted);
    else if (nullptr != m_indicators)
        cells = CellAt(m_indicators, m_lengthStride, m_rowsConverted);
    else
    {
        if (m_scratchLengths.size() < in_segment.m_rowCount)
            m_scratchLengths.resize(in_segment.m_rowCount, 0);
        cells = m_scratchLengths.data();
        stride = sizeof(std::int64_t);
    }
    char* data =
        (nullptr == m_data) ? nullptr : m_data + static_cast<std::int64_t>(m_rowsConverted) * m_dataStride;
    const std::uint32_t converted =
        m_converter->Convert(in_segment, data, m_targetLength, m_dataStride, cells, stride, m_listener);
    VELMO_ASSERT(m_converter->WritesODBCIndicators());

    if ((nullptr != m_lengths) && (nullptr != m_indicators) && (m_lengths != m_indicators))
    {
        // Separate arrays: the indicator says NULL, the length of a NULL value is 0.
        for (std::uint32_t row = 0; row < converted; ++row)
        {
            // Application cells may sit at any byte offset of a row: copied, never dereferenced.
            std::int64_t* length = CellAt(cells, stride, row);
            const bool isNull = NULL_DATA == Support::LoadValue<std::int64_t>(length);
            Support::StoreValue<std::int64_t>(CellAt(m_indicators, m_lengthStride, m_rowsConverted + row),
                                              isNull ? NULL_DATA : 0);
            if (isNull)
                Support::StoreValue<std::int64_t>(length, 0);
        }
    }
    else if (nullptr == m_indicators)
    {
        // No indicator to receive SQL_NULL_DATA: each NULL value is an error of its row.
        const std::uint32_t endRow = m_rowNumber;
        for (std::uint32_t row = 0; row < converted; ++row)
        {
            if (NULL_DATA != Support::LoadValue<std::int64_t>(CellAt(cells, stride, row)))
                continue;
            m_rowNumber = firstRow + row;
            m_listener.PostResult(*ConversionResult::MAKE_NULL_IND_PTR_NOT_SUPPLIED());
        }
        m_rowNumber = endRow;
    }
    m_rowsConverted += converted;
    return converted;
}
} // namespace Velmo::DSI
