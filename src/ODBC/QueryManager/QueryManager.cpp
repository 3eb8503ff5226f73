#include "ODBC/QueryManager/QueryManager.h"

#include "DSI/Client/IQueryExecutor.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/NumberCast.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <utility>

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

QueryManager::~QueryManager()
{
    DestroyCursor();
}

void QueryManager::NotifyCursorClosed() {}

bool QueryManager::MoveToNextResult()
{
    return false;
}

std::uint16_t QueryManager::GetNumParams()
{
    return 0;
}

Cursor* QueryManager::InitializeCursor()
{
    VELMO_ASSERT(!m_cursor);
    DSI::IResult* result = GetCurrentResult();
    if (nullptr == result)
        VELMO_THROW(ODBCInternalException(OdbcErrNoMoreDataToFetch));
    StatementAttributes* attributes = m_statement->GetAttributes();
    if (SQL_CURSOR_FORWARD_ONLY != attributes->GetAttribute(SQL_ATTR_CURSOR_TYPE)->GetUIntNativeValue())
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidCursorType));
    const AttributeData* unrestricted =
        DSI::DSIDriverSingleton::GetInstance()->GetProperty(DSI::DSI_DRIVER_UNRESTRICTED_GETDATA);
    const bool isGetDataRestricted = (nullptr != unrestricted) && (1 != unrestricted->GetInt16Value());
    const bool hasVariableBookmarks =
        (SQL_UB_VARIABLE == attributes->GetAttribute(SQL_ATTR_USE_BOOKMARKS)->GetUIntNativeValue());
    DestroyCursor();
    m_cursor.emplace(m_statement->GetDSIStatement(), result, m_statement->GetDiagManager(),
                     m_statement->GetLog(), hasVariableBookmarks, isGetDataRestricted);
    return &*m_cursor;
}

bool QueryManager::IsFetchReady(std::int16_t in_orientation, SQLULEN in_rowsetSize)
{
    if (m_cursor)
        return m_cursor->IsFetchReady(in_orientation, in_rowsetSize);
    DSI::IResult* result = GetCurrentResult();
    return (nullptr == result) || ((SQL_FETCH_NEXT == in_orientation) && result->IsMoveReady(in_rowsetSize));
}

void QueryManager::InterruptWait()
{
    if (DSI::IResult* result = GetCurrentResult())
        result->InterruptWait();
}

void QueryManager::ClearWaitInterrupt()
{
    if (DSI::IResult* result = GetCurrentResult())
        result->ClearWaitInterrupt();
}

void QueryManager::AwaitNextMove()
{
    if (m_cursor)
        m_cursor->AwaitNextMove();
}

SQLRETURN QueryManager::FetchScroll(std::int16_t in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                    SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched)
{
    const bool isRewindable = std::exchange(m_isNextFetchRewindable, false);
    if (!m_cursor)
        InitializeCursor();
    if (in_rowsetSize != m_rowsetSize)
    {
        DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
        AutoPtr<AttributeData> value(
            AttributeData::MakeNewUInt32AttrData(VELMO_NUMERIC_CAST(std::uint32_t, in_rowsetSize)));
        if (AutoPtr<AttributeData> adjusted =
                dsiStatement->GetNearestSupportedValue(DSI::DSI_STMT_ROWSET_SIZE, *value);
            !adjusted.IsNull())
        {
            value = std::move(adjusted);
        }
        dsiStatement->SetProperty(DSI::DSI_STMT_ROWSET_SIZE, std::move(value));
        m_rowsetSize = static_cast<std::uint32_t>(in_rowsetSize);
    }
    return m_cursor->FetchScroll(in_orientation, in_offset, in_rowsetSize, m_statement->GetARD(),
                                 out_rowStatus, out_rowsFetched, isRewindable);
}

void QueryManager::CloseCursor()
{
    m_statement->GetIRD()->ClearColumns();
    DestroyCursor();
}

void QueryManager::DestroyCursor()
{
    m_cursor.reset();
}

std::uint64_t QueryManager::GetCursorRow()
{
    VELMO_ASSERT(m_cursor);
    return m_cursor->GetCursorRow();
}

bool QueryManager::IsCursorOnRow()
{
    return m_cursor && m_cursor->IsOnRowSet();
}

ExecutorQueryManager::ExecutorQueryManager(int in_mode, DSI::IDataEngine* in_dataEngine,
                                           const velmo_wstring& in_sql, Statement* in_statement)
    : QueryManager(in_statement), m_queryExecutor(in_mode, in_dataEngine, in_sql, in_statement)
{
}

ExecutorQueryManager::~ExecutorQueryManager()
{
    // The cursor reads the executor's result: it goes first.
    CloseCursor();
}

void ExecutorQueryManager::NotifyCursorClosed()
{
    m_queryExecutor.GetDSIQueryExecutor()->ExecuteEndNotice();
}

bool ExecutorQueryManager::MoveToNextResult()
{
    if (m_cursor)
        CloseCursor();
    return m_queryExecutor.MoveToNextResult();
}

std::uint16_t ExecutorQueryManager::GetNumParams()
{
    return m_queryExecutor.GetDSIQueryExecutor()->GetNumParams();
}

DSI::IColumns* ExecutorQueryManager::GetPrepareMetadata()
{
    return m_queryExecutor.GetDSIQueryExecutor()->GetPrepareMetadata();
}

CatalogQueryManager::CatalogQueryManager(AutoPtr<DSI::IResult> in_result, Statement* in_statement)
    : QueryManager(in_statement), m_result(std::move(in_result))
{
}

CatalogQueryManager::~CatalogQueryManager()
{
    // The cursor reads the result: it goes first.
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
