#include "ODBC/QueryManager/QueryManager.h"

#include "DSI/Client/IResult.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IStatement.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/NumberCast.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
std::uint32_t ReadRowsetSize(Statement* in_statement)
{
    const AttributeData* value = in_statement->GetDSIStatement()->GetProperty(DSI::DSI_STMT_ROWSET_SIZE);
    return (nullptr == value) ? 1 : VELMO_NUMERIC_CAST(std::uint32_t, value->GetUIntNativeValue());
}
} // namespace

QueryManager::QueryManager(Statement* in_statement)
    : m_statement(in_statement), m_rowsetSize(ReadRowsetSize(in_statement))
{
}

QueryManager::~QueryManager() = default;

void QueryManager::NotifyCursorClosed() {}

bool QueryManager::MoveToNextResult()
{
    return false;
}

std::uint16_t QueryManager::GetNumParams()
{
    return 0;
}

void QueryManager::CloseCursor()
{
    m_statement->GetIRD()->ClearColumns();
}

CatalogQueryManager::CatalogQueryManager(AutoPtr<DSI::IResult> in_result, Statement* in_statement)
    : QueryManager(in_statement), m_result(std::move(in_result))
{
}

CatalogQueryManager::~CatalogQueryManager()
{
    CloseCursor();
}

QueryExecutor& CatalogQueryManager::GetQueryExecutor()
{
    VELMO_THROW(ODBCInternalException(OdbcErrNoQueryExecutor));
}

DSI::IColumns* CatalogQueryManager::GetPrepareMetadata()
{
    VELMO_FATAL("Assertion Failed: %s", "Should never be called!");
}

void CatalogQueryManager::CancelExecution(bool) {}
} // namespace Velmo::ODBC
