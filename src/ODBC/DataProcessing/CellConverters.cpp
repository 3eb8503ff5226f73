#include "ODBC/DataProcessing/CellConverters.h"

#include "DSI/Client/IColumn.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/DataProcessing/OutputDataAdaptors.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/Converters/KelSqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"

#include <cstddef>
#include <cstring>

namespace Velmo::ODBC
{
using Support::AutoPtr;
using Support::EncodingType;
using Support::SqlTypeMetadata;

namespace
{
EncodingType GetEncodingProperty(DSI::IConnection* in_connection, std::int32_t in_key)
{
    return static_cast<EncodingType>(in_connection->GetProperty(in_key)->GetInt32Value());
}

DSI::ODBCSemantics* GetSemantics()
{
    Driver* driver = Driver::GetDriverUnlocked();
    VELMO_ASSERT(driver);
    return driver->GetSemantics();
}

// Copies N bytes when the size is N: a copy of a size known here, without a call.
template <std::size_t N> bool CopyOfSize(void* out_target, const void* in_source, std::int32_t in_size)
{
    if (static_cast<std::int32_t>(N) != in_size)
        return false;
    std::memcpy(out_target, in_source, N);
    return true;
}

// A value's bytes into an application buffer (any alignment); the usual sizes without a call.
void CopyValueBytes(void* out_target, const void* in_source, std::int32_t in_size)
{
    if (!CopyOfSize<1>(out_target, in_source, in_size) && !CopyOfSize<2>(out_target, in_source, in_size) &&
        !CopyOfSize<4>(out_target, in_source, in_size) && !CopyOfSize<6>(out_target, in_source, in_size) &&
        !CopyOfSize<8>(out_target, in_source, in_size))
        std::memcpy(out_target, in_source, static_cast<std::size_t>(in_size));
}

// The encoding of a C type's data: the application's for SQL_C_CHAR, the driver manager's for SQL_C_WCHAR.
// Other C types have none.
bool GetCTypeEncoding(DSI::IConnection* in_connection, std::int16_t in_cType, EncodingType& out_encoding)
{
    if (SQL_C_CHAR == in_cType)
        out_encoding = GetEncodingProperty(in_connection, DSI::DSI_CONN_APP_CHAR_ENCODING);
    else if (SQL_C_WCHAR == in_cType)
        out_encoding = Support::velmo_wstring::GetDriverManagerEncoding();
    else
        return false;
    return true;
}
} // namespace

SqlTypeMetadata* GetResultColumnMetadata(DSI::IResult* in_result, std::uint16_t in_column)
{
    VELMO_ASSERT(in_result);
    DSI::IColumns* columns = in_result->GetSelectColumns();
    VELMO_ASSERT(columns && (in_column >= 1) && (in_column <= columns->GetColumnCount()));
    return columns->GetColumn(static_cast<std::uint16_t>(in_column - 1))->GetTypeMetadata();
}

// ---- FixedWidthCellConverter

FixedWidthCellConverter::FixedWidthCellConverter(DSI::IConnection* in_connection, DSI::IResult* in_result,
                                                 DiagManager* in_diagManager, std::uint16_t in_column)
    : m_connection(in_connection), m_result(in_result), m_diagManager(in_diagManager),
      m_columnIndex(static_cast<std::uint16_t>(in_column - 1))
{
    VELMO_ASSERT(m_connection);
    VELMO_ASSERT(m_diagManager);
    m_source =
        m_connection->GetDataFactory()->CreateNewSqlData(GetResultColumnMetadata(in_result, in_column));
}

FixedWidthCellConverter::~FixedWidthCellConverter() = default;

void FixedWidthCellConverter::SetTarget(Support::SqlCData* in_target)
{
    if (nullptr == in_target)
        return;
    m_target = in_target;
    m_converter.Reset();
    m_converter =
        m_connection->GetConverterFactory()->CreateNewSqlToCConverter(*m_source, *m_target, m_diagManager);
    m_cType = m_target->GetMetadata()->GetCType();
    m_isTextTaken = m_converter->TakesText();
    // A converter that copies a value as it stands takes no text (ConvertThroughHolder tries text first).
    m_plainCopySize = m_isTextTaken ? 0 : m_converter->GetPlainCopySize();
}

CellConversionResult FixedWidthCellConverter::ConvertFixedWidthType(SQLLEN* io_length, SQLLEN* io_indicator,
                                                                    Support::velmo_row_t in_row)
{
    VELMO_ASSERT(m_target && !m_converter.IsNull());
    if (0 != m_plainCopySize)
    {
        // A value the result reads straight into the bytes a holder would keep, which the converter copies as
        // they stand: copied from there, as SqlToCConversionFrame::CopyPlain copies them from a holder.
        alignas(std::max_align_t) unsigned char bytes[MAX_PLAIN_COPY_SIZE];
        bool isNull = false;
        if ((m_plainCopySize <= MAX_PLAIN_COPY_SIZE) &&
            m_result->RetrieveFixedValue(m_columnIndex, *m_source->GetMetadata(), bytes,
                                         static_cast<std::uint32_t>(m_plainCopySize), isNull))
        {
            VELMO_ASSERT(!m_target->IsBufferValid() || m_target->GetBufferAtOffset());
            m_target->SetNull(isNull);
            if (!isNull)
            {
                if (m_target->IsBufferValid())
                    CopyValueBytes(m_target->GetBufferAtOffset(), bytes, m_plainCopySize);
                m_target->SetOutputLength(m_plainCopySize);
            }
            return StoreCells(io_length, io_indicator, static_cast<SQLLEN>(m_plainCopySize), false);
        }
    }
    return ConvertThroughHolder(io_length, io_indicator, in_row);
}

CellConversionResult FixedWidthCellConverter::ConvertThroughHolder(SQLLEN* io_length, SQLLEN* io_indicator,
                                                                   Support::velmo_row_t in_row)
{
    // A value whose text from the data source is already its converted form is copied as it stands.
    std::string_view text;
    if (m_isTextTaken && m_result->GetCellText(m_columnIndex, text) &&
        m_converter->ConvertText(text, *m_target))
    {
        StoreCell(io_indicator, 0);
        StoreCell(io_length, static_cast<SQLLEN>(m_target->GetOutputLength()));
        return CELL_CONVERTED;
    }
    m_source->SetNull(false);
    m_source->SetFractionCut(false);
    const std::int64_t total =
        m_result->RetrieveData(m_columnIndex, m_source.Get(), std::int64_t{0}, DSI::RETRIEVE_ALL_DATA);
    const bool isLengthUnknown =
        (SQL_NO_TOTAL == total) || (total > static_cast<std::int64_t>(m_source->GetLength()));
    VELMO_ASSERT(isLengthUnknown || (total >= 0));
    if ((0 != m_plainCopySize) && !m_source->IsFractionCut())
    {
        // What the converter's Convert does, without its call; nothing to report.
        Support::SqlToCConversionFrame::CopyPlain(*m_source, *m_target, m_plainCopySize);
        return StoreCells(io_length, io_indicator,
                          isLengthUnknown ? SQL_NO_TOTAL : static_cast<SQLLEN>(m_target->GetOutputLength()),
                          false);
    }

    AutoPtr<Support::ConversionResult> result = m_converter->Convert(*m_source, *m_target);
    // An error throws here; a warning is posted and makes the row one with info.
    bool hasWarning = !result.IsNull();
    if (hasWarning)
        result->Check(m_diagManager, static_cast<std::int32_t>(m_columnIndex + 1), in_row, true);
    // Fraction digits the source dropped are lost whatever the target: 01S07, unless the conversion lost
    // fraction digits itself and said so.
    if (m_source->IsFractionCut() && !m_source->IsNull() &&
        (result.IsNull() || (Support::CONV_FRACTIONAL_TRUNC != result->GetConversionState())))
    {
        Support::ConversionResult::MAKE_FRACTIONAL_TRUNCATION(Support::FRAC_TRUNC_ROUNDED_DOWN)
            ->Check(m_diagManager, static_cast<std::int32_t>(m_columnIndex + 1), in_row, true);
        hasWarning = true;
    }

    return StoreCells(io_length, io_indicator,
                      isLengthUnknown ? SQL_NO_TOTAL : static_cast<SQLLEN>(m_target->GetOutputLength()),
                      hasWarning);
}

CellConversionResult FixedWidthCellConverter::StoreCells(SQLLEN* io_length, SQLLEN* io_indicator,
                                                         SQLLEN in_length, bool in_hasWarning)
{
    // A NULL value sets the indicator only: the target has no length of its own then, and a separate length
    // cell keeps what it held (as the variable-width columns do). A value clears a separate indicator.
    if (m_target->IsNull())
    {
        if (nullptr == io_indicator)
            return CELL_NULL_WITHOUT_INDICATOR;
        StoreCell(io_indicator, SQL_NULL_DATA);
        return CELL_CONVERTED;
    }
    StoreCell(io_indicator, 0);
    StoreCell(io_length, in_length);
    return in_hasWarning ? CELL_CONVERTED_WITH_INFO : CELL_CONVERTED;
}

// ---- VariableWidthCellConverter

VariableWidthCellConverter::VariableWidthCellConverter(DSI::IConnection* in_connection,
                                                       AutoPtr<OutputDataAdaptor> in_adaptor,
                                                       DiagManager* in_diagManager, std::uint16_t in_number,
                                                       bool in_isFullLength)
    : m_connection(in_connection), m_adaptor(std::move(in_adaptor)), m_diagManager(in_diagManager),
      m_number(in_number), m_isFullLength(in_isFullLength)
{
    VELMO_ASSERT(m_connection);
    VELMO_ASSERT(m_diagManager);
}

VariableWidthCellConverter::~VariableWidthCellConverter() = default;

AutoPtr<VariableWidthCellConverter>
VariableWidthCellConverter::ForResultColumn(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                            std::uint16_t in_column, DSI::IResult* in_result,
                                            bool in_isFullLengthRequested)
{
    VELMO_ASSERT(in_connection);
    SqlTypeMetadata* metadata = GetResultColumnMetadata(in_result, in_column);
    AutoPtr<OutputDataAdaptor> adaptor(
        new ResultSetAdaptor(in_result, static_cast<std::uint16_t>(in_column - 1),
                             in_connection->GetDataFactory()->CreateNewSqlData(metadata)));
    const bool isFullLength =
        in_isFullLengthRequested &&
        GetSemantics()->IsFullLengthOfTruncatedValueReported(DSI::DSI_VALUE_RESULT_COLUMN, metadata);
    return AutoPtr<VariableWidthCellConverter>(new VariableWidthCellConverter(
        in_connection, std::move(adaptor), in_diagManager, in_column, isFullLength));
}

AutoPtr<VariableWidthCellConverter>
VariableWidthCellConverter::ForOutputParameter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                               std::uint16_t in_parameterNumber, Support::SqlData* in_data)
{
    AutoPtr<OutputDataAdaptor> adaptor(new OutputParamAdaptor(in_data, in_parameterNumber));
    const bool isFullLength = GetSemantics()->IsFullLengthOfTruncatedValueReported(
        DSI::DSI_VALUE_OUTPUT_PARAMETER, in_data->GetMetadata());
    return AutoPtr<VariableWidthCellConverter>(new VariableWidthCellConverter(
        in_connection, std::move(adaptor), in_diagManager, in_parameterNumber, isFullLength));
}

void VariableWidthCellConverter::SetTarget(Support::SqlCData* in_target)
{
    if (nullptr == in_target)
        return;
    std::int16_t cType = in_target->GetMetadata()->GetCType();
    if (SQL_C_DEFAULT == cType)
        cType = GetDefaultCType(*m_adaptor->GetSourceMetadata());
    if (m_strategy.IsNull() || (m_strategy->GetCType() != cType))
        CreateStrategy(cType);
    m_strategy->SetTarget(in_target);
}

void VariableWidthCellConverter::CreateStrategy(std::int16_t in_cType)
{
    const SqlTypeMetadata* source = m_adaptor->GetSourceMetadata();
    const EncodingType sourceEncoding = source->GetEncoding();
    AutoPtr<OutputDataStrategy> strategy;
    if (SQL_C_BINARY == in_cType)
    {
        if (source->IsAnyCharacterType() &&
            (1 == m_connection->GetProperty(DSI::DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION)
                      ->GetUInt32Value()))
        {
            const EncodingType dataEncoding = GetEncodingProperty(
                m_connection, source->IsWideCharacterType() ? DSI::DSI_CONN_WIDE_STRING_DATA_ENCODING
                                                            : DSI::DSI_CONN_STRING_DATA_ENCODING);
            if (dataEncoding != sourceEncoding)
            {
                strategy.Reset(new OutputDataWStreamStrategy(this, m_adaptor.Get(), in_cType, m_isFullLength,
                                                             sourceEncoding, dataEncoding));
            }
        }
    }
    else if (!source->IsBinaryType())
    {
        EncodingType targetEncoding = Support::ENC_INVALID;
        const bool hasEncoding = GetCTypeEncoding(m_connection, in_cType, targetEncoding);
        const bool isCopied =
            source->IsAnyCharacterType() && hasEncoding &&
            ((sourceEncoding == targetEncoding) || ((Support::ENC_US_ASCII == sourceEncoding) &&
                                                    Support::EncodingInfo::IsASCIISuperset(targetEncoding)));
        if (isCopied)
            strategy = CreateNewOutputDataCopyStrategy(this, m_adaptor.Get(), in_cType, m_isFullLength);
        else
        {
            if (!hasEncoding)
                targetEncoding = Support::velmo_wstring::GetDriverManagerEncoding();
            strategy.Reset(new OutputDataWStreamStrategy(this, m_adaptor.Get(), in_cType, m_isFullLength,
                                                         sourceEncoding, targetEncoding));
        }
    }
    if (strategy.IsNull())
    {
        strategy.Reset(new OutputDataAnsiBinaryStrategy(
            this, m_adaptor.Get(), in_cType, m_isFullLength, m_connection->GetConverterFactory(),
            m_connection->GetCTypeMetadataFactory(), m_diagManager));
    }
    m_strategy = std::move(strategy);
}

void VariableWidthCellConverter::ResetForNewValue()
{
    m_adaptor->ResetForNewValue();
    if (!m_strategy.IsNull())
        m_strategy->ResetForNewValue();
}

std::int16_t GetDefaultCType(const SqlTypeMetadata& in_metadata)
{
    return Support::TypeConversionInfo::GetODBCTypeForTDWType(
        Support::TypeConversionInfo::GetCDefaultType(in_metadata.GetTDWType()));
}
} // namespace Velmo::ODBC
