#pragma once
// The driver's HTTP transport: one libcurl easy handle per REST client, reused for every request, joined to
// its connection's share (DNS, TLS sessions, connections, cookies). It puts the connection's settings on the
// handle (user agent, proxy, TLS, authentication, cookies, tracing), sends one request, collects the answer
// body and the session headers of the answer, follows redirects itself when they are allowed, and raises the
// driver's errors for transport failures, refused authentication, unexpected statuses and a request's
// deadline. An OIDC connection whose request is refused signs in through the browser (RESTActionSignIn.cpp:
// the challenge's sign-in page opened, the token server polled on a handle of its own) and sends the request
// once more with the new token.
//
// The trace of a transfer (LogLevel 6) never shows a credential: the Authorization line and the challenge of
// the main handle are masked, and so is the token address the sign-in handle asks (whoever holds it can
// collect the token).
//
// Every transport hands libcurl its own copy of the connection's TLS settings, because the TLS callbacks
// record each handshake's findings in it and statements of one connection handshake in parallel.

#include "API/PRCancelFlag.h"
#include "API/PRDeadline.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/ThirdParty/DSCURLUtils.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
class ILogger;
class OpenerExit;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
struct PRConnectionSettings;

enum RESTMethod : std::int32_t
{
    REST_DELETE = 0,
    REST_GET = 1,
    REST_POST = 2,
    REST_PUT = 3
};

// The most bytes of session headers one answer may leave in its capture; more fails the request.
inline constexpr std::size_t MAX_CAPTURED_HEADER_BYTES = 1024 * 1024;

// The most bytes of one answer of the sign-in's token server; more fails the sign-in.
inline constexpr std::size_t MAX_TOKEN_ANSWER_BYTES = 1024 * 1024;

// The longest single wait of a transfer for its connection. A cancel wakes the wait and libcurl shortens it
// to its own timers (the request's time limit among them), so this bound is only a backstop: a transfer the
// server holds (a page's long poll) wakes about once a minute.
inline constexpr std::chrono::milliseconds MAX_TRANSFER_WAIT{60000};

// The driver-wide setting that names the program opening the sign-in page in place of xdg-open; it is run as
// {program, URL}.
inline constexpr char BROWSER_OPENER_SETTING[] = "BrowserOpener";

// The session and statement headers one answer carried, captured per request.
struct RESTResponseHeaders
{
    // The last value of each of these headers, without its line end; empty when absent.
    std::string m_addedPrepare;
    std::string m_deallocatedPrepare;
    std::string m_setSession;
    std::string m_clearSession;
    std::string m_startedTransactionId;
    // X-Trino-Set-Catalog and X-Trino-Set-Schema (USE).
    std::string m_setCatalog;
    std::string m_setSchema;
    bool m_clearTransactionId = false;
    // Every X-Trino-Set-Role value, each followed by ";".
    std::string m_setRoles;
    // The WWW-Authenticate lines, whole.
    std::string m_authenticate;
    // The Location of a redirect.
    std::string m_location;
    // Whether any answer of the transfer (an authentication round included) offered Negotiate.
    bool m_wasNegotiateOffered = false;
    // The bytes captured so far (bounded by MAX_CAPTURED_HEADER_BYTES).
    std::size_t m_capturedBytes = 0;
    bool m_isOverflowed = false;

    // One header line as libcurl hands it over (with its line end). Returns false when the capture bound is
    // passed.
    bool Capture(const char* in_line, std::size_t in_length);
};

// One HTTP request, built by the REST client.
struct RESTRequest
{
    // Complete header lines ("Name: value"), sent in this order.
    std::vector<std::string> m_headers;
    std::string m_url;
    std::string m_contentType;
    std::string m_accept;
    // The POST body, the query string of a GET, or the upload of a PUT.
    std::string m_body;
    // Receives the answer body of a GET or POST; may be null.
    std::string* m_responseBody = nullptr;
    // The headers the answer carried, replaced by each transfer.
    RESTResponseHeaders m_responseHeaders;
    std::int32_t m_status = 200;
    // Set by another thread to end the transfer, which it wakes; may be null.
    const PRCancelFlag* m_cancel = nullptr;
    // The answer to a statement's POST names the query the server started, which a cancel must then end: a
    // request sent whole that is cancelled, or whose deadline passes, is not ended but left on the transport
    // (HasKeptTransfer), whose owner hands it to whoever reads the answer. libcurl then sets no time limit of
    // its own on the request: the transport keeps the deadline.
    bool m_isAnswerKeptAfterCancel = false;
    // Where the request, with its redirects and a sign-in, must have its answer.
    PRDeadline m_deadline;
    // The transaction id the request carries (X-Trino-Transaction-Id), "NONE" for none.
    std::string m_transactionId;
    // Whether the POST may be sent again once it may have reached the server: only a text that cannot change
    // data. libcurl otherwise resends a body it can rewind when a reused connection closes after the request
    // was written; the body of a POST that may not be resent can't be rewound, and such a failure is raised
    // as an answer lost after the request was sent (PRErrors::AnswerLostMayHaveRun). Read for a POST only.
    bool m_isResendable = false;
};

class RESTAction
{
  public:
    // The settings and the logger are the connection's; the share, when given, must outlive this transport.
    RESTAction(PRConnectionSettings* in_settings, Support::ILogger* in_logger, CURLSH* in_share);
    ~RESTAction();

    RESTAction(const RESTAction&) = delete;
    RESTAction& operator=(const RESTAction&) = delete;

    std::int32_t Get(RESTRequest& io_request);
    std::int32_t Post(RESTRequest& io_request);
    // A DELETE receives no body, and its 404 comes back as a status.
    std::int32_t Delete(RESTRequest& io_request);

    // ---- A kept transfer: a request whose answer is kept (m_isAnswerKeptAfterCancel), sent whole and then
    // cancelled or past its deadline, left running after the request's call threw. Its answer goes to a body
    // of its own. A new request on the transport, or its end, ends a kept transfer unanswered.
    bool HasKeptTransfer();
    // One step of the kept transfer, without waiting: true when it ended (or there is none), with the status
    // of its answer (0: none, the transfer failed) and the body; else false, with the sockets to wait on
    // added to io_sockets and io_waitMilliseconds lowered to libcurl's next timer.
    bool StepKeptTransfer(std::vector<curl_waitfd>& io_sockets, long& io_waitMilliseconds,
                          std::int32_t& out_status, std::string& out_body);
    // Ends the kept transfer unanswered.
    void DropKeptTransfer() noexcept;

    // The content type and the local address of the last transfer; empty when libcurl has none.
    std::string GetContentType();
    std::string GetLocalIPAddress();

    // The answer's "nextUri" into out_uri when it has a string one; text that is not JSON throws
    // "PRJSONParseError".
    static void ExtractNextUri(const std::string& in_jsonText, std::string& out_uri);

    // The line as handed to libcurl; a line with CR, LF or NUL throws "PRInvalidSettingCharacterError"
    // (HY024) naming the header.
    static std::string PrepareHeaderLine(const std::string& in_line);

    // Whether the text may travel in a header line: no CR, LF or NUL.
    static bool IsHeaderSafe(const std::string& in_text) noexcept;

    // The sign-in and token addresses of an OIDC refusal: the quoted or token values of the auth-params
    // "x_redirect_server" and "x_token_server" of the first Bearer challenge that has both, read by name from
    // the captured "WWW-Authenticate:" lines. False when no challenge has both (or either is empty).
    static bool ParseOidcChallenge(std::string_view in_challenge, std::string& out_signInUrl,
                                   std::string& out_tokenUrl);

    // libcurl's callbacks, public for the tests.
    static std::size_t HeaderCallback(char* in_data, std::size_t in_size, std::size_t in_count,
                                      void* io_capture);
    static std::size_t WriteBodyCallback(char* in_data, std::size_t in_size, std::size_t in_count,
                                         void* io_record);
    // The POST body handed to libcurl, and its rewind, which only a resendable request allows.
    static std::size_t ReadBodyCallback(char* out_data, std::size_t in_size, std::size_t in_count,
                                        void* io_exchange);
    static int SeekBodyCallback(void* io_exchange, curl_off_t in_offset, int in_origin);
    // Whether a failed transfer certainly never reached the server: it failed before any byte of the request
    // was written (a name that does not resolve, a refused connect, a failed TLS handshake) and libcurl
    // wrote none (in_isAnyByteWritten: header or body bytes, across libcurl's own resends). Any other failure
    // may have reached the server.
    static bool IsCertainlyUnsent(CURLcode in_result, bool in_isAnyByteWritten) noexcept;
    static int ProgressCallback(void* io_record, curl_off_t, curl_off_t, curl_off_t in_uploadTotal,
                                curl_off_t in_uploaded);
    // The token server's answer: the bytes up to the first NUL, appended to the string; ends the transfer
    // when the answer passes MAX_TOKEN_ANSWER_BYTES.
    static std::size_t AppendTextCallback(char* in_data, std::size_t in_size, std::size_t in_count,
                                          void* io_text);

  private:
    // A redirect target taken from Location, checked against the rules; throws "PRHttpErr" when refused.
    struct Origin
    {
        std::string m_scheme;
        std::string m_host;
        long m_port = 0;
    };

    // A handle of its own for one use (a redirect to another origin, a sign-in's token poll).
    struct EasyHandle
    {
        CURL* m_handle = curl_easy_init();
        EasyHandle() = default;
        EasyHandle(const EasyHandle&) = delete;
        EasyHandle& operator=(const EasyHandle&) = delete;
        ~EasyHandle();
    };

    // A refusal (401, 403) of an OIDC connection starts one browser sign-in when in_mayStartSignIn is on and
    // sends the request again; refused again, it fails with "PRAuthError".
    std::int32_t DoAction(RESTMethod in_method, RESTRequest& io_request, bool in_failOn404,
                          bool in_mayStartSignIn = true);
    // The browser sign-in: the challenge's addresses, the browser, the token poll, bounded by the request's
    // deadline; the token goes into the settings.
    void SignIn(const std::string& in_challenge, const PRDeadline& in_deadline);
    std::shared_ptr<const Support::OpenerExit> LaunchBrowser(const std::string& in_signInUrl,
                                                             std::string& out_opener);
    void InitOauthCurlHandle(CURL* in_handle, const std::string& in_tokenUrl, std::string& io_pollBody,
                             DriverSupport::DSSSLSettings& in_sslSettings);
    // Polls until a token, an error, no answer, or the end of the sign-in's time (given up with a warning);
    // the request's deadline passing first throws its timeout.
    void GetAllAccessToken(CURL* in_handle, const std::string& in_tokenUrl, std::string& io_pollBody,
                           DriverSupport::DSSSLSettings& in_sslSettings,
                           std::chrono::steady_clock::time_point in_signInEnd, const PRDeadline& in_deadline,
                           const Support::OpenerExit& in_opener, const std::string& in_openerName);

    // One transfer on the handle, to in_url; with in_withCredentials false no credential travels. Each
    // transfer starts with an empty answer body.
    std::int32_t Transfer(CURL* in_handle, RESTMethod in_method, RESTRequest& io_request,
                          const std::string& in_url, bool in_withCredentials);
    // The steps of a transfer: the header lines, the options of the request and its method, the transfer
    // itself with its failures, and the authentication the answer offered.
    struct HeaderList;
    struct BodyRecord;
    // What libcurl is given for one transfer (header lines, body, answer capture, error text), on the heap so
    // that a kept transfer takes it along.
    struct Exchange;
    void BuildHeaderList(const RESTRequest& in_request, const std::string& in_url, bool in_withCredentials,
                         HeaderList& out_headers);
    void SetRequestOptions(CURL* in_handle, RESTMethod in_method, RESTRequest& io_request,
                           const std::string& in_url, Exchange& io_exchange);
    // A failure that may have reached the server is raised as an answer lost once sent (IsAnswerLost).
    void Perform(CURL* in_handle, RESTRequest& io_request, const std::string& in_url,
                 std::unique_ptr<Exchange>& io_exchange);
    // The transfer on the handle through the transport's multi handle; libcurl's result. It waits on the
    // connection until something arrives, a timer of libcurl's or the request's deadline is due, or the
    // request's cancel flag is set (which wakes the wait). A request whose answer is kept becomes the kept
    // transfer (io_exchange moves to m_kept) when it is cancelled or late once sent whole.
    CURLcode RunTransfer(CURL* in_handle, const RESTRequest& in_request, const std::string& in_url,
                         std::unique_ptr<Exchange>& io_exchange);
    // How long one wait of the transfer may last: up to the request's deadline, at most MAX_TRANSFER_WAIT.
    static int WaitMilliseconds(const RESTRequest& in_request);
    // DropKeptTransfer under m_lock.
    void EndKeptTransfer() noexcept;
    void NoteKerberosProbe(CURL* in_handle, const RESTRequest& in_request);
    void Reset(CURL* in_handle, bool in_withCredentials);
    void SetProxyOptions(CURL* in_handle);
    // The TLS options on a handle, with the TLS settings record its callbacks write into: the transport's own
    // copy for the main handle, another copy for the sign-in handle.
    void SetSSLOptions(CURL* in_handle, const std::string& in_url,
                       DriverSupport::DSSSLSettings& io_sslSettings);
    void SetOption(CURL* in_handle, CURLcode in_code, const std::string& in_url);
    void SetOption(CURLcode in_code, const std::string& in_url, DriverSupport::DSSSLSettings& in_sslSettings);
    std::string BuildNegotiateLine();
    static bool ParseOrigin(const std::string& in_url, Origin& out_origin);

    std::mutex m_lock;
    CURL* m_handle = nullptr;
    // Runs every transfer of the transport (made at the first); its connections are kept in the share when it
    // shares them, else here. A cancel flag wakes it from another thread only while a transfer has it
    // registered (PRCancelFlag), so it is freed with the transport, when no transfer runs.
    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    PRConnectionSettings* m_settings;
    Support::ILogger* m_logger;
    std::set<std::string> m_sensitiveHeaders;
    DriverSupport::DSCURLDebugData m_debugData;
    // The sign-in handle's trace: its request target masked as well.
    DriverSupport::DSCURLDebugData m_signInDebugData;
    // This transport's copy of the TLS settings, refreshed from the connection's before each request.
    DriverSupport::DSSSLSettings m_sslSettings;
    // The share made when the connection gave none.
    CURLSH* m_ownShare = nullptr;
    // The kept transfer, on m_multi; null when there is none.
    std::unique_ptr<Exchange> m_kept;
};
} // namespace Velmo::Ravori
