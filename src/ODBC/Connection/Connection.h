#pragma once
// The object behind a connection handle. It owns the DSI connection (and the credentials it was created
// with, which outlive it), its diagnostics, its attribute store, its transaction and state managers, the
// settings of its last connect, its statements and the application descriptors allocated on it, and runs the
// connection's ODBC operations through the connection states (C2 to C6).
//
// Every operation runs in one frame: its place in the connection's order (the connection lock, held shared
// by the calls that only read the connection and exclusive by the others, which SQLAllocHandle and
// SQLFreeHandle skip when the driver says so; or the transaction gate, held shared by a statement's execution
// or catalog function and exclusive by what ends or switches the transaction), a cancelable or
// non-cancelable section, cleared diagnostics, the current state's operation, and no exception out.
//
// Every call on the connection handle, on its statements and on its descriptors is counted on the
// connection's life (HandleLife.h), which SQLDisconnect and SQLFreeHandle of the connection (and of its
// environment) mark ending before anything else, without a lock: they refuse at once (HY010) while such a
// call is under way, and a call that comes while they run is refused (a poll of a task under way excepted,
// which they then see and refuse for), so that they never destroy anything in use. SQLDisconnect's own
// calls (its task's polls included) are the end and are not counted.
//
// Children are destroyed outside the locks of their lists: a child's destructor may take the connection's
// attribute-store lock, which is held while the list is walked (SQL_ATTR_ASYNC_ENABLE reaches every
// statement), so the list lock is never held while a child dies. A child's handle leaves the driver's map
// before the child is destroyed.

#include "DSI/DSIPropertyMap.h"
#include "ODBC/Connection/ConnectionLock.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/ConnectionStateManager.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "ODBC/Connection/TransactionGate.h"
#include "ODBC/Driver/HandleLife.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCHeaders.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/Variant.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::DSI
{
class IConnection;
}

namespace Velmo::Support
{
class ICredentials;
class ILogger;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class AppDescriptor;
class ConnectionAttributes;
class ConnectionSettings;
class Environment;
class Statement;

class Connection : public ODBCTaskContainer, public ObjectWithHandle
{
  public:
    // Takes the DSI connection and the credentials (may be null) over; the diagnostics follow the
    // environment's ODBC version and locale.
    Connection(Environment* in_environment, Support::AutoPtr<DSI::IConnection> in_dsiConnection,
               Support::AutoPtr<Support::ICredentials> in_credentials);
    ~Connection() override;

    // ODBC operations; each posts its failures on the connection's diagnostics.
    SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_handle);
    SQLRETURN SQLBrowseConnectW(SQLWCHAR* in_connectionString, SQLSMALLINT in_stringLength,
                                SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_stringLength);
    SQLRETURN SQLConnectW(SQLWCHAR* in_serverName, SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,
                          SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                          SQLSMALLINT in_authenticationLength);
    SQLRETURN SQLDisconnect();
    SQLRETURN SQLDriverConnectW(SQLHWND in_windowHandle, SQLWCHAR* in_connectionString,
                                SQLSMALLINT in_stringLength, SQLWCHAR* out_connectionString,
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                SQLUSMALLINT in_driverCompletion);
    // in_originHandleType: SQL_HANDLE_ENV (from the environment) or SQL_HANDLE_DBC.
    SQLRETURN SQLEndTran(SQLSMALLINT in_originHandleType, SQLSMALLINT in_completionType);
    // Statement executions run through the connection, in its transaction order.
    SQLRETURN SQLExecDirectW(Statement* in_statement, SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    SQLRETURN SQLExecute(Statement* in_statement);
    SQLRETURN SQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle);
    SQLRETURN SQLGetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                SQLINTEGER* out_stringLength);
    SQLRETURN SQLGetFunctions(SQLUSMALLINT in_functionId, SQLUSMALLINT* out_supported);
    SQLRETURN SQLGetInfoW(SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                          SQLSMALLINT* out_stringLength);
    // SQLGetInfo of a character-string type into an application's ANSI buffer, in SQLGetInfoW's frame, when
    // ConnectionState::SQLGetInfoAscii takes the value; otherwise out_isDeclined, with nothing written or
    // posted (the frame cleared the records, as the wide call that follows does again).
    SQLRETURN SQLGetInfoAscii(SQLUSMALLINT in_infoType, SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                              SQLSMALLINT* out_stringLength, bool& out_isDeclined);
    SQLRETURN SQLNativeSqlW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength, SQLWCHAR* out_statementText,
                            SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength);
    SQLRETURN SQLSetConnectAttr(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
    SQLRETURN ExecuteCatalogFunction(Statement* in_statement, std::int32_t in_catalogFunctionId,
                                     std::vector<Support::Variant>& io_arguments);

    // Children. Add takes ownership; Delete takes the child out of its list, removes its handle from the
    // driver's map and destroys it after the list lock is released (HY000 "InvalidStmt" or
    // "InvalidExplAppDesc" for one not listed). The state manager counts the statements and their cursors.
    void AddStatement(Statement* in_statement);
    void DeleteStatement(Statement* in_statement);
    // Destroys every statement, each unregistered first.
    void DeleteAllStatements();
    // Calls the function on every statement in list order, under the statement-list lock.
    void ForEachStatement(const std::function<void(Statement&)>& in_function);
    bool HasStatements();
    void AddExplicitAppDescriptor(AppDescriptor* in_descriptor);
    void DeleteExplicitAppDescriptor(AppDescriptor* in_descriptor);

    // Statements that hold an asynchronous task, and statements waiting for data at execution.
    void OnChildStatementStartAsync();
    void OnChildStatementFinishAsync();
    void OnChildStatementEnteringNeedData();
    void OnChildStatementExitingNeedData();

    void NotifyCursorOpened();
    void NotifyCursorClosed();
    bool HasOpenCursors();
    bool IsConnected();

    // Checks a statement's new cursor name (length, unique on the connection) and sets it; the caller holds
    // the statement's lock.
    void SetCursorNameForStatement(const Support::velmo_wstring& in_cursorName, Statement* in_statement);

    // Transactions, through the connection's transaction manager.
    // A catalog function (in_isCatalogFunction) runs after a loss the application has not ended; a statement
    // is refused (ConnectionTransactionManager).
    bool BeginTransaction(Statement* in_statement, bool in_isCatalogFunction = false);
    void CommitAllTransactions(bool in_isFromEnvironment);
    void RollbackAllTransactions(bool in_isFromEnvironment);
    void NotifyStatementsOfTransactionEnd();
    bool IsInTransaction();
    // An open transaction, or one the data source lost that the application has not ended yet: what
    // SQLEndTran, from the connection or its environment, has to end.
    bool HasTransactionToEnd();
    void SetAutoCommit(bool in_isAutoCommit);
    bool SupportsTransactions();
    void SetDelayedAutocommitOff(bool in_isAutocommitOff);
    void ApplyDelayedAutocommitSetting();

    // SQL_ATTR_RESET_CONNECTION (the caller has checked that no statement exists): the connection as after a
    // connect. A transaction still open is rolled back first (when that fails, nothing is reset and the
    // transaction stays open, suspended); then the DSI connection resets its properties and session, the
    // attribute store its values, and the transaction flags and asynchronous modes follow.
    void ResetConnection();

    // The value of an SQLGetInfo information type from the DSI layer or the connection's own values; null
    // when no source knows it. Valid while the connection exists (the driver's and the environment's values
    // outlive it), but for SQL_DATA_SOURCE_NAME, which a connect replaces.
    DSI::ConnectionValueRef GetInfo(SQLUSMALLINT in_infoType);
    // Refreshes SQL_DATA_SOURCE_NAME after a connect attempt.
    void UpdateDataSourceNameInfo();

    // SQL_ATTR_ASYNC_ENABLE for every statement, and for the statements allocated later.
    void SetAsyncEnableForStatements(bool in_isAsyncEnabled);

    // The last step of every connect: the DSI connection's connection string, its connect, the locale of the
    // diagnostics and the default query timeout. A failed connect empties the connection string.
    void CompleteConnection(ConnectionSettings& io_settings);

    // The settings of the last connect attempt (a browse connect keeps them between calls); may be null.
    ConnectionSettings* GetConnectionSettings() { return m_settings.Get(); }
    void SetConnectionSettings(Support::AutoPtr<ConnectionSettings> in_settings);

    ConnectionTransactionManager& GetTransactionManager() { return m_transactionManager; }
    // The order of the connection's transaction (TransactionGate.h; TransactionWork below).
    TransactionGate& GetTransactionGate() { return m_transactionGate; }
    ConnectionStateManager& GetStateManager() { return m_stateManager; }

    ConnectionLock& GetConnectionLock() { return m_connectionLock; }
    ConnectionAttributes* GetAttributes() { return m_attributes.Get(); }
    Environment* GetParentEnvironment() { return m_environment; }
    // A non-zero default SQL_ATTR_QUERY_TIMEOUT for new statements.
    std::uint32_t GetDefaultQueryTimeout() const { return m_defaultQueryTimeout; }
    DSI::IConnection* GetDSIConnection() { return m_dsiConnection.Get(); }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    Support::ILogger* GetLog() override { return m_log; }
    // Whether a cancelable connection call is running (SQLCancelHandle may reach the DSI connection).
    bool IsCancelable();
    Support::ICredentials* GetCredentials() { return m_credentials.Get(); }
    // The encoding of the ANSI entry points' text on this connection.
    Support::EncodingType GetAnsiEncoding() const { return m_ansiEncoding.load(std::memory_order_relaxed); }
    bool GetAsyncEnable();

    // Whether a task of the connection or of one of its statements is still running.
    bool HasRunningAsyncWork();
    // Whether a task of one of its statements is still running.
    bool HasRunningStatementTasks();

    // The count of the calls under way on the connection, its statements and descriptors, and the mark of
    // its end.
    PerThreadLife& GetLife() { return m_life; }
    // Why an end of the connection is refused.
    enum class EndRefusal
    {
        NONE,
        // A call on the connection or on one of its children was under way as it began, or was admitted
        // meanwhile (a poll).
        CALL_UNDER_WAY,
        // A statement holds an asynchronous task or waits for data at execution (or, for the free of the
        // connection, the connection runs a task).
        STATEMENTS_WORKING
    };
    // Whether an end of the connection that tried the ending mark (io_end) is refused: a call was under way
    // as it began or was admitted since, a statement holds an asynchronous task or waits for data at
    // execution, or (in_isConnectionFreed) a task of the connection runs. A refused end's mark is cleared
    // here, before anything is told. Once confirmed the answer does not change, since no call begins.
    EndRefusal IsEndRefused(HandleEnd<PerThreadLife>& io_end, bool in_isConnectionFreed);
    // Throws the refusal (HY010) of such an end.
    [[noreturn]] void RefuseEnd(const char* in_functionName, EndRefusal in_refusal);

  private:
    friend class CancelableConnectionSection;
    friend class NonCancelableConnectionSection;

    // Where an operation stands in the connection's order.
    enum class Order
    {
        // The connection lock exclusive.
        CONNECTION_LOCK,
        // The connection lock shared: a call that only reads the connection, beside others like it.
        CONNECTION_LOCK_SHARED,
        // The connection lock, skipped when the driver allows it (Driver::s_skipConnectionLock).
        CONNECTION_LOCK_SKIPPABLE,
        // Statement work in the transaction (TransactionWork): the gate shared, no connection lock.
        TRANSACTION_WORK,
        // An end or switch of the transaction: the gate exclusive, no connection lock, so that the calls that
        // do not touch the transaction never wait for the server's answer to it.
        TRANSACTION_END,
        // The gate exclusive, then the connection lock (SQLDisconnect).
        TRANSACTION_END_AND_CONNECTION_LOCK,
        // None: the call is refused before it touches anything (an end of the connection that found calls on
        // its children under way).
        REFUSAL
    };
    // How the frame of an operation locks, reports its steps and ends.
    enum class Section
    {
        CANCELABLE,
        NON_CANCELABLE,
        // Only the cancelable flag, set and cleared under the cancel lock (executions).
        FLAG_ONLY,
        // Neither: a statement's free, which may wait for the server (its DEALLOCATE) and so holds no lock
        // that the connection's other calls take; and the calls that hold the connection lock shared, which
        // reach nothing that a cancel could interrupt and so wait for no cancel, nor make one wait.
        NONE
    };
    struct Frame
    {
        const char* m_name;
        Order m_order;
        Section m_section;
        // Step names reported before and after the work; the second only when the work returned, if
        // m_isEndStepOnlyAfterReturn.
        const char* m_beginStep;
        const char* m_endStep;
        bool m_isEndStepOnlyAfterReturn;
        // The result is the warning flag only (SQL_SUCCESS or SQL_SUCCESS_WITH_INFO).
        bool m_isWarningFlagResult;
        // Extra flags of the operation frame (FRAME_NO_DATA).
        std::uint32_t m_flags;
    };

    // With in_statement the call is the statement's (SQLExecDirect, SQLExecute, a catalog function): its
    // failures and warnings are the statement's, and the connection's diagnostics are neither cleared nor
    // read.
    template <class TBody>
    SQLRETURN RunFrame(const Frame& in_frame, TBody&& in_body, Statement* in_statement = nullptr);
    // RunFrame's path for a frame on the connection's own handle that holds the connection lock shared with
    // no section and no steps (the reads: SQLGetConnectAttr, SQLGetInfo): the same order of work without the
    // branches and scope objects of the other frames. With in_readsOnlyKeptValues the body reads only values
    // the DSI connection keeps in slots of their own, each published whole and kept for the connection's
    // life (its information values and attributes), and the lock is not taken: such a read beside a change
    // finds the value before or after it, as it would just before or after the change.
    template <class TBody>
    SQLRETURN RunSharedFrame(const Frame& in_frame, bool in_readsOnlyKeptValues, TBody&& in_body);
    // The attributes whose change ends, begins or shapes the transaction: set under the gate held exclusive.
    bool IsTransactionAttribute(SQLINTEGER in_attribute);
    // Whether a statement waits for data at execution or holds an asynchronous call; HY010 when one does, or
    // did as the call began (in_wereStatementsWorking: the call then runs without the gate, and refuses).
    bool AreStatementsWorking();
    void RefuseWhileStatementsWork(const char* in_functionName, bool in_wereStatementsWorking);
    // SQLDisconnect with a transaction whose end failed, or one a catalog function began after a loss the
    // application has not ended (ConnectionTransactionManager::IsAbandonable): it is rolled back (once more),
    // and whether or not that succeeds the connection gives it up and disconnects. A rollback that fails is
    // told with 01002 (our record, then the failure itself): the data source may keep the transaction until
    // it ends it itself.
    void AbandonTransaction();
    // After SQLBrowseConnectW, SQLConnectW and SQLDriverConnectW returned.
    void OnConnectReturned(SQLRETURN in_result, bool in_isBrowse, bool in_isConnect);
    void UpdateLocale();
    void SetCancelableFlag(bool in_isCancelable);

    template <class TChild> void DestroyChild(Support::AutoPtr<TChild> in_child, bool in_unregister);

    // Declared before the DSI connection: destroyed after it, which borrows them and tells the transaction
    // manager of the data source's transactions.
    Support::AutoPtr<Support::ICredentials> m_credentials;
    ConnectionTransactionManager m_transactionManager;
    ConnectionStateManager m_stateManager;
    Support::AutoPtr<DSI::IConnection> m_dsiConnection;
    DiagManager m_diagMgr;
    Support::AutoPtr<ConnectionAttributes> m_attributes;
    Support::AutoPtr<ConnectionSettings> m_settings;
    Environment* m_environment;
    Support::ILogger* m_log;
    // Taken first, and never waited for: see HandleLife.h. Counted per thread: threads that share the
    // connection call it side by side.
    PerThreadLife m_life;
    // In the order of the ODBC layer's locks (see Statement.h): the transaction gate, the connection lock,
    // the cancel lock, the attribute store's, the statement list's, then the statements' locks; the cursor
    // names, child counts and information values last.
    TransactionGate m_transactionGate;
    ConnectionLock m_connectionLock;
    Support::CriticalSection m_cancelLock;
    Support::CriticalSection m_statementsLock;
    // Guards the statements' cursor names for the check that a new one is unique, and the list while it is
    // read for that check: a change of the list takes it under the statement-list lock. The check runs under
    // a statement's lock, which comes after the statement-list lock, and never takes another statement's.
    Support::CriticalSection m_cursorNamesLock;
    Support::CriticalSection m_explicitAppDescriptorsLock;
    Support::CriticalSection m_infoLock;
    Support::CriticalSection m_childCountsLock;
    std::vector<Support::AutoPtr<Statement>> m_statements;
    std::vector<Support::AutoPtr<AppDescriptor>> m_explicitAppDescriptors;
    std::map<SQLUSMALLINT, Support::AutoPtr<Support::AttributeData>> m_infoValues;
    std::string m_locale;
    std::uint32_t m_numChildStatementsInAsync = 0;
    std::uint32_t m_numChildStatementsInNeedData = 0;
    std::uint32_t m_defaultQueryTimeout = 0;
    // Set by a connect, read by the reads that take no lock (RunSharedFrame).
    std::atomic<Support::EncodingType> m_ansiEncoding;
    bool m_isCancelable = false;
    bool m_isDelayedAutocommitOff = false;
    bool m_asyncEnable = false;
};

// A statement call's work in the connection's transaction (its execution, prepare, catalog function, data at
// execution, move to the next result), on the thread that does it: the transaction gate held shared for the
// scope. An end of the transaction that the data source reported during other work (a transaction it no
// longer knew) is first told to the statements under the gate held exclusive, so that no statement works
// meanwhile and none begins the next transaction before every statement has learnt of the end.
class TransactionWork
{
  public:
    explicit TransactionWork(Connection& io_connection);
    ~TransactionWork();

    TransactionWork(const TransactionWork&) = delete;
    TransactionWork& operator=(const TransactionWork&) = delete;

  private:
    TransactionGate& m_gate;
};

// A connection call that SQLCancelHandle may interrupt: the connection is cancelable while it runs.
class CancelableConnectionSection
{
  public:
    explicit CancelableConnectionSection(Connection& io_connection);
    ~CancelableConnectionSection();

    CancelableConnectionSection(const CancelableConnectionSection&) = delete;
    CancelableConnectionSection& operator=(const CancelableConnectionSection&) = delete;

  private:
    Connection& m_connection;
};

// A connection call that nothing may interrupt: holds the connection's cancel lock while it runs.
class NonCancelableConnectionSection
{
  public:
    explicit NonCancelableConnectionSection(Connection& io_connection);
    ~NonCancelableConnectionSection();

    NonCancelableConnectionSection(const NonCancelableConnectionSection&) = delete;
    NonCancelableConnectionSection& operator=(const NonCancelableConnectionSection&) = delete;

  private:
    Connection& m_connection;
};
} // namespace Velmo::ODBC
