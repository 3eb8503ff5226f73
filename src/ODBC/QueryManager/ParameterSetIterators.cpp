#include "ODBC/QueryManager/ParameterSetIterators.h"

#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/CellConverters.h"
#include "ODBC/DataProcessing/OutputDataAdaptors.h"
#include "ODBC/DataProcessing/ParamValueConverter.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/DataWarningOrError.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";

// Diagnostics name a set number that does not fit a 32-bit row as "unknown" (SQL_ROW_NUMBER_UNKNOWN).
velmo_row_t SetNumberAsRow(std::uint32_t in_setNumber)
{
    return (in_setNumber > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
               ? SQL_ROW_NUMBER_UNKNOWN
               : static_cast<velmo_row_t>(in_setNumber);
}

// Points the APD record at a 1-based application row with the APD's current binding.
void PointAtRow(AppDescriptor& in_apd, AppDescriptorRecord& io_record, std::uint32_t in_row)
{
    io_record.SetOffset(in_apd.GetBindType(), in_apd.GetCurrentBindOffset(), in_row);
}
} // namespace

bool IsDataAtExecInRow(const AppDescriptorRecord& in_record)
{
    const SQLLEN* octetLengthCell = in_record.GetRowOctetLengthPtr();
    const SQLLEN* indicator = in_record.GetRowIndicatorPtr();
    if (nullptr == octetLengthCell)
        return false;
    const SQLLEN octetLength = LoadCell(octetLengthCell);
    return ((SQL_DATA_AT_EXEC == octetLength) || (octetLength <= SQL_LEN_DATA_AT_EXEC_OFFSET)) &&
           ((nullptr == indicator) || (SQL_NULL_DATA != LoadCell(indicator)));
}

// ---- ParameterSet

ParameterSet::ParameterSet(ImplParamDescriptor* in_ipd, std::uint16_t in_numParameters, bool in_isInput)
    : m_numParameters(in_numParameters)
{
    for (std::uint16_t number = 1; number <= in_numParameters; ++number)
    {
        ImplParamDescriptorRecord* record = in_ipd->GetRecord(number);
        if (nullptr == record)
            VELMO_THROW(ODBCInternalException(OdbcErrDescRecNotFound, NumberParameter(number)));
        const SQLSMALLINT direction = record->GetParameterType();
        if (SQL_PARAM_INPUT_OUTPUT == direction)
            m_sources.push_back(
                in_isInput ? in_ipd->MakeNewExecuteParamSource(number, true)
                           : AutoPtr<ExecuteParamSource>(new ExecuteParamSource(record, false, true)));
        else if (in_isInput && (SQL_PARAM_INPUT == direction))
            m_sources.push_back(in_ipd->MakeNewExecuteParamSource(number, true));
        else if (!in_isInput && (SQL_PARAM_OUTPUT == direction))
            m_sources.push_back(AutoPtr<ExecuteParamSource>(new ExecuteParamSource(record, false, true)));
    }
}

ParameterSet::~ParameterSet() = default;

void ParameterSet::GetParameters(std::vector<DSI::IParameterSource*>& out_parameters)
{
    out_parameters.clear();
    for (AutoPtr<ExecuteParamSource>& source : m_sources)
        out_parameters.push_back(source.Get());
}

InputParameterSet::InputParameterSet(ImplParamDescriptor* in_ipd, std::uint16_t in_numParameters)
    : ParameterSet(in_ipd, in_numParameters, true)
{
}

OutputParameterSet::OutputParameterSet(ImplParamDescriptor* in_ipd, std::uint16_t in_numParameters)
    : ParameterSet(in_ipd, in_numParameters, false)
{
}

// ---- InputParamSetIter

InputParamSetIter::InputParamSetIter(IExecutorStatement& in_statement, std::uint16_t in_numParameters,
                                     ParameterSets& in_sets, AutoPtr<ParamValueConverter> in_converter,
                                     PreConvertedPushedParameterData* in_preConverted)
    : m_statement(in_statement), m_apd(in_statement.GetAPD()), m_set(in_statement.GetIPD(), in_numParameters),
      m_sets(in_sets), m_iterator(in_sets, false), m_preConverted(in_preConverted),
      m_converter(std::move(in_converter))
{
    VELMO_ASSERT(!m_converter.IsNull());
}

InputParamSetIter::~InputParamSetIter() = default;

std::uint32_t InputParamSetIter::GetNumParameterSets()
{
    return m_sets.GetTotalNumNonIgnoredParameterSets();
}

bool InputParamSetIter::Next()
{
    std::uint32_t row = 0;
    if (!m_iterator.GetNextParameterSet(row))
        return false;
    m_set.AdvanceSetNumber();
    PullInput(row + 1);
    return true;
}

void InputParamSetIter::PullInput(std::uint32_t in_row)
{
    std::vector<AutoPtr<ExecuteParamSource>>& sources = m_set.GetSources();
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        const std::uint16_t number = sources[i]->GetParameterNumber();
        AppDescriptorRecord* record = m_apd->GetRecord(number);
        VELMO_ASSERT(record);
        try
        {
            PointAtRow(*m_apd, *record, in_row);
            ConvertOne(*sources[i], *record, number);
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, "InputParamSetIter",
                                             "PullInput");
            SkipPreConvertedValues(i, in_row);
            VELMO_TRACE(1, "%s", "Rethrowing current exception");
            throw;
        }
    }
}

void InputParamSetIter::SkipPreConvertedValues(std::size_t in_firstSource, std::uint32_t in_row)
{
    if (nullptr == m_preConverted)
        return;
    try
    {
        std::vector<AutoPtr<ExecuteParamSource>>& sources = m_set.GetSources();
        for (std::size_t i = in_firstSource; i < sources.size(); ++i)
        {
            const std::uint16_t number = sources[i]->GetParameterNumber();
            AppDescriptorRecord* record = m_apd->GetRecord(number);
            PointAtRow(*m_apd, *record, in_row);
            if (m_preConverted->HasContext(number) && IsDataAtExecInRow(*record))
                m_preConverted->SkipNextConvertedValue(number);
        }
    }
    catch (const std::exception& e)
    {
        VELMO_FATAL("Unexpected exception occurred: %s", e.what());
    }
}

void InputParamSetIter::ConvertOne(ExecuteParamSource& io_source, AppDescriptorRecord& in_record,
                                   std::uint16_t in_number)
{
    io_source.SetNull(false);
    io_source.SetPushed(false);
    io_source.SetDefault(false);

    const std::uint32_t setNumber = m_set.GetCurrentSetNumber();
    SqlCData& data = *in_record.GetCData();
    const SQLLEN* indicator = in_record.GetRowIndicatorPtr();
    if ((nullptr == data.GetBuffer()) && (nullptr != indicator) &&
        ((LoadCell(indicator) >= 0) || (SQL_NTS == LoadCell(indicator))))
        ParamValueConverter::ThrowInvalidUseOfNullPointerException(setNumber, in_number);

    if (m_converter->Convert(in_record.GetRowOctetLengthPtr(), indicator, data, setNumber, in_number,
                             io_source))
        return;
    if ((nullptr != m_preConverted) && m_preConverted->HasContext(in_number))
    {
        if (0 == m_preConverted->GetNextConvertedValue(in_number, *io_source.GetValue()))
            io_source.SetDefault(true);
    }
    else
    {
        io_source.SetPushed(true);
    }
}

// ---- OutputParamSetIter

OutputParamSetIter::OutputParamSetIter(IExecutorStatement& in_statement, ParameterSetStatusSet& in_statuses,
                                       std::uint16_t in_numParameters)
    : m_statement(in_statement), m_statuses(in_statuses), m_set(in_statement.GetIPD(), in_numParameters),
      m_iterator(in_statuses.GetParameterSets(), false)
{
}

OutputParamSetIter::~OutputParamSetIter() = default;

std::uint32_t OutputParamSetIter::GetNumParameterSets()
{
    return m_statuses.GetParameterSets().GetTotalNumNonIgnoredParameterSets();
}

void OutputParamSetIter::SetAPD(AppDescriptor* in_apd)
{
    m_converters.clear();
    m_converters.resize(static_cast<std::size_t>(m_set.GetNumParameters()) + 1);
    m_apd = in_apd;
    m_outputs.clear();
    if (nullptr == in_apd)
        return;
    for (AutoPtr<ExecuteParamSource>& source : m_set.GetSources())
    {
        if (AppDescriptorRecord* record = in_apd->GetRecord(source->GetParameterNumber()))
            m_outputs.push_back({source.Get(), record});
    }
}

bool OutputParamSetIter::Next()
{
    if (nullptr == m_apd)
        VELMO_FATAL("Assertion Failed: %s", "APD not set!");
    std::uint32_t row = 0;
    if (m_isPending)
    {
        try
        {
            WriteOutputs();
        }
        catch (...)
        {
            m_statuses.SetStatus(m_set.GetCurrentSetNumber(), DSI::DSI_PARAM_SET_ERROR);
            m_set.AdvanceSetNumber();
            m_isPending = m_iterator.GetNextParameterSet(row);
            throw;
        }
    }
    m_set.AdvanceSetNumber();
    m_isPending = m_iterator.GetNextParameterSet(row);
    return m_isPending;
}

void OutputParamSetIter::WriteOutputs()
{
    const std::uint32_t row = m_iterator.GetCurrentRow() + 1;
    for (const Output& output : m_outputs)
        PointAtRow(*m_apd, *output.m_record, row);
    const velmo_row_t setRow = SetNumberAsRow(m_set.GetCurrentSetNumber());
    for (const Output& output : m_outputs)
        WriteOutput(output, setRow);
}

void OutputParamSetIter::WriteOutput(const Output& in_output, velmo_row_t in_row)
{
    AppDescriptorRecord& record = *in_output.m_record;
    ExecuteParamSource& source = *in_output.m_source;
    const std::uint16_t number = record.GetRecordNumber();
    SqlCData& target = *record.GetCData();
    SQLLEN* indicator = record.GetRowIndicatorPtr();
    if (nullptr == target.GetBuffer())
    {
        if ((nullptr == indicator) || (SQL_NULL_DATA != LoadCell(indicator)))
            VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR,
                                       OdbcErrInvalidStrOrBuffLen, in_row, number));
        return;
    }
    if ((DSI::DSI_PARAM_INPUT_OUTPUT == source.GetParameterType()) && (nullptr == record.GetIndicatorPtr()) &&
        !source.WasWritten())
        return;

    DSI::IConnection* connection = m_statement.GetDSIConnection();
    DiagManager& diagnostics = m_statement.GetDiagManager();
    SqlData* value = source.GetValue();
    Converter& converter = m_converters[number];
    const std::int16_t cType = target.GetMetadata()->GetCType();
    if (!converter.m_isMade)
    {
        if (connection->GetDataTypeUtilities()->IsCharacterOrBinaryType(value->GetMetadata()->GetSqlType()) &&
            connection->GetCDataTypeUtilities()->IsCharacterOrBinaryType(cType))
            converter.m_variable =
                VariableWidthCellConverter::ForOutputParameter(connection, &diagnostics, number, value);
        converter.m_isMade = true;
    }
    else if (!converter.m_variable.IsNull())
    {
        converter.m_variable->GetAdaptor()->ResetSqlData(value);
        converter.m_variable->ResetForNewValue();
    }

    SQLLEN* length = record.GetRowOctetLengthPtr();
    CellConversionResult outcome = CELL_CONVERTED;
    if (!converter.m_variable.IsNull())
    {
        converter.m_variable->SetRowNumber(in_row);
        converter.m_variable->SetTarget(&target);
        outcome = converter.m_variable->GetStrategy()->Convert(length, indicator);
    }
    else
    {
        if (converter.m_single.IsNull() || (converter.m_singleCType != cType))
        {
            converter.m_single =
                connection->GetConverterFactory()->CreateNewSqlToCConverter(*value, target, &diagnostics);
            converter.m_singleCType = cType;
        }
        AutoPtr<ConversionResult> result = converter.m_single->Convert(*value, target);
        if (!result.IsNull())
            ConversionUtilities::CheckConversionResult(&diagnostics, std::move(result),
                                                       static_cast<std::int16_t>(number), in_row);
        StoreCell(length, static_cast<SQLLEN>(target.GetOutputLength()));
        if (target.IsNull())
        {
            if (nullptr == indicator)
                outcome = CELL_NULL_WITHOUT_INDICATOR;
            else
                StoreCell(indicator, SQL_NULL_DATA);
        }
    }

    switch (outcome)
    {
    case CELL_CONVERTED:
        break;
    case CELL_NULL_WITHOUT_INDICATOR:
        VELMO_THROW(DataWarningOrError(true, DIAG_INDICATOR_VAR_REQUIRED, OdbcErrNullIndPtrNotSupplied,
                                       in_row, number));
    case CELL_TRUNCATED:
    {
        const TruncatedCell cell = {in_row, number};
        diagnostics.PostTruncationWarnings(&cell, 1);
        break;
    }
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(outcome));
    }
}
} // namespace Velmo::ODBC
