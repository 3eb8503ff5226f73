#pragma once
// The Trino driver's statement and its data engine. The statement owns a REST client of its own, numbers the
// statements prepared on the server, runs statements without output to their last page, and applies to the
// connection the session side effects that a finished statement reports through "updateType".

#include "API/PRCancelFlag.h"
#include "API/PRPage.h"
#include "API/RESTAction.h"
#include "API/ZeduzoDOV.h"
#include "DSI/Client/DSIDataEngine.h"
#include "DSI/DSIStatement.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::Ravori
{
class PRConnection;
class PRJsonDocument;
struct PRConnectionSettings;

class PRStatement : public DSI::DSIStatement
{
  public:
    PRStatement(PRConnection* in_connection, PRConnectionSettings* in_settings);
    ~PRStatement() override;

    Support::AutoPtr<DSI::IDataEngine> CreateDataEngine() override;

    // The connection's next prepared-statement number (0 for its first).
    std::int64_t GetNextStatementId();

    // Applies the updateType of a finished statement with the response headers gathered from its pages.
    void HandleUpdateType(const std::string& in_updateType, const PRJsonDocument& in_document,
                          const RESTResponseHeaders& in_headers);

    // Follows an answer from its first page, read but not yet checked (PRPage.h), to its last page in the
    // foreground, each page checked for the server's error and its warnings posted, and applies its
    // updateType once at the end; the waits end with the deadline. The query id ("id") goes to in_onQueryId
    // as soon as it is known. Gives the affected-row count of the page that carries it: data[0][0] read by
    // the first column's type, else the page's "updateCount"; -1 when none tells it. A count that can't be
    // read ("RowsEffectedParseError") is thrown once the answer has been followed to its end. A caller that
    // read earlier pages of the answer passes the headers gathered from them and the warnings it posted, so
    // that the updateType sees every page's headers and no warning is posted twice.
    std::int64_t DrainAnswer(PRPage& io_page, Support::IWarningListener* in_listener,
                             const PRCancelFlag* in_cancel, const PRDeadline& in_deadline,
                             const std::function<void(const std::string&)>& in_onQueryId,
                             RESTResponseHeaders* io_headers = nullptr,
                             std::unordered_set<std::string>* io_postedWarnings = nullptr);

    // Where the wait of one call of the application ends: its SQL_ATTR_QUERY_TIMEOUT from now (HYT00), or,
    // within a call the ODBC layer or a CallDeadline brackets, where the call's does.
    PRDeadline GetQueryDeadline();

    // Between them one deadline bounds every wait of the statement, so that the timeout bounds a call that
    // waits several times (a fetch over several pages, a catalog function's queries) as a whole. A call
    // inside another keeps the outer deadline.
    void NotifyCallBegin() override;
    void NotifyCallEnd() override;

    // A cancel of the application's call also ends the queries that a catalog function runs for it (the
    // statement's own query the ODBC layer reaches itself); a query of the call registered after the cancel
    // is cancelled at once. Cleared for the next call.
    void NotifyCancel() override;
    void NotifyCancelCleared() override;
    // A catalog source's query registers for as long as it may wait for the server, a prepare's executor
    // while it prepares and describes.
    void AddCallQuery(DSI::IQueryExecutor* in_executor);
    // Set while the cancel of the application's call stands (NotifyCancel until NotifyCancelCleared): the
    // flag of a request made for the call by no query executor (the probe of the server's prepare support).
    const PRCancelFlag* GetCallCancel() const noexcept { return &m_callCancel; }
    void RemoveCallQuery(DSI::IQueryExecutor* in_executor) noexcept;

    // A call's deadline for the scope (NotifyCallBegin and NotifyCallEnd).
    class CallDeadline
    {
      public:
        explicit CallDeadline(PRStatement& io_statement) : m_statement(io_statement)
        {
            m_statement.NotifyCallBegin();
        }
        ~CallDeadline() { m_statement.NotifyCallEnd(); }
        CallDeadline(const CallDeadline&) = delete;
        CallDeadline& operator=(const CallDeadline&) = delete;

      private:
        PRStatement& m_statement;
    };

    // A query of the call registered for the scope (AddCallQuery and RemoveCallQuery).
    class CallQueryScope
    {
      public:
        CallQueryScope(PRStatement& io_statement, DSI::IQueryExecutor* in_executor)
            : m_statement(io_statement), m_executor(in_executor)
        {
            m_statement.AddCallQuery(m_executor);
        }
        ~CallQueryScope() { m_statement.RemoveCallQuery(m_executor); }
        CallQueryScope(const CallQueryScope&) = delete;
        CallQueryScope& operator=(const CallQueryScope&) = delete;

      private:
        PRStatement& m_statement;
        DSI::IQueryExecutor* m_executor;
    };

    // Cancels the query on the server: a DELETE of its id, handed to the connection's sender (it touches no
    // transfer of the statement's client, which may be in one on another thread) and never waited for.
    // Nothing for an empty id; failures are logged.
    void CancelQuery(const std::string& in_queryId);

    // The response headers to keep from one page: a header a later page repeats wins.
    static void MergeHeaders(const RESTResponseHeaders& in_page, RESTResponseHeaders& io_gathered);

    ZeduzoDOV& GetClient() noexcept { return *m_client; }
    PRConnection& GetConnection() noexcept { return *m_connection; }
    PRConnectionSettings& GetSettings() noexcept { return *m_settings; }

  private:
    PRConnection* m_connection;
    PRConnectionSettings* m_settings;
    std::unique_ptr<ZeduzoDOV> m_client;
    // The deadline of the call under way, and how many brackets of it are open.
    std::optional<PRDeadline> m_callDeadline;
    std::uint32_t m_callDepth = 0;
    // SQL_ATTR_QUERY_TIMEOUT as the last outermost call read it, and the property version it was read at.
    std::optional<std::uint64_t> m_callTimeoutVersion;
    std::uint64_t m_callTimeout = 0;
    // Guards the two fields after it: a cancel comes from another thread. Taken under the ODBC statement's
    // cancel lock (never the connection's lock); under it a query executor's cancel lock, then its result
    // sets' locks (a result set's before those of the describe it runs).
    std::mutex m_callQueryLock;
    std::vector<DSI::IQueryExecutor*> m_callQueries;
    bool m_isCallCanceled = false;
    PRCancelFlag m_callCancel;
};

class PRDataEngine : public DSI::DSIDataEngine
{
  public:
    explicit PRDataEngine(PRStatement* in_statement);
    ~PRDataEngine() override;

    using DSI::DSIDataEngine::MakeNewMetadataTable;
    Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(
        DSI::DSIMetadataTableID in_tableId, const DSI::DSIMetadataRestrictions& in_restrictions,
        const Support::velmo_wstring& in_escapeChar, const Support::velmo_wstring& in_identifierQuoteChar,
        bool in_filterAsIdentifier) override;

    using DSI::DSIDataEngine::Prepare;
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::velmo_wstring& in_sqlQuery) override;

    // The text to run for the application's text: exactly "SHOW SCHEMAS FROM <one unquoted name>" names the
    // catalog quoted (a dash in a catalog name needs the quotes), everything else unchanged.
    static std::string RewriteShowSchemas(const std::string& in_text);

  private:
    // After the prepare failed: the probe of the server's prepare support, if it is not known yet; rethrows
    // the failure unless the probe found prepare or describe support gone (the prepare is then tried again).
    void ProbeAfterFailure(const std::exception_ptr& in_failure, bool in_wasPrepareSupported,
                           bool in_wasDescribeSupported);

    PRStatement* m_prStatement;
};
} // namespace Velmo::Ravori
