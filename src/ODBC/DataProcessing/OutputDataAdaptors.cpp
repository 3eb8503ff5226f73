#include "ODBC/DataProcessing/OutputDataAdaptors.h"

#include "DSI/Client/IResult.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"

namespace Velmo::ODBC
{
OutputDataAdaptor::OutputDataAdaptor(Support::SqlData* in_data, std::uint16_t in_number)
    : m_data(in_data), m_sourceMetadata(nullptr), m_number(in_number)
{
    VELMO_ASSERT(m_data);
    m_sourceMetadata = m_data->GetMetadata();
}

OutputDataAdaptor::~OutputDataAdaptor() = default;

void OutputDataAdaptor::ResetForNewValue() noexcept
{
    m_remainingLength = SQL_NO_TOTAL;
    m_isRetrieved = false;
}

bool OutputDataAdaptor::PeekWholeBytes(std::string_view& /*out_bytes*/)
{
    return false;
}

ResultSetAdaptor::ResultSetAdaptor(DSI::IResult* in_result, std::uint16_t in_columnIndex,
                                   Support::AutoPtr<Support::SqlData> in_data)
    : OutputDataAdaptor(in_data.Get(), in_columnIndex), m_result(in_result), m_ownedData(std::move(in_data))
{
    VELMO_ASSERT(m_result);
}

ResultSetAdaptor::~ResultSetAdaptor() = default;

Support::SqlData* ResultSetAdaptor::GetData(std::int64_t in_offset, std::int32_t in_maxSize)
{
    m_data->SetNull(false);
    // The answer is what the result could still deliver from the offset, or SQL_NO_TOTAL.
    const std::int64_t available = m_result->RetrieveData(m_number, m_data, in_offset, in_maxSize);
    if ((available > 0) && !m_data->IsNull())
        m_remainingLength = available - static_cast<std::int64_t>(m_data->GetLength());
    else
        m_remainingLength = available;
    m_isRetrieved = true;
    return m_data;
}

bool ResultSetAdaptor::PeekWholeBytes(std::string_view& out_bytes)
{
    return m_result->GetCellBytes(m_number, *m_sourceMetadata, out_bytes);
}

void ResultSetAdaptor::ResetSqlData(Support::SqlData* /*in_data*/)
{
    ThrowODBCInternalException(ODBCInternalException(velmo_wstring(OdbcErrInvalidSrcData)));
}

OutputParamAdaptor::OutputParamAdaptor(Support::SqlData* in_data, std::uint16_t in_parameterNumber)
    : OutputDataAdaptor(in_data, in_parameterNumber)
{
}

OutputParamAdaptor::~OutputParamAdaptor() = default;

Support::SqlData* OutputParamAdaptor::GetData(std::int64_t /*in_offset*/, std::int32_t /*in_maxSize*/)
{
    if (m_isRetrieved)
        ThrowODBCInternalException(ODBCInternalException(velmo_wstring(OdbcErrNoMoreDataToGet)));
    m_remainingLength = 0;
    m_isRetrieved = true;
    return m_data;
}

void OutputParamAdaptor::ResetSqlData(Support::SqlData* in_data)
{
    VELMO_ASSERT(in_data);
    m_data = in_data;
    m_sourceMetadata = in_data->GetMetadata();
}
} // namespace Velmo::ODBC
