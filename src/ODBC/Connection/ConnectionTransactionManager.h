#pragma once
// The transaction flags of one connection (autocommit, a transaction open, an end not yet told to the
// statements, a failed SQLEndTran) and the work on them: a transaction begun before an execution in
// manual-commit mode, commit and rollback through the DSI connection, the parent environment's record of the
// connections that hold a transaction, and the end of a transaction handed to every statement. The DSI
// connection reports the transactions the data source begins or ends on its own through the same
// notifications.
//
// A transaction the data source lost (NotifyLost: it no longer knew it) is not told to the statements when
// the data source reports it: the results it gave stay with them (a cursor with its rows, a row count),
// whichever thread works on them, and the request that failed carries the data source's word that the
// transaction ended. Until the application ends the transaction, a statement in manual-commit mode is refused
// with 25S03 "TransLostUntilEnded" (its work would be thrown away; a thread that never saw the loss learns
// of it so); a catalog function runs, in a transaction of its own. The application's end rolls back what
// was begun since, tells the statements of a rollback and ends the loss: a rollback succeeds, a commit fails
// with 25S03 "TransEndedByDataSource" (nothing of the unit of work is committed), and so does switching
// autocommit on.
//
// An end whose outcome the data source does not know (08007: the call ended before the server's answer) ends
// the transaction here all the same. The next end with nothing done since goes to the data source, which
// tells what the server did with the earlier one once it knows (RetryUnknownEnd).
//
// Lock order (see Statement.h): the begin lock, held while the data source begins a transaction, is taken
// under a statement's locks (a statement's call begins the transaction); this manager's lock, which guards
// the flags only and is never held while the data source answers, under it and under a statement's locks (the
// DSI connection reports the transactions that a running statement began or ended), and the environment's
// transaction lock under it. Neither is held while a statement's lock is taken: the end of a transaction is
// handed to the statements after they are released. Begins run in the connection's transaction work and ends
// under its transaction gate held exclusive (TransactionGate.h), so an end never meets a begin. The state
// manager reads the flags (GetTransactionFlags) before it takes its own lock and is never called while it
// holds that lock, so the two never wait on each other.

#include "DSI/ITransactionEvents.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <optional>

namespace Velmo::ODBC
{
class Connection;
class Statement;

class ConnectionTransactionManager : public DSI::ITransactionEvents
{
  public:
    explicit ConnectionTransactionManager(Connection* in_connection);
    ~ConnectionTransactionManager() override;

    ConnectionTransactionManager(const ConnectionTransactionManager&) = delete;
    ConnectionTransactionManager& operator=(const ConnectionTransactionManager&) = delete;

    // In manual-commit mode without an open transaction, begins one; a call that finds a begin under way
    // waits for it and answers as it did. After a loss the application has not ended, refused (25S03) but
    // for a catalog function. A failure is posted on the statement (on the connection when there is none) and
    // answers false; nothing is thrown for it.
    bool BeginTransaction(Statement* in_statement, bool in_isCatalogFunction);

    // Ends the open transaction through the DSI connection and tells the statements; without one, ends a
    // transaction the data source lost (see above), else nothing. HYC00 "TransNotSupported" when the data
    // source has no transactions.
    void CommitAllTransactions(bool in_flag);
    void RollbackAllTransactions(bool in_flag);

    // DSI::ITransactionEvents: a transaction began or ended. HY000 "InvalidTransState" for a begin while one
    // is open or an end is still to be told, and for an end without an open transaction.
    void NotifyBegin() override;
    void NotifyCommit(bool in_flag) override;
    void NotifyRollback(bool in_flag) override;
    void NotifyLost() override;

    // Tells every statement of the connection about an ended transaction, once, without this manager's lock:
    // a transaction may begin while they are told.
    void NotifyStatementsOfTransactionEnd();

    // Gives up an open transaction whose end failed, for a disconnect: one more rollback is tried, and
    // whatever it answers the connection holds no transaction afterwards (here and in the environment) and
    // autocommit is on. Answers the rollback's failure, or nothing when it succeeded or there was nothing to
    // end.
    std::optional<Support::ErrorException> AbandonTransaction();

    // An end of transaction the statements have not been told of yet.
    bool IsEndPending();
    bool IsAutoCommit();
    void SetAutoCommit(bool in_isAutoCommit);
    bool IsInTransaction();
    // An open transaction, one the data source lost that the application has not ended yet, or an end whose
    // outcome was unknown (08007) with nothing done since, which the next end asks the data source about.
    bool HasTransactionToEnd();
    // The reset gives back a connection without the outcome of an earlier end to tell.
    void ForgetUnknownEnd();
    // Both flags in one view.
    void GetTransactionFlags(bool& out_isInTransaction, bool& out_isAutoCommit);
    // An open transaction that a disconnect gives up (AbandonTransaction) rather than refuses: one whose
    // SQLEndTran failed, or one begun (by a catalog function) since a loss the application has not ended,
    // whose unit of work is lost anyway.
    bool IsAbandonable();
    void SetSuspended();
    void ClearSuspended();

  private:
    // An end of transaction that the statements are still to be told of.
    struct PendingEnd
    {
        SQLSMALLINT m_completionType;
        bool m_flag;
    };

    void EndTransaction(SQLUSMALLINT in_completionType, bool in_flag);
    // An end with no transaction open after an end whose outcome was unknown: the data source tells what the
    // server did with that one (success, 25S03 when nothing was committed, 08007 while it does not know).
    void RetryUnknownEnd(SQLUSMALLINT in_completionType);
    // The application's end of a transaction the data source lost (see above).
    void EndLostTransaction(SQLUSMALLINT in_completionType, bool in_flag);
    void NotifyEnd(SQLUSMALLINT in_completionType, bool in_flag);
    // Under m_lock: the end still to be told, which is told from then on (a transaction may begin); nothing
    // when none is pending.
    std::optional<PendingEnd> TakePendingEnd();
    // Without m_lock: every statement of the connection told of the end (Statement::EndTransaction).
    void TellStatements(const std::optional<PendingEnd>& in_end);

    Support::CriticalSection m_beginLock;
    Support::CriticalSection m_lock;
    Connection* m_connection;
    SQLUSMALLINT m_completionType = SQL_ROLLBACK;
    bool m_isAutoCommit = true;
    bool m_isInTransaction = false;
    bool m_isEndPending = false;
    bool m_endFlag = false;
    bool m_isSuspended = false;
    // The data source lost a transaction that the application has not ended since.
    bool m_isLost = false;
    // An end failed with its outcome unknown (08007), and nothing was done since.
    bool m_isEndUnknown = false;
};
} // namespace Velmo::ODBC
