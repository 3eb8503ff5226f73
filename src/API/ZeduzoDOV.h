#pragma once
// The driver's client of the Trino REST protocol. The connection makes one for its own requests and every
// statement its own, so statements never share a libcurl handle. It builds each request from the
// connection's settings and session state (one snapshot per request), resends it while the server answers
// 503, or 502 or 504 when it cannot change data (a page, a query: a gateway may have forwarded it), bounds it
// by its deadline and the connection's timeouts, and offers the protocol's
// operations: submit a statement, fetch a page, cancel a query, abandon a query's pages (both DELETEs go
// through the connection's PRDeleteSender), read the server's information, run a statement to its end. Its
// page operations are the page step of PRPage.h.
//
// The statement body is the raw SQL text, as a stock server reads it; only when the server takes prepared
// statements in the body and the text names one is the body the JSON object {"query","preparedStatements"}.

#include "API/PRCancelFlag.h"
#include "API/PRPage.h"
#include "API/RESTAction.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Velmo::Support
{
class ErrorException;
class ILogger;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
class PRConnection;
struct PRConnectionSettings;

class ZeduzoDOV : public IPRPageSource
{
  public:
    // All three are borrowed; the connection may be null (no prepared statements, no session properties).
    // The share is the connection's (may be null).
    ZeduzoDOV(Support::ILogger* in_logger, PRConnectionSettings* in_settings, PRConnection* in_connection,
              CURLSH* in_share = nullptr);
    ~ZeduzoDOV() override;

    // A request to the URL (a path is put after the scheme and base), with the statement text's body and
    // headers when text is given.
    void CreateRequest(RESTRequest& out_request, const std::string& in_url, const PRCancelFlag* in_cancel,
                       std::string* in_responseBody, const std::string* in_text);

    // POSTs the statement; the caller parses the answer. Returns the status.
    std::int32_t Execute(const std::string& in_text, std::string& out_answer, const PRCancelFlag* in_cancel);
    // GETs a page. Returns the status.
    std::int32_t GetNext(const std::string& in_url, std::string& out_answer, const PRCancelFlag* in_cancel);

    // ---- The page step (PRPage.h)
    // Options that carry this client's settings, logger and connection.
    PRPageOptions MakePageOptions() const;
    // The POST of the statement, not read: the status, body and headers of the answer, and the transaction id
    // the POST carried.
    void PostPage(const std::string& in_text, PRPage& out_page, const PRPageOptions& in_options);
    // The POST of the statement, read into the page.
    void SubmitPage(const std::string& in_text, PRPage& out_page, const PRPageOptions& in_options);
    // The GET of a nextUri, not read: the status, body and headers of the answer (the page's transaction id
    // stays that of its query's POST).
    void GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options) override;
    // Runs the statement through its pages up to one that the options let through with a failure (a status,
    // an unreadable body, an "error"), or to the last; that page is left in out_page.
    void RunToEnd(const std::string& in_text, PRPage& out_page, const PRPageOptions& in_options);

    // The DELETE of a query (a cancel) and of a query's next page (a close). Through the connection's
    // PRDeleteSender, so that the caller never waits for the server's answer; without a connection, sent here
    // by the same rule. Never throw: failures are logged.
    void Cancel(const std::string& in_queryId);
    void ClearPendingQuery(const std::string& in_nextUri);
    // One DELETE request, its answer awaited for in_seconds at most (and within the connection's limit for
    // one request). Returns the status; a transfer failure or the time limit throws.
    std::int32_t DeleteOnce(RESTRequest& io_request, std::uint64_t in_seconds);

    Support::ILogger* GetLogger() const noexcept { return m_logger; }

    // The server's version from "/v1/info" into the settings; false (logged) when it could not be read.
    bool RetrieveServerInfo();

    // Runs the statement through every page; false with the failure's text when it failed (a query error,
    // or a status that is not 200, as "HTTP status <n>").
    bool ExecuteAndWait(const std::string& in_text, std::string& out_errorText);

    // "errorName : errorType : message" of a failed answer; out_text unchanged when the answer has no error.
    static void FormatQueryError(const std::string& in_answer, std::string& out_text);

    // The name of the prepared statement the text uses, if any ("EXECUTE IMMEDIATE" names none).
    static std::optional<std::string> FindPreparedStatementName(const std::string& in_text);

    // The headers of the last answer; a page step gives each page its own.
    const RESTResponseHeaders& GetResponseHeaders() const noexcept { return m_responseHeaders; }

    RESTAction& GetTransport() noexcept { return *m_transport; }

    // Whether the last statement POST ended (a cancel, a deadline) once sent whole, its answer handed over
    // to the connection: the server has the statement.
    bool IsPostHandedOver() const noexcept { return m_isPostHandedOver; }
    // Whether the last statement POST may have reached the server while its answer was not read (handed
    // over unanswered after a cancel or a deadline, its connection lost once it may have been written, a
    // gateway's 502 or 504 to a text that may change data): what the server did with it is not known.
    bool IsPostUnanswered() const noexcept { return m_isPostUnanswered; }

    // Whether a statement's POST may be sent again once it may have reached the server: a query, whose text
    // cannot change data. Any other is sent once (neither libcurl nor the resend of a 502 or 504 repeats it).
    static bool IsResendable(const std::string& in_text);

  private:
    enum class Operation
    {
        GET,
        POST
    };
    // The retry rule around one request, within the request's deadline and the connection's limit for one
    // request; transport errors end it at once.
    std::int32_t Send(Operation in_operation, RESTRequest& io_request);
    // A page's transfer: a cancel before it, or one that ended it, throws "OperationCanceledError".
    template <class Transfer>
    static void TransferPage(const PRPageOptions& in_options, Transfer&& in_transfer);
    // The POST of a statement: the audit line once, a failure through LogErrorAndThrow. The transaction id
    // the request carried goes to out_transactionId when given.
    std::int32_t PostStatement(const std::string& in_text, std::string& out_answer,
                               RESTResponseHeaders& out_headers, const PRCancelFlag* in_cancel,
                               const PRDeadline& in_deadline, std::string* out_transactionId = nullptr);
    [[noreturn]] void LogErrorAndThrow(const Support::ErrorException& in_error, const std::string& in_answer,
                                       std::int32_t in_status);
    std::string BuildUrl(const std::string& in_url) const;
    // Cancel and ClearPendingQuery: the DELETE handed to the connection's sender, or sent here.
    void SendDelete(const std::string& in_url, const char* in_what);
    // A statement's POST that its cancel or deadline ended once sent: the transport, its transfer kept, goes
    // to the connection's sender, which reads the answer and deletes the query it names; this client takes a
    // new transport. Without a connection the transfer ends unanswered. Never throws.
    // in_request: the statement's, for its transaction and text.
    void HandOverKeptAnswer(const char* in_what, const RESTRequest& in_request,
                            const std::string& in_text) noexcept;

    RESTResponseHeaders m_responseHeaders;
    PRConnection* m_connection;
    Support::ILogger* m_logger;
    std::unique_ptr<RESTAction> m_transport;
    PRConnectionSettings* m_settings;
    CURLSH* m_share;
    bool m_isAuditLineWritten = false;
    // The last statement POST was handed over unanswered (IsPostHandedOver).
    bool m_isPostHandedOver = false;
    // The last statement POST may have reached the server unanswered (IsPostUnanswered).
    bool m_isPostUnanswered = false;
};
} // namespace Velmo::Ravori
