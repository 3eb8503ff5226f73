#pragma once
// The Trino connection: its settings record, the connect (settings, kinit, connection test, server version,
// connection properties), and the session state Trino keeps on the client side: prepared statements by name,
// session properties, the transaction flags. Statements report what the server changed; the REST client
// reads the registries for its request headers.
//
// The settings record (PRConnectionSettings) is written by the connect alone; what statements and requests
// change of it while statements run (catalog, schema, roles, session properties, the transaction, the access
// token, the Kerberos probe) is its session (PRSession): one immutable record, taken whole by each reader and
// replaced whole by each writer, so that a request, a catalog call or a log line reads one consistent state.
//
// Locks: one each for the prepared statements, the capabilities, kinit, and the DELETE sender; the
// transaction's bookkeeping's own (PRTransactionLedger); the catalog writers' lock; the session's own lock.
// The order where two are held: the catalog writers' lock, then the DSI properties' lock (inside
// SetProperty), then the session lock; the bookkeeping's lock, then the session lock. The session lock is
// innermost and taken for a copy only. No other lock is held while another is taken, and none while the ODBC
// layer's transaction listener or SetProperty is called, but the catalog writers' lock around SetProperty of
// the current catalog. SQLSetConnectAttr comes in holding the ODBC layer's attributes lock of the connection,
// which its readers (SQLGetConnectAttr) hold around the DSI properties' lock: that lock comes before all of
// these. Under the catalog writers' lock only the DSI properties' and the session lock are taken, so a
// statement's USE may take it whatever it holds.

#include "API/PRDeadline.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRTransaction.h"
#include "DriverSupport/Core/DSCommonConnection.h"
#include "Support/Exceptions/ErrorException.h"

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velmo::Ravori
{
class PRCacheAccessToken;
class PRDeleteSender;
class RESTAction;

class PRConnection : public DriverSupport::DSCommonConnection
{
  public:
    // The credentials are borrowed (may be null).
    PRConnection(DSI::DSIEnvironment* in_environment, Support::ICredentials* in_credentials);
    ~PRConnection() override;

    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    // Ends the hold that a lost transaction put on new statements (PRSessionState::m_isTransactionLost).
    void EndLostTransaction() override;
    void Disconnect() override;
    // The current catalog also becomes the catalog the requests send, once the DSI layer accepted and stored
    // it (a new one clears the schema, an empty one changes neither); a catalog with CR, LF or NUL, which
    // would end its header line, is refused. The connection timeout is kept for the requests of every thread.
    void SetProperty(std::int32_t in_key, Support::AutoPtr<Support::AttributeData> in_value) override;
    // What a USE answered: the catalog (when given) as SetProperty takes it, and the schema (when given), in
    // one replacement of the session, so that no reader sees the new catalog with a schema of the old one.
    void ApplyUse(const std::string& in_catalog, const std::string& in_schema);
    Support::AutoPtr<DSI::IStatement> CreateStatement() override;
    // The ODBC escapes and TOP clause of a SELECT in Trino form; a text that can't be rewritten is logged and
    // passed on unchanged, so that the server reports what is wrong with it.
    void ToNativeSQL(const Support::velmo_wstring& in_sqlText,
                     Support::velmo_wstring& out_nativeSqlText) override;

    // The connection's own log, made on first use and named from the product and a per-load number; its
    // level and folder come from the connect's settings.
    Support::ILogger* GetLog() override;
    DriverSupport::DSLogger* GetConnectionLogger() override;

    void HandleConnect(const DSI::DSIConnSettingRequestMap& in_settings) override;
    // SQL_ATTR_RESET_CONNECTION, after the DSI defaults were stored: the settings of the end of the connect
    // (roles, catalog, schema and transaction changes made since are gone), no prepared statement and no
    // session property, and every property the connect published, published again.
    void HandleDoReset() override;
    // The settings a prompt of a driver connect offers: Host required, Port and the driver's options, the
    // proxy and TLS keys, and UID and PWD required under LDAP (else UID optional); empty values accepted.
    void HandleUpdateConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                        DSI::DSIConnSettingResponseMap& io_response) override;

    // Whether a dialog can complete a connect's settings: with a window and a set-up that can show one now.
    bool CanPromptDialog(const DSI::DSIConnSettingRequestMap& in_settings) override;
    // Shows the prompt over the request's settings (ShowPromptDialog); false when it was cancelled, the
    // settings then unchanged.
    bool PromptDialog(DSI::DSIConnSettingResponseMap& io_response, DSI::ConnectionSettingsRequest& io_request,
                      std::intptr_t in_parentWindow, bool in_isRequiredOnly) override;
    using DSI::DSIConnection::PromptDialog;

    // A Trino connection keeps its transactions: IgnoreTransactions is neither read nor offered, only logged.
    void ReadIgnoreTransactions(const DSI::DSIConnSettingRequestMap& in_settings,
                                const DriverSupport::DSConnSettingProperties& in_properties) override;
    void VerifyIgnoreTransactions(const DSI::DSIConnSettingRequestMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& io_response) override;

    const PRConnectionSettings& GetSettings() const noexcept { return m_settings; }
    PRConnectionSettings& GetSettings() noexcept { return m_settings; }

    // ---- Prepared statements ("PreparedStatementAlreadyExistsError", "PreparedStatementNotFoundError").
    void AddPreparedStatement(const Support::velmo_wstring& in_name, const Support::velmo_wstring& in_text);
    void RemovePreparedStatement(const Support::velmo_wstring& in_name);
    Support::velmo_wstring GetPreparedStatement(const Support::velmo_wstring& in_name);
    // 0 for the first of the connection.
    std::int64_t NextPreparedStatementNumber();

    // ---- Session properties (in the settings' session); the last value of a name wins.
    void SetSessionProperty(const Support::velmo_wstring& in_name, const Support::velmo_wstring& in_value);
    void RemoveSessionProperty(const Support::velmo_wstring& in_name);
    // A copy of the current session's.
    std::map<Support::velmo_wstring, Support::velmo_wstring> GetSessionPropertiesSnapshot();

    // ---- What the server reported of transactions.
    void NotifyBeginTransaction();
    // True after COMMIT, false after ROLLBACK. in_forgottenId: only when the connection's transaction is
    // still the one of that id (see ForgetTransaction).
    void NotifyEndTransaction(bool in_isCommitted, const std::string* in_forgottenId = nullptr);
    // The server answered a request that carried the transaction id that it does not know the transaction (it
    // restarted, the transaction expired or a failed COMMIT ended it): when the connection's transaction is
    // still that one, it ends here as rolled back, so that no later request carries its id. Nothing when the
    // request carried none, or when that transaction has ended already and another may have begun since: a
    // late answer to a request sent before a COMMIT never ends the transaction begun after it.
    void ForgetTransaction(const std::string& in_transactionId);

    // Runs one statement text for the connection itself, through every page of its answer, and applies the
    // transaction and session headers the answer carried, under the cancel flag and deadline given (none:
    // the connection timeout alone). A failed query throws the server's error; out_outcome, when given, is
    // the request's outcome (PRTransactionLedger::OutcomeOf) and out_transactionId the transaction it
    // carried.
    void ExecuteDirect(const std::string& in_text, PRRequestOutcome* out_outcome = nullptr,
                       const PRCancelFlag* in_cancel = nullptr, const PRDeadline& in_deadline = PRDeadline(),
                       std::string* out_transactionId = nullptr);

    // A statement text that begins or ends a transaction (COMMIT, ROLLBACK), run for a statement's call under
    // its cancel flag and deadline by in_run (which answers the row count and sets the outcome and the
    // transaction carried), accounted as SQLEndTran's end: an unknown outcome ends the transaction on the
    // driver's side and fails with 08007; a commit after a statement whose outcome is unknown runs ROLLBACK
    // instead and fails with 25S03. Other texts run as they are.
    std::int64_t RunTransactionText(
        const std::string& in_text,
        const std::function<std::int64_t(const std::string&, PRRequestOutcome&, std::string&)>& in_run);

    // Before a statement's request: the transaction's START TRANSACTION, when due, under the request's cancel
    // flag and deadline (PRTransactionLedger::SendDueBegin).
    void SendDueBegin(const std::string& in_text, const PRCancelFlag* in_cancel,
                      const PRDeadline& in_deadline);

    // ---- Statements whose call ended before the server's answer (a cancel, a query or connection timeout)
    // once the server had them: the application was told they failed, yet their work may be in the
    // transaction they carried, which a commit then must not make durable (EndTransaction rolls it back
    // instead). A query, or a statement that changes no data, never counts.
    // The statement's answer was lost after the server took it (its pages were being read).
    void NoteUnansweredStatement(const std::string& in_transactionId, const std::string& in_text);
    // The statement's POST is awaited by the DELETE sender: NoteLateAnswer follows. Answers whether it
    // counts (the caller then reports its late answer).
    bool NoteAwaitedStatement(const std::string& in_transactionId, const std::string& in_text);
    // The late answer of an awaited statement or end of transaction, as far as it was read.
    void NoteLateAnswer(const std::string& in_transactionId, PRLateAnswer in_answer);

    // Learns the server's version through an ordinary statement, "SELECT version()" run at once, and parses
    // it into the settings. A query the server fails is logged, not thrown.
    void RetrieveServerVersion();

    // The connection's libcurl share: DNS, TLS sessions, connections and cookies of all its transports.
    CURLSH* GetShare() noexcept { return m_share.get(); }

    // Hands a DELETE (a cancel's or a close's) to the connection's sender, started on first use: the caller
    // never waits for the server's answer (PRDeleteSender.h). Never throws.
    void SendDelete(const std::string& in_url, const char* in_what) noexcept;

    // Hands a transport whose statement POST is kept (cancelled or late once sent) to the connection's
    // sender, which reads the answer and deletes the query it names (PRDeleteSender::Adopt). During the
    // connect the transfer ends unanswered: the connect's own statements are not the application's queries,
    // and a failed connect waits for nothing. Never throws.
    // in_transactionId and in_text: those of the statement (NoteAwaitedStatement).
    void AdoptKeptAnswer(std::unique_ptr<RESTAction> in_transport, const char* in_what,
                         const std::string& in_transactionId, const std::string& in_text) noexcept;

    // Where a request that starts now must have its answer: during the connect, the end of the login timeout
    // (SQL_ATTR_LOGIN_TIMEOUT, HYT00); afterwards the connection timeout (SQL_ATTR_CONNECTION_TIMEOUT, HYT01)
    // from now. Without them, never.
    PRDeadline GetRequestDeadline() const;

  protected:
    // The prompt itself: shows the main set-up dialog over the request's settings, as a modal child of the
    // parent window, and writes what the user confirmed back through the request's SetSetting and
    // RemoveSetting (PRConnectionPrompt). Answers whether the user confirmed.
    virtual bool ShowPromptDialog(DSI::ConnectionSettingsRequest& io_request, std::intptr_t in_parentWindow,
                                  bool in_isRequiredOnly);

  private:
    struct ShareLocks
    {
        std::mutex m_locks[CURL_LOCK_DATA_LAST];
    };
    struct ShareDeleter
    {
        void operator()(CURLSH* in_share) const noexcept { curl_share_cleanup(in_share); }
    };

    // The OIDC token cache: stores a token given in the settings, or reads the cached one.
    void UseAccessTokenCache();
    // A new share for this connect's transports.
    void CreateShare();
    // Ends the DELETE sender (its grace for what is queued) before the share or the settings change.
    void StopDeleteSender() noexcept;
    // The session state statements build up (prepared statements, session properties, the transaction and
    // its flags): none after a connect, a reset or a disconnect.
    void ClearSessionState();
    // Commit and Rollback: sends the statement unless autocommit is forced on. A commit of a transaction
    // that a statement may have changed unbeknown to the application (m_unsureWork) rolls back and fails
    // (25S03); an end whose call ended before the server's answer ends the transaction on the driver's side
    // and fails with its outcome unknown (08007).
    void EndTransaction(const char* in_function, const char* in_statement);
    // The end's outcome is unknown: the transaction ends on the driver's side (the ODBC layer told when
    // in_isCall is false, the ending call telling it otherwise), and the error to throw (08007, or 25S03 for
    // a commit that rolled back instead).
    Support::ErrorException EndUnknown(const std::string& in_transactionId, const std::string& in_asked,
                                       bool in_isUnsure, bool in_isCall,
                                       const Support::ErrorException& in_error);
    void SetConnectionPropertyValues();
    void SetDBMSProperties();
    void SetUInt32Property(std::int32_t in_key, std::uint32_t in_value);
    void SetUInt16Property(std::int32_t in_key, std::uint16_t in_value);
    void SetWStringProperty(std::int32_t in_key, const Support::velmo_wstring& in_value);
    // The connection test ("SELECT version()", then "/v1/info"), with its Kerberos fallbacks.
    void RunConnectionTest();
    // After the connection test: a token a browser sign-in obtained goes into the token cache.
    void StoreSignedInToken();
    // Posts a warning to the connection's listener, if it has one.
    void PostConnectionWarning(const char16_t* in_key);

    // First, so that it outlives every member that logs while it is destroyed. Made on first use under
    // m_logLock (not std::call_once, whose thread-local bookkeeping ThreadSanitizer reports as a race once a
    // thread that made a logger has ended and its thread storage is reused); m_logReady is its pointer once
    // made.
    std::mutex m_logLock;
    std::atomic<DriverSupport::DSLogger*> m_logReady{nullptr};
    Support::AutoPtr<DriverSupport::DSLogger> m_log;

    std::mutex m_preparedStatementsLock;
    std::int64_t m_preparedStatementCounter = -1;
    std::mutex m_capabilitiesLock;
    // Held by the writers of the current catalog (SetProperty, ApplyUse) across the DSI property and the
    // session, so that both end with the same writer's catalog.
    std::mutex m_catalogWriteLock;
    PRConnectionSettings m_settings;
    PRConnectionSettings m_initialSettings;
    std::map<Support::velmo_wstring, Support::velmo_wstring> m_preparedStatements;
    // The transaction's bookkeeping: every request that can begin, change or end it is accounted there.
    PRTransactionLedger m_ledger;
    std::mutex m_kinitLock;
    std::unique_ptr<PRCacheAccessToken> m_accessTokenCache;
    // Declared before the share, which its lock callbacks use.
    std::unique_ptr<ShareLocks> m_shareLocks;
    std::unique_ptr<CURLSH, ShareDeleter> m_share;
    // Seconds; 0 for none.
    std::atomic<std::uint32_t> m_connectionTimeout{0};
    // The end of the login while a connect runs; read by the requests of the connect's statements too.
    mutable std::mutex m_loginLock;
    PRDeadline m_loginDeadline;
    bool m_isConnecting = false;
    // Last, so that its thread ends before the share and the settings it uses go; stopped at the disconnect.
    std::mutex m_deleteSenderLock;
    std::unique_ptr<PRDeleteSender> m_deleteSender;
};
} // namespace Velmo::Ravori
