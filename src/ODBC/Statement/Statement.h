#pragma once
// The object behind a statement handle. It owns the DSI statement, the attribute store, the diagnostics, the
// four implicit descriptors and the cursor name; its ODBC methods hand each call to the statement's current
// state (S1 to S10) inside the statement's lock and a cancelable or non-cancelable section.

#include "ODBC/Driver/HandleLife.h"
#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCHeaders.h"
#include "ODBC/Statement/IDescriptorDeleteListener.h"
#include "ODBC/Task/ODBCTaskContainer.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Variant.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace Velmo::DSI
{
class IDataEngine;
class IStatement;
} // namespace Velmo::DSI

namespace Velmo::Support
{
class ILogger;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class AppDescriptor;
class Connection;
class Descriptor;
class ImplParamDescriptor;
class ImplRowDescriptor;
class QueryManager;
class StatementAttributes;
class StatementState;

class Statement : public IDescriptorDeleteListener, public ODBCTaskContainer, public ObjectWithHandle
{
  public:
    // Creates the DSI statement, the attribute store, the implicit descriptors and the first state.
    explicit Statement(Connection* in_connection);
    ~Statement() override;

    // ODBC methods; each posts its failures on the statement's diagnostics.
    SQLRETURN SQLBindCol(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType, SQLPOINTER in_targetValue,
                         SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd);
    SQLRETURN SQLBindParameter(SQLUSMALLINT in_parameterNumber, SQLSMALLINT in_inputOutputType,
                               SQLSMALLINT in_valueType, SQLSMALLINT in_parameterType, SQLULEN in_columnSize,
                               SQLSMALLINT in_decimalDigits, SQLPOINTER in_parameterValue,
                               SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd);
    SQLRETURN SQLCancel();
    SQLRETURN SQLCloseCursor();
    SQLRETURN SQLColAttributeW(SQLUSMALLINT in_columnNumber, SQLUSMALLINT in_fieldIdentifier,
                               SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                               SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
    SQLRETURN SQLDescribeColW(SQLUSMALLINT in_columnNumber, SQLWCHAR* out_columnName,
                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                              SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                              SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
    SQLRETURN SQLDescribeParam(SQLUSMALLINT in_parameterNumber, SQLSMALLINT* out_dataType,
                               SQLULEN* out_parameterSize, SQLSMALLINT* out_decimalDigits,
                               SQLSMALLINT* out_nullable);
    SQLRETURN SQLExecDirectW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    SQLRETURN SQLExecute();
    SQLRETURN SQLExtendedFetch(SQLUSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset, SQLULEN* out_rowCount,
                               SQLUSMALLINT* out_rowStatusArray);
    // With in_isTask (an asynchronous task, which SQLCancel may end while it waits for the data source) a
    // cancelled fetch leaves every row of its row set for the next fetch, and a fetch that delivered rows
    // also waits until the move after them is ready, so that the next fetch can answer at once.
    SQLRETURN SQLFetch(bool in_isTask = false);
    SQLRETURN SQLFetchScroll(SQLSMALLINT in_fetchOrientation, SQLLEN in_fetchOffset, bool in_isTask = false);
    // Whether a fetch of the next row set in that orientation would answer without waiting for the data
    // source: also when it fails at once (no cursor).
    bool IsFetchReady(SQLSMALLINT in_fetchOrientation);
    SQLRETURN SQLFreeStmt(SQLUSMALLINT in_option);
    SQLRETURN SQLGetCursorNameW(SQLWCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                                SQLSMALLINT* out_nameLength);
    SQLRETURN SQLGetData(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType, SQLPOINTER out_targetValue,
                         SQLLEN in_bufferLength, SQLLEN* out_strLenOrInd);
    SQLRETURN SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                              SQLINTEGER* out_stringLength);
    SQLRETURN SQLMoreResults();
    SQLRETURN SQLNumParams(SQLSMALLINT* out_parameterCount);
    SQLRETURN SQLNumResultCols(SQLSMALLINT* out_columnCount);
    SQLRETURN SQLParamData(SQLPOINTER* out_value);
    SQLRETURN SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength);
    SQLRETURN SQLPutData(SQLPOINTER in_data, SQLLEN in_strLenOrInd);
    SQLRETURN SQLRowCount(SQLLEN* out_rowCount);
    SQLRETURN SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength);
    SQLRETURN SQLSetPos(SQLSETPOSIROW in_rowNumber, SQLUSMALLINT in_operation, SQLUSMALLINT in_lockType);
    SQLRETURN SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

    // Called by the connection's transaction manager (no diagnostics cleared) and by the connection's
    // catalog-function frame.
    SQLRETURN EndTransaction(SQLSMALLINT in_completionType, bool in_flag);
    SQLRETURN ExecuteCatalogFunction(std::int32_t in_catalogFunctionId,
                                     std::vector<Support::Variant>& io_arguments);

    // IDescriptorDeleteListener: an explicit descriptor in use is being freed; the implicit one takes over.
    void DropDescriptor(AppDescriptor* in_descriptor) override;

    Support::ILogger* GetLog() override { return m_log; }
    // The parent connection counts statements with asynchronous work; a task stored begins a call.
    void OnStartAsync() override;
    void OnFinishAsync() override;
    void OnStartSynchronousCall() override { BeginCall(); }
    void OnFinishSynchronousCall() override { EndCall(); }

    // The application's call under way, the one a cancel belongs to. A call begins when the dispatch takes it
    // on, synchronously or as a task, before it can wait for anything; a call that does not pass the dispatch
    // begins when its cancelable section opens. It ends when its body is over. A cancel issued while a call
    // is under way belongs to that call: nothing the call does clears it, and the next call does not see it.
    // BeginCall does nothing while a call is under way; whether it began one. in_isAsynchronous: the call
    // runs as a task (a synchronous call under way that became one is marked so).
    bool BeginCall(bool in_isAsynchronous = false) noexcept;
    // BeginCall for a synchronous call, and whether a cancel was issued during the call under way (after it
    // began), in one change of the call word.
    bool BeginCallNotingCancel(bool& out_isCancelRequested) noexcept;
    void EndCall() noexcept;
    // Whether a cancel was issued during the call under way.
    bool IsCancelRequested() noexcept;
    // When a cancel was issued during the call under way: whether that call runs as a task.
    std::optional<bool> GetCanceledCall() noexcept;
    // The statement lock, shared by the implicit descriptors.
    Support::CriticalSection& GetCriticalSection() { return m_criticalSection; }
    // Guards the state, the query manager and the cancel flags.
    Support::CriticalSection& GetCancelLock() { return m_cancelCriticalSection; }

    const Support::velmo_wstring& GetCursorName();
    // Under the connection's cursor-name lock (Connection::SetCursorNameForStatement).
    void SetCursorName(const Support::velmo_wstring& in_cursorName);
    // The name as another statement's check reads it: every change of a listed statement's name is made under
    // the connection's cursor-name lock, which the reader holds instead of this statement's lock.
    const Support::velmo_wstring& GetListedCursorName() const { return m_cursorName; }

    // The current application descriptors (implicit, or explicit ones of the same connection).
    void SetAPD(AppDescriptor* in_descriptor);
    void SetARD(AppDescriptor* in_descriptor);
    AppDescriptor* GetAPD() { return m_apd; }
    AppDescriptor* GetARD() { return m_ard; }
    AppDescriptor* GetImplicitAPD() { return m_implicitAPD.Get(); }
    AppDescriptor* GetImplicitARD() { return m_implicitARD.Get(); }
    ImplParamDescriptor* GetIPD() { return m_ipd.Get(); }
    ImplRowDescriptor* GetIRD() { return m_ird.Get(); }
    bool IsImplicitAPD(const Descriptor* in_descriptor) const;
    bool IsImplicitARD(const Descriptor* in_descriptor) const;

    // HY008 when a cancel was requested while the running operation could be cancelled.
    void CheckAndThrowCanceledOperation();
    bool IsCancelable();
    bool IsCursorOpen();

    bool IsPrepared() const { return m_isPrepared; }
    void SetIsPrepared(bool in_isPrepared) { m_isPrepared = in_isPrepared; }

    // The statement's data engine, created on first use.
    DSI::IDataEngine* GetDataEngine();

    // Replaces (and deletes) the query manager under the cancel lock; none also deletes the data engine.
    void SetQueryManager(Support::AutoPtr<QueryManager> in_queryManager);
    QueryManager* GetQueryManager() { return m_queryManager.Get(); }

    // Installs the next state (null keeps the current one) and tells the connection when a cursor opened or
    // closed, or the statement entered or left need-data.
    void TransitionState(Support::AutoPtr<StatementState> in_nextState);
    // The current state, as the state machine's checks see it.
    const StatementState* GetCurrentState() const { return m_state.Get(); }

    static bool IsCursorDefiningAttribute(SQLINTEGER in_attribute);

    // Whether a parameter of this SQL and C type cannot be sent in pieces: false only when both are
    // character or binary (SQL_C_DEFAULT counts as the SQL type does).
    static bool IsNonCharNonBinaryParam(const Support::SqlTypeMetadata* in_sqlType,
                                        const Support::SqlCTypeMetadata* in_cType);

    DSI::IStatement* GetDSIStatement() { return m_dsiStatement.Get(); }
    Connection* GetParentConnection() { return m_parentConnection; }
    // The count of the calls under way on the statement and its implicit descriptors, and the mark of its
    // free (HandleLife.h).
    OneWordLife& GetLife() { return m_life; }
    StatementAttributes* GetAttributes() { return m_attributes.Get(); }
    DiagManager& GetDiagManager() { return m_diagMgr; }
    std::int32_t GetODBCVersion() const { return m_diagMgr.GetODBCVersion(); }

  protected:
    // Sets the default cursor name from the handle.
    void OnHandleSet() override;

  private:
    friend class CancelableStatementSection;
    friend class NonCancelableStatementSection;

    enum class Section
    {
        NONE,
        CANCELABLE,
        NON_CANCELABLE
    };
    // Where a state call stands in the connection's order before it takes the statement lock.
    enum class Order
    {
        NONE,
        // Work in the connection's transaction (TransactionWork): the transaction gate held shared.
        TRANSACTION_WORK,
        // The connection lock, unless the driver lets statement calls skip it (SQLCloseCursor, SQLFreeStmt).
        CONNECTION_LOCK_SKIPPABLE
    };

    // The common shape of a state call: its place in the connection's order, the statement lock, the
    // section, the diagnostics cleared, the body (which calls the state), warnings folded into the code,
    // every failure posted as a diagnostic with SQL_ERROR.
    template <typename TBody>
    SQLRETURN RunStateCall(const char* in_functionName, Section in_section, Order in_order, TBody&& in_body);
    // The state call of a fetch or of SQLMoreResults, in a cancelable section, its waits for the data source
    // bounded as one call. A cancel issued during the call ends it with HY008 before it moves the cursor; a
    // call that fails after a cancel of its own ends the cursor (EndCursorAfterCancel); with
    // in_isRowSetFetch (SQLFetch, SQLFetchScroll) it sets the IRD's rows-fetched cell to 0.
    template <typename TBody>
    SQLRETURN RunCursorCall(const char* in_functionName, Order in_order, TBody&& in_body,
                            bool in_isRowSetFetch = false);
    // After a call on an open cursor during which a cancel was issued. A synchronous call (the cancel came
    // from another thread) closes the cursor, as the Driver Manager does when it passes such a cancel on, so
    // that both tell the same state. A task leaves the statement as it was before the call, as ODBC has it
    // for a cancelled asynchronous function (StatementStateCursor::SQLCancel). Failures are logged, never
    // thrown.
    void EndCursorAfterCancel(const char* in_functionName, bool in_isAsynchronous) noexcept;
    // Notes the cancel on the call under way; whether there is one.
    bool NoteCancel() noexcept;
    // Under the cancel lock: SQLCancel's answer when a call is under way (the cancel is noted on it and
    // passed to the state) or a task waits to be collected (too late to cancel); nothing when the statement
    // is idle.
    std::optional<SQLRETURN> CancelCallUnderway();
    // BeginCall, and the call word it left.
    std::uint8_t BeginCallWord(bool in_isAsynchronous, bool& out_isBegun) noexcept;
    // Under the statement lock: SQLCancel with no call under way, which acts on the statement's state.
    SQLRETURN CancelIdleStatement();
    // Under the cancel lock: the DSI statement is told that a cancel of an earlier call is spent; one of the
    // call under way stays.
    void SpendEarlierCancel();
    // The same, when the caller has read under the cancel lock whether the call under way was cancelled (the
    // answer stays while the lock is held: a cancel is noted under it).
    void SpendEarlierCancel(bool in_isCallCanceled);

    void CreateImplicitDescriptors();
    void UnregisterImplicitDescriptors();
    // Makes in_descriptor the current APD or ARD (io_current), moving the delete-listener registration.
    void ReplaceAppDescriptor(AppDescriptor*& io_current, AppDescriptor* in_descriptor);

    Support::AutoPtr<StatementState> m_state;
    Support::AutoPtr<DSI::IStatement> m_dsiStatement;
    Connection* m_parentConnection;
    OneWordLife m_life;
    Support::AutoPtr<StatementAttributes> m_attributes;
    DiagManager m_diagMgr;
    Support::ILogger* m_log = nullptr;
    Support::AutoPtr<ImplParamDescriptor> m_ipd;
    Support::AutoPtr<ImplRowDescriptor> m_ird;
    Support::AutoPtr<AppDescriptor> m_implicitAPD;
    Support::AutoPtr<AppDescriptor> m_implicitARD;
    AppDescriptor* m_ard = nullptr;
    AppDescriptor* m_apd = nullptr;
    // The locks of the ODBC layer are taken in this order: a thread that holds one takes only locks after it
    // (or enters again one it holds; the transaction gate excepted, which no thread takes twice).
    //   0. The lives of the handles' objects (HandleLife.h: the environment's, the connection's, the
    //      statement's, an explicit descriptor's), atomic words that no thread ever waits on: a call enters
    //      the lives of what could destroy its object under the driver's handle map's lock (held shared for
    //      the lookup, nothing else taken under it but a refusal's diagnostics, or a diagnostics read),
    //      before any lock below, and leaves them when it returns; SQLDisconnect, and SQLFreeHandle of the
    //      environment, the connection, the statement or a descriptor, mark the life they end before any lock
    //      below, and refuse (HY010) rather than wait. So an end never waits for a call (one waiting at the
    //      gate included), and never destroys an object whose call is under way.
    //   1. The driver's environment lock (allocating and freeing environments), an environment's lock
    //      (SQLEndTran on the environment reaches its connections).
    //   2. A connection's transaction gate (Connection::GetTransactionGate, TransactionGate.h).
    //   3. A connection's lock (Connection::GetConnectionLock; held shared by the calls that only read the
    //      connection, which take none of the locks of this level but the attribute store's), then its cancel
    //      lock (the section of a connection call), then its attribute store, then its statement list
    //      (ForEachStatement calls each statement under it).
    //   4. m_criticalSection, the statement lock, which the implicit descriptors share; then the locks of
    //      explicit descriptors (the APD's before the IPD's).
    //   5. m_cancelCriticalSection, the cancel lock.
    //   6. The statement's attribute store, then the task container lock (ODBCTaskContainer).
    //   7. Last, with nothing taken under them but what follows them here: the connection's cursor names,
    //      child counts and information values; its state manager; its transaction manager's begin lock, then
    //      its flags' lock, then the environment's transaction lock; the diagnostics; a task's result.
    //
    // The connection's transaction is ordered by the gate alone. Every statement call that may begin the
    // transaction or send a request in it holds the gate shared for its work (TransactionWork), on the thread
    // that does the work (a task's thread for an asynchronous call), before its statement lock: SQLPrepare,
    // SQLExecDirect, SQLExecute, SQLParamData, SQLPutData, the catalog functions, and SQLFreeHandle of a
    // statement (the DEALLOCATE of its prepared statement); not SQLMoreResults, which moves among the results
    // the execution brought and sends nothing. These run side by side, on one
    // statement each, and take no connection lock, so no connection call waits for their server round trips.
    // The first to find no transaction in manual-commit mode begins it; the others wait for that begin and
    // work in the same transaction. What ends or switches the transaction holds the gate exclusive, and holds
    // no connection lock while the data source answers: SQLEndTran from the connection or the environment,
    // SQL_ATTR_AUTOCOMMIT (whose commit and the new mode are one step under the gate), SQL_ATTR_TXN_ISOLATION
    // and SQL_ATTR_ACCESS_MODE in manual-commit mode, SQL_ATTR_RESET_CONNECTION, and SQLDisconnect (which
    // first marks the connection ending, so that it refuses rather than waits for the work under way, then
    // takes the connection lock). An end waits for the work under way, and no work enters while it waits or
    // runs, so no request carries the id of a transaction that is ending or has ended, and an end sees the
    // statements as the work left them: one that waits for data at execution, or holds an asynchronous call,
    // makes SQLEndTran, SQLSetConnectAttr and SQLDisconnect answer HY010. In autocommit mode no transaction
    // is open, SQLEndTran does not take the gate, and the work waits only for a switch of the mode. An end
    // that the data source reports during the work (a COMMIT or ROLLBACK sent as SQL) is told to the
    // statements when the next work enters, under the gate held exclusive, and so never while a statement
    // works in the next transaction. A transaction the data source lost (it no longer knew it) is told only
    // at the application's end of the transaction (ConnectionTransactionManager.h): the results other
    // statements hold stay theirs.
    //
    // A statement's call begins a transaction under the statement lock, and the DSI connection reports the
    // transactions a running statement begins or ends, so the transaction manager comes after the statement
    // locks and hands the end of a transaction to the statements without its own lock. No call holds the
    // container lock while it runs: it is taken to look at or change the task, the execution mode and the
    // synchronous-call flag, and left before the statement's operation. A cancelable call holds the cancel
    // lock only between its steps; a call that cannot be cancelled holds it throughout, and a cancel comes
    // after it (but SQLGetData, which a cancel must reach to close the cursor, holds it only to close).
    // SQLCancel takes the cancel lock and, under it, the container lock, each briefly; it never enters the
    // gate, and only with no call under way does it act under the statement lock, which it tries without
    // waiting (SQLCancel). So a cancel never waits for a lock that the call it cancels holds.
    Support::CriticalSection m_criticalSection;
    Support::CriticalSection m_cancelCriticalSection;
    // A cancel that the DSI statement was told of and not yet told is spent.
    bool m_cancelRequested = false;
    bool m_isCancelable = false;
    // The call under way, one word read and changed atomically (no lock: it changes on every call, and
    // SQLCancel reads it from another thread): CALL_UNDERWAY while a call runs, CALL_ASYNCHRONOUS when it runs
    // as a task, CALL_CANCELED when a cancel was issued during it. A call begins without a cancel and its end
    // clears the word, so a cancel belongs to the call it was issued during.
    static constexpr std::uint8_t CALL_UNDERWAY = 1;
    static constexpr std::uint8_t CALL_ASYNCHRONOUS = 2;
    static constexpr std::uint8_t CALL_CANCELED = 4;
    std::atomic<std::uint8_t> m_call{0};
    Support::velmo_wstring m_cursorName;
    bool m_isPrepared = false;
    Support::AutoPtr<DSI::IDataEngine> m_dataEngine;
    Support::AutoPtr<QueryManager> m_queryManager;
};

// An operation SQLCancel may interrupt: the statement is cancelable while the section is open (in_open false:
// the section does nothing). It begins a call when none is under way (and ends it when it closes); a cancel
// of an earlier call is spent, one of the call under way stays.
class CancelableStatementSection
{
  public:
    explicit CancelableStatementSection(Statement& io_statement, bool in_open = true);
    ~CancelableStatementSection();

    CancelableStatementSection(const CancelableStatementSection&) = delete;
    CancelableStatementSection& operator=(const CancelableStatementSection&) = delete;

    // Whether a cancel of the call under way had been issued when the section opened (as
    // Statement::CheckAndThrowCanceledOperation would have found then); false for a section not open.
    bool IsCancelRequested() const noexcept { return m_isCancelRequested; }

  private:
    Statement& m_statement;
    bool m_isOpen;
    bool m_isCallBegun = false;
    bool m_isCancelRequested = false;
};

// An operation nothing may interrupt: holds the statement's cancel lock while it runs, so SQLCancel waits. A
// cancel of an earlier call is spent.
class NonCancelableStatementSection
{
  public:
    explicit NonCancelableStatementSection(Statement& io_statement);
    ~NonCancelableStatementSection();

    NonCancelableStatementSection(const NonCancelableStatementSection&) = delete;
    NonCancelableStatementSection& operator=(const NonCancelableStatementSection&) = delete;

  private:
    Statement& m_statement;
};
} // namespace Velmo::ODBC
