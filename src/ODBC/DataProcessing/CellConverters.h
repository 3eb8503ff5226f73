#pragma once
// The per-cell converters of the output path, which write one value of a result column or of an output
// parameter into an application buffer:
// - FixedWidthCellConverter: the value is retrieved whole and converted by the connection's single-value
//   SQL-to-C converter (numbers, dates, intervals, GUIDs, and character or binary columns asked for as such
//   types);
// - VariableWidthCellConverter: character, wide-character and binary values asked for as character,
//   wide-character or binary C types, pulled from their source piece by piece through an adaptor and written
//   through an output data strategy, over several calls when the buffer is too small (SQLGetData).
// Both take the target's octet length at every conversion, so one converter serves buffers of any size.

#include "ODBC/DataProcessing/OutputDataStrategies.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdint>

namespace Velmo::Support
{
class ISqlToCConverter;
class SqlCData;
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class IConnection;
class IResult;
} // namespace Velmo::DSI

namespace Velmo::ODBC
{
class DiagManager;
class OutputDataAdaptor;

// The metadata of a result column (number from 1).
Support::SqlTypeMetadata* GetResultColumnMetadata(DSI::IResult* in_result, std::uint16_t in_column);

// The C type SQL_C_DEFAULT stands for with a value of this SQL type.
std::int16_t GetDefaultCType(const Support::SqlTypeMetadata& in_metadata);

class FixedWidthCellConverter
{
  public:
    // The column counts from 1. The source holder comes from the connection's data factory.
    FixedWidthCellConverter(DSI::IConnection* in_connection, DSI::IResult* in_result,
                            DiagManager* in_diagManager, std::uint16_t in_column);
    ~FixedWidthCellConverter();

    FixedWidthCellConverter(const FixedWidthCellConverter&) = delete;
    FixedWidthCellConverter& operator=(const FixedWidthCellConverter&) = delete;

    // A new single-value converter for the target (not owned); null does nothing.
    void SetTarget(Support::SqlCData* in_target);

    // Retrieves the current row's value and converts it; conversion warnings are posted for the row and
    // column, conversion errors thrown. A value gives the indicator 0 and the length cell the converted
    // length (SQL_NO_TOTAL when the source's length is unknown); a NULL value gives the indicator
    // SQL_NULL_DATA and leaves a separate length cell alone.
    CellConversionResult ConvertFixedWidthType(SQLLEN* io_length, SQLLEN* io_indicator,
                                               Support::velmo_row_t in_row);

    std::int16_t GetCType() const noexcept { return m_cType; }

  private:
    // ConvertFixedWidthType for a value not read straight into its bytes: as text, or through the holder and
    // the converter.
    [[gnu::noinline]] CellConversionResult ConvertThroughHolder(SQLLEN* io_length, SQLLEN* io_indicator,
                                                                Support::velmo_row_t in_row);
    // The cells of a converted value (the target's NULL or in_length) and the cell's outcome.
    CellConversionResult StoreCells(SQLLEN* io_length, SQLLEN* io_indicator, SQLLEN in_length,
                                    bool in_hasWarning);

    // The most bytes of a plain copy read straight from the result (IResult::RetrieveFixedValue).
    static constexpr std::int32_t MAX_PLAIN_COPY_SIZE = 16;

    DSI::IConnection* m_connection;
    DSI::IResult* m_result;
    Support::AutoPtr<Support::SqlData> m_source;
    Support::SqlCData* m_target = nullptr;
    DiagManager* m_diagManager;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    std::uint16_t m_columnIndex;
    std::int16_t m_cType = 0;
    // Whether the converter can take a value's text from the data source as it stands.
    bool m_isTextTaken = false;
    // The converter's plain copy size (ISqlToCConverter::GetPlainCopySize): such a value is copied here.
    std::int32_t m_plainCopySize = 0;
};

class VariableWidthCellConverter
{
  public:
    // For a result column (from 1). With in_isFullLengthRequested the driver's semantics decide whether the
    // whole length of a cut value is counted; otherwise it is not.
    static Support::AutoPtr<VariableWidthCellConverter>
    ForResultColumn(DSI::IConnection* in_connection, DiagManager* in_diagManager, std::uint16_t in_column,
                    DSI::IResult* in_result, bool in_isFullLengthRequested);

    // For an output parameter's value (not owned); the driver's semantics decide about the whole length.
    static Support::AutoPtr<VariableWidthCellConverter> ForOutputParameter(DSI::IConnection* in_connection,
                                                                           DiagManager* in_diagManager,
                                                                           std::uint16_t in_parameterNumber,
                                                                           Support::SqlData* in_data);

    virtual ~VariableWidthCellConverter();

    VariableWidthCellConverter(const VariableWidthCellConverter&) = delete;
    VariableWidthCellConverter& operator=(const VariableWidthCellConverter&) = delete;

    // Targets the C data (not owned): SQL_C_DEFAULT stands for the source's default C type; a new strategy
    // when there is none or its C type differs. Null does nothing.
    void SetTarget(Support::SqlCData* in_target);

    // The strategy for the C type (which replaces the current one):
    // - SQL_C_BINARY: transcoding of character data into the data encodings of the connection's properties
    //   (DSI_CONN_STRING_DATA_ENCODING, DSI_CONN_WIDE_STRING_DATA_ENCODING) when
    //   DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION is 1 and the source's encoding differs;
    //   otherwise a single-value converter;
    // - a binary source: a single-value converter (hexadecimal text);
    // - character data already in the target's encoding (or US-ASCII into an ASCII superset): a copy;
    // - otherwise transcoding into the application's encoding (SQL_C_CHAR) or the driver manager's.
    void CreateStrategy(std::int16_t in_cType);

    // Before a new value: from its first byte again.
    void ResetForNewValue();

    OutputDataStrategy* GetStrategy() const noexcept { return m_strategy.Get(); }
    OutputDataAdaptor* GetAdaptor() const noexcept { return m_adaptor.Get(); }

    Support::velmo_row_t GetRowNumber() const noexcept { return m_rowNumber; }
    void SetRowNumber(Support::velmo_row_t in_rowNumber) noexcept { m_rowNumber = in_rowNumber; }
    // The column (from 1) or the parameter number.
    std::uint16_t GetNumber() const noexcept { return m_number; }

  private:
    VariableWidthCellConverter(DSI::IConnection* in_connection,
                               Support::AutoPtr<OutputDataAdaptor> in_adaptor, DiagManager* in_diagManager,
                               std::uint16_t in_number, bool in_isFullLength);

    DSI::IConnection* m_connection;
    Support::AutoPtr<OutputDataAdaptor> m_adaptor;
    DiagManager* m_diagManager;
    Support::velmo_row_t m_rowNumber = 0;
    std::uint16_t m_number;
    Support::AutoPtr<OutputDataStrategy> m_strategy;
    bool m_isFullLength;
};
} // namespace Velmo::ODBC
