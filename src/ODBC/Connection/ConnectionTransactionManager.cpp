#include "ODBC/Connection/ConnectionTransactionManager.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
[[noreturn]] void ThrowTransNotSupported()
{
    VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrTransNotSupported));
}
} // namespace

ConnectionTransactionManager::ConnectionTransactionManager(Connection* in_connection)
    : m_connection(in_connection)
{
}

ConnectionTransactionManager::~ConnectionTransactionManager() = default;

bool ConnectionTransactionManager::BeginTransaction(Statement* in_statement, bool in_isCatalogFunction)
{
    DiagManager& diagnostics =
        (nullptr != in_statement) ? in_statement->GetDiagManager() : m_connection->GetDiagManager();
    // One begin at a time: a statement that finds another's begin under way waits for it and then works in
    // that transaction. The flags' lock is not held while the data source answers.
    CriticalSectionLock beginLock(m_beginLock);
    {
        CriticalSectionLock lock(m_lock);
        // Something is done since an end whose outcome was unknown: the next end is of what comes now.
        m_isEndUnknown = false;
        if (m_isAutoCommit)
            return true;
        // Work after a loss would be thrown away by the application's end: a statement is refused until then,
        // whichever thread runs it. A catalog function only reads, and runs (in a transaction that end rolls
        // back).
        if (m_isLost && !in_isCatalogFunction)
        {
            diagnostics.PostError(
                ErrorException(DIAG_TRANSACTION_ROLLED_BACK, ODBC_ERROR, OdbcErrTransLostUntilEnded));
            return false;
        }
        if (m_isInTransaction)
            return true;
        m_isSuspended = false;
    }

    if (!m_connection->SupportsTransactions())
    {
        diagnostics.PostError(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrTransNotSupported));
        return false;
    }

    bool isBegun = false;
    try
    {
        NotifyBegin();
        isBegun = true;
        m_connection->GetDSIConnection()->BeginTransaction();
        return true;
    }
    catch (const ErrorException& e)
    {
        if (nullptr != in_statement)
            ClearDiagnostics(diagnostics);
        diagnostics.PostError(e);
        VELMO_TRACE(1, "Exception: %s", e.GetMessageKeyOrTextCopy().GetAsUTF8().c_str());
        EXCEPTION_LOG(m_connection->GetLog(), "Velmo::ODBC", "Connection", "BeginTransaction", e);
    }
    if (isBegun)
    {
        // The begin is undone: the statements never saw it, so there is no end to tell them about.
        CriticalSectionLock lock(m_lock);
        if (m_isInTransaction)
        {
            NotifyRollback(false);
            m_isEndPending = false;
        }
    }
    return false;
}

void ConnectionTransactionManager::CommitAllTransactions(bool in_flag)
{
    EndTransaction(SQL_COMMIT, in_flag);
}

void ConnectionTransactionManager::RollbackAllTransactions(bool in_flag)
{
    EndTransaction(SQL_ROLLBACK, in_flag);
}

void ConnectionTransactionManager::EndTransaction(SQLUSMALLINT in_completionType, bool in_flag)
{
    // Called under the connection's transaction gate held exclusive: no statement begins a transaction or
    // works in it meanwhile, so the flags' lock need not be held while the data source answers (which lets
    // SQLGetInfo and SQLGetConnectAttr, which read the flags, answer at once).
    bool isLost = false;
    bool isRetry = false;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_isInTransaction && !m_isLost && !m_isEndUnknown)
            return;
        isLost = m_isLost;
        isRetry = !m_isInTransaction && !m_isLost;
    }
    if (isLost)
    {
        EndLostTransaction(in_completionType, in_flag);
        return;
    }
    if (isRetry)
    {
        RetryUnknownEnd(in_completionType);
        return;
    }
    if (!m_connection->SupportsTransactions())
        ThrowTransNotSupported();
    std::optional<PendingEnd> end;
    std::exception_ptr failure;
    // A failure leaves the transaction open, unless the data source reported its end while failing (it no
    // longer knew the transaction): the statements then learn of the end at once.
    try
    {
        if (SQL_COMMIT == in_completionType)
            m_connection->GetDSIConnection()->Commit();
        else
            m_connection->GetDSIConnection()->Rollback();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    {
        CriticalSectionLock lock(m_lock);
        if ((nullptr == failure) && m_isInTransaction)
            NotifyEnd(in_completionType, in_flag);
        if ((nullptr == failure) || !m_isInTransaction)
            end = TakePendingEnd();
    }
    TellStatements(end);
    if (nullptr != failure)
    {
        // An end whose outcome is not known (08007) ended the transaction here: the next end, with nothing
        // done since, asks the data source what became of it.
        try
        {
            std::rethrow_exception(failure);
        }
        catch (const ErrorException& e)
        {
            if (DIAG_CONN_FAILURE_DURING_TRANSACTION == e.GetDiagState())
            {
                CriticalSectionLock lock(m_lock);
                m_isEndUnknown = !m_isInTransaction;
            }
            throw;
        }
    }
}

void ConnectionTransactionManager::RetryUnknownEnd(SQLUSMALLINT in_completionType)
{
    // No transaction is open: the data source answers from what it learnt of the earlier end since. While
    // that is still unknown it answers 08007 again, and the end stays to be asked about.
    bool isStillUnknown = false;
    try
    {
        if (SQL_COMMIT == in_completionType)
            m_connection->GetDSIConnection()->Commit();
        else
            m_connection->GetDSIConnection()->Rollback();
    }
    catch (const ErrorException& e)
    {
        isStillUnknown = (DIAG_CONN_FAILURE_DURING_TRANSACTION == e.GetDiagState());
        CriticalSectionLock lock(m_lock);
        m_isEndUnknown = isStillUnknown && !m_isInTransaction;
        throw;
    }
    CriticalSectionLock lock(m_lock);
    m_isEndUnknown = false;
}

void ConnectionTransactionManager::ForgetUnknownEnd()
{
    CriticalSectionLock lock(m_lock);
    m_isEndUnknown = false;
}

void ConnectionTransactionManager::EndLostTransaction(SQLUSMALLINT in_completionType, bool in_flag)
{
    // What was begun since the loss (a catalog function's transaction) is rolled back, whatever was asked;
    // a rollback that fails leaves the loss and that transaction to the next end.
    bool isOpen = false;
    {
        CriticalSectionLock lock(m_lock);
        isOpen = m_isInTransaction;
    }
    if (isOpen)
        m_connection->GetDSIConnection()->Rollback();
    {
        CriticalSectionLock lock(m_lock);
        if (m_isInTransaction)
        {
            NotifyEnd(SQL_ROLLBACK, in_flag);
            m_isEndPending = false;
        }
        // The application has been told, and nothing it did since the loss is committed: the unit of work
        // is over, whether it asked for a commit or a rollback.
        m_isLost = false;
    }
    m_connection->GetDSIConnection()->EndLostTransaction();
    // The statements learn now of the end the data source made: as a rollback.
    TellStatements(PendingEnd{SQL_ROLLBACK, in_flag});
    if (SQL_COMMIT == in_completionType)
        VELMO_THROW(ErrorException(DIAG_TRANSACTION_ROLLED_BACK, ODBC_ERROR, OdbcErrTransEndedByDataSource));
}

std::optional<ErrorException> ConnectionTransactionManager::AbandonTransaction()
{
    CriticalSectionLock lock(m_lock);
    std::optional<ErrorException> failure;
    if (m_isInTransaction)
    {
        try
        {
            m_connection->GetDSIConnection()->Rollback();
        }
        catch (const ErrorException& e)
        {
            EXCEPTION_LOG(m_connection->GetLog(), "Velmo::ODBC", "Connection", "AbandonTransaction", e);
            failure.emplace(e);
        }
        m_connection->GetParentEnvironment()->EndTransaction(m_connection);
    }
    m_isInTransaction = false;
    m_isSuspended = false;
    m_isEndPending = false;
    m_isLost = false;
    m_isEndUnknown = false;
    m_isAutoCommit = true;
    return failure;
}

void ConnectionTransactionManager::NotifyBegin()
{
    CriticalSectionLock lock(m_lock);
    if (m_isInTransaction || m_isEndPending)
        ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidTransState));
    m_connection->GetParentEnvironment()->BeginTransaction(m_connection);
    m_isInTransaction = true;
}

void ConnectionTransactionManager::NotifyCommit(bool in_flag)
{
    NotifyEnd(SQL_COMMIT, in_flag);
}

void ConnectionTransactionManager::NotifyRollback(bool in_flag)
{
    NotifyEnd(SQL_ROLLBACK, in_flag);
}

void ConnectionTransactionManager::NotifyLost()
{
    CriticalSectionLock lock(m_lock);
    if (!m_isInTransaction)
        ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidTransState));
    m_connection->GetParentEnvironment()->EndTransaction(m_connection);
    m_isInTransaction = false;
    m_isLost = true;
}

void ConnectionTransactionManager::NotifyEnd(SQLUSMALLINT in_completionType, bool in_flag)
{
    CriticalSectionLock lock(m_lock);
    if (!m_isInTransaction)
        ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidTransState));
    m_connection->GetParentEnvironment()->EndTransaction(m_connection);
    m_isInTransaction = false;
    m_isEndPending = true;
    m_completionType = in_completionType;
    m_endFlag = in_flag;
}

void ConnectionTransactionManager::NotifyStatementsOfTransactionEnd()
{
    std::optional<PendingEnd> end;
    {
        CriticalSectionLock lock(m_lock);
        end = TakePendingEnd();
    }
    TellStatements(end);
}

std::optional<ConnectionTransactionManager::PendingEnd> ConnectionTransactionManager::TakePendingEnd()
{
    if (!m_isEndPending)
        return std::nullopt;
    m_isEndPending = false;
    return PendingEnd{static_cast<SQLSMALLINT>(m_completionType), m_endFlag};
}

void ConnectionTransactionManager::TellStatements(const std::optional<PendingEnd>& in_end)
{
    if (!in_end.has_value())
        return;
    // Each statement keeps its own diagnostics; their results are not looked at.
    m_connection->ForEachStatement(
        [&](Statement& io_statement)
        { io_statement.EndTransaction(in_end->m_completionType, in_end->m_flag); });
}

bool ConnectionTransactionManager::IsAutoCommit()
{
    CriticalSectionLock lock(m_lock);
    return m_isAutoCommit;
}

void ConnectionTransactionManager::SetAutoCommit(bool in_isAutoCommit)
{
    CriticalSectionLock lock(m_lock);
    m_isAutoCommit = in_isAutoCommit;
}

bool ConnectionTransactionManager::IsEndPending()
{
    CriticalSectionLock lock(m_lock);
    return m_isEndPending;
}

bool ConnectionTransactionManager::IsInTransaction()
{
    CriticalSectionLock lock(m_lock);
    return m_isInTransaction;
}

bool ConnectionTransactionManager::HasTransactionToEnd()
{
    CriticalSectionLock lock(m_lock);
    return m_isInTransaction || m_isLost || m_isEndUnknown;
}

void ConnectionTransactionManager::GetTransactionFlags(bool& out_isInTransaction, bool& out_isAutoCommit)
{
    CriticalSectionLock lock(m_lock);
    out_isInTransaction = m_isInTransaction;
    out_isAutoCommit = m_isAutoCommit;
}

bool ConnectionTransactionManager::IsAbandonable()
{
    CriticalSectionLock lock(m_lock);
    return m_isInTransaction && (m_isSuspended || m_isLost);
}

void ConnectionTransactionManager::SetSuspended()
{
    CriticalSectionLock lock(m_lock);
    m_isSuspended = true;
}

void ConnectionTransactionManager::ClearSuspended()
{
    CriticalSectionLock lock(m_lock);
    m_isSuspended = false;
}
} // namespace Velmo::ODBC
