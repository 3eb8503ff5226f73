#include "API/ZeduzoDOV.h"

#include "API/PRDeleteSender.h"
#include "API/PRJsonValue.h"
#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "DataEngine/PRQueryExecutor.h"
#include "DriverSupport/GeneralUtils/DSConversionUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"

#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "ZeduzoDOV";
constexpr char CONTENT_TYPE[] = "*/*";
constexpr char ACCEPT[] = "application/json, text/html";
constexpr char DEFAULT_SOURCE[] = "quintaris-odbc";
constexpr std::uint64_t RETRY_SECONDS = 60;
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(50);

// application/x-www-form-urlencoded, as the server decodes extra credentials and role names.
std::string FormEncode(const std::string& in_text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : in_text)
    {
        if (std::isalnum(c) || '-' == c || '_' == c || '.' == c || '*' == c)
            encoded += static_cast<char>(c);
        else if (' ' == c)
            encoded += '+';
        else
        {
            encoded += '%';
            encoded += HEX[c >> 4];
            encoded += HEX[c & 0xF];
        }
    }
    return encoded;
}

bool IsRetryStatus(std::int32_t in_status)
{
    return 502 == in_status || 503 == in_status || 504 == in_status;
}
} // namespace

ZeduzoDOV::ZeduzoDOV(Support::ILogger* in_logger, PRConnectionSettings* in_settings,
                     PRConnection* in_connection, CURLSH* in_share)
    : m_connection(in_connection), m_logger(in_logger),
      m_transport(std::make_unique<RESTAction>(in_settings, in_logger, in_share)), m_settings(in_settings),
      m_share(in_share)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ZeduzoDOV");
}

ZeduzoDOV::~ZeduzoDOV() = default;

std::string ZeduzoDOV::BuildUrl(const std::string& in_url) const
{
    if (Support::StartsWithIgnoreCase(in_url, "http"))
        return in_url;
    return (m_settings->m_sslSettings.m_ssl ? "https://" : "http://") + in_url;
}

std::optional<std::string> ZeduzoDOV::FindPreparedStatementName(const std::string& in_text)
{
    const std::size_t start = in_text.find_first_not_of(" \t");
    if (std::string::npos == start)
        return std::nullopt;
    const std::string text = in_text.substr(start);
    std::string upper = text;
    Support::ToUpper(upper);
    const auto trimmed = [](std::string in_piece)
    {
        Support::TrimLeft(in_piece);
        Support::TrimRight(in_piece);
        return in_piece;
    };
    if (0 == upper.rfind("DEALLOCATE", 0) || 0 == upper.rfind("DESCRIBE INPUT", 0) ||
        0 == upper.rfind("DESCRIBE OUTPUT", 0))
    {
        const std::size_t space = text.rfind(' ');
        if (std::string::npos == space)
            return std::nullopt;
        return text.substr(space + 1);
    }
    if (0 == upper.rfind("EXECUTE", 0))
    {
        // EXECUTE IMMEDIATE carries its statement as a literal.
        const std::string rest = trimmed(upper.substr(7));
        if (0 == rest.rfind("IMMEDIATE", 0) &&
            (rest.size() == 9 || !std::isalnum(static_cast<unsigned char>(rest[9]))))
            return std::nullopt;
        const std::size_t using_ = upper.find("USING ");
        if (text.size() < 8)
            return std::string();
        if (std::string::npos != using_ && using_ >= 8)
            return trimmed(text.substr(8, using_ - 8));
        return trimmed(text.substr(8));
    }
    return std::nullopt;
}

void ZeduzoDOV::CreateRequest(RESTRequest& out_request, const std::string& in_url,
                              const PRCancelFlag* in_cancel, std::string* in_responseBody,
                              const std::string* in_text)
{
    out_request = RESTRequest();
    out_request.m_url = BuildUrl(in_url);
    out_request.m_contentType = CONTENT_TYPE;
    out_request.m_accept = ACCEPT;
    out_request.m_responseBody = in_responseBody;
    out_request.m_status = 200;
    out_request.m_cancel = in_cancel;

    const bool isInBody = m_settings->m_serverCapabilities.IsPreparedStatementInBody();
    std::optional<std::string> name;
    std::string registered;
    if (in_text)
    {
        name = FindPreparedStatementName(*in_text);
        if (name)
        {
            if (nullptr == m_connection)
            {
                throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                     velmo_wstring(u"PreparedStatementNotFoundError"),
                                     std::vector<velmo_wstring>{PRUtils::ToWide(*name)});
            }
            registered = m_connection->GetPreparedStatement(PRUtils::ToWide(*name)).GetAsUTF8();
            if (!isInBody)
                out_request.m_headers.push_back("X-Trino-Prepared-Statement: " + *name + "=" + registered);
        }
        if (name && isInBody)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writer.StartObject();
            writer.Key("query");
            writer.String(in_text->c_str(), static_cast<rapidjson::SizeType>(in_text->size()));
            writer.Key("preparedStatements");
            writer.StartObject();
            writer.Key(name->c_str(), static_cast<rapidjson::SizeType>(name->size()));
            writer.String(registered.c_str(), static_cast<rapidjson::SizeType>(registered.size()));
            writer.EndObject();
            writer.EndObject();
            out_request.m_body.assign(buffer.GetString(), buffer.GetSize());
        }
        else
        {
            out_request.m_body = *in_text;
        }
    }

    // One snapshot of the session for the whole request: catalog, schema, transaction, roles and session
    // properties as one statement left them.
    const std::shared_ptr<const PRSessionState> state = m_settings->m_session.Get();
    // A statement that began in a transaction the server lost since is not sent without it (it would run
    // and commit on its own); the DEALLOCATE of a statement's end, which changes no data, is.
    if ((nullptr != in_text) && state->m_isTransactionLost && (0 != in_text->rfind("DEALLOCATE PREPARE ", 0)))
    {
        throw ErrorException(Support::DIAG_TRANSACTION_ROLLED_BACK, PR_ERROR,
                             velmo_wstring(u"PRTransactionLostBefore"));
    }
    const std::string& user =
        m_settings->m_sessionUser.empty() ? m_settings->m_xRavoriUser : m_settings->m_sessionUser;
    std::vector<std::string>& headers = out_request.m_headers;
    if (!user.empty())
        headers.push_back("X-Trino-User: " + user);
    std::string source = DEFAULT_SOURCE;
    if (!m_settings->m_applicationName.empty())
    {
        source = m_settings->m_applicationNamePrefix.empty()
                     ? m_settings->m_applicationName
                     : m_settings->m_applicationNamePrefix + "-" + m_settings->m_applicationName;
    }
    headers.push_back("X-Trino-Source: " + source);
    headers.push_back("X-Trino-Catalog: " + state->m_catalog);
    headers.push_back("X-Trino-Schema: " + state->m_schema);
    headers.push_back("X-Trino-Time-Zone: " + m_settings->m_timezoneID);
    out_request.m_transactionId =
        state->m_transactionId.empty() ? std::string("NONE") : state->m_transactionId;
    headers.push_back("X-Trino-Transaction-Id: " + out_request.m_transactionId);
    if (!m_settings->m_clientTags.empty())
        headers.push_back("X-Trino-Client-Tags: " + m_settings->m_clientTags);
    headers.push_back("X-Trino-Client-Capabilities: PARAMETRIC_DATETIME");
    for (const auto& [credential, value] : m_settings->m_extraCredentials)
        headers.push_back("X-Trino-Extra-Credential: " + FormEncode(credential) + "=" + FormEncode(value));
    for (const auto& [catalog, role] : state->m_roles)
    {
        // "ROLE{<name>}" travels with its name encoded; "ALL" and "NONE" as they are.
        std::string value = role;
        constexpr std::string_view OPEN = "ROLE%7B";
        constexpr std::string_view CLOSE = "%7D";
        if (0 == role.rfind(OPEN, 0) && role.size() >= OPEN.size() + CLOSE.size() &&
            0 == role.compare(role.size() - CLOSE.size(), CLOSE.size(), CLOSE))
        {
            value = std::string(OPEN) +
                    FormEncode(role.substr(OPEN.size(), role.size() - OPEN.size() - CLOSE.size())) +
                    std::string(CLOSE);
        }
        headers.push_back("X-Trino-Role: " + FormEncode(catalog) + "=" + value);
    }
    if (isInBody)
        headers.push_back("X-Trino-Prepared-Statement-In-Body: true");
    for (const auto& [property, value] : state->m_sessionProperties)
        headers.push_back("X-Trino-Session: " + property.GetAsUTF8() + "=" + value.GetAsUTF8());
}

std::int32_t ZeduzoDOV::Send(Operation in_operation, RESTRequest& io_request)
{
    if (nullptr != m_connection)
        io_request.m_deadline = io_request.m_deadline.Sooner(m_connection->GetRequestDeadline());
    io_request.m_status = 503;
    const std::uint64_t start = DriverSupport::DSConversionUtils::GetCurrTimeAsUnixTimestamp(m_logger);
    std::int32_t status = 503;
    while (true)
    {
        switch (in_operation)
        {
        case Operation::GET:
            status = m_transport->Get(io_request);
            break;
        case Operation::POST:
            status = m_transport->Post(io_request);
            break;
        }
        m_responseHeaders = io_request.m_responseHeaders;
        if (!IsRetryStatus(status))
            break;
        // A gateway's 502 or 504 may come after it forwarded the request: only a request that cannot change
        // data goes again. A 503 is the server's own refusal of a request it did not take.
        if ((Operation::POST == in_operation) && !io_request.m_isResendable && (503 != status))
            throw PRErrors::GatewayAnswerMayHaveRun(status, io_request.m_url);
        if (io_request.m_cancel && io_request.m_cancel->load())
            break;
        std::this_thread::sleep_for(RETRY_PAUSE);
        if (io_request.m_deadline.HasPassed())
            io_request.m_deadline.Throw();
        if (DriverSupport::DSConversionUtils::GetCurrTimeAsUnixTimestamp(m_logger) > start + RETRY_SECONDS)
            break;
    }
    return status;
}

std::int32_t ZeduzoDOV::PostStatement(const std::string& in_text, std::string& out_answer,
                                      RESTResponseHeaders& out_headers, const PRCancelFlag* in_cancel,
                                      const PRDeadline& in_deadline, std::string* out_transactionId)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Execute");
    out_answer.clear();
    m_isPostHandedOver = false;
    m_isPostUnanswered = false;
    RESTRequest request;
    // Nothing was sent when the request cannot be made (a statement held back after a lost transaction).
    CreateRequest(request, m_settings->m_hostAndPort + "/v1/statement", in_cancel, &out_answer, &in_text);
    try
    {
        if (nullptr != out_transactionId)
            *out_transactionId = request.m_transactionId;
        request.m_deadline = in_deadline;
        request.m_isResendable = IsResendable(in_text);
        // Once the server has the statement, its answer names the query that a cancel must end.
        request.m_isAnswerKeptAfterCancel = true;
        const std::int32_t status = Send(Operation::POST, request);
        out_headers = request.m_responseHeaders;
        if (!m_isAuditLineWritten)
        {
            PRUtils::LogConnectResult(true, m_logger, *m_settings, m_transport->GetLocalIPAddress(), "");
            m_isAuditLineWritten = true;
        }
        return status;
    }
    catch (const ErrorException& error)
    {
        HandOverKeptAnswer((in_cancel && in_cancel->load()) ? "cancel" : "timeout", request, in_text);
        // A call that ended early before the request was sent whole left nothing the server could run.
        m_isPostUnanswered =
            m_isPostHandedOver || (!PRErrors::IsEarlyEnd(error) && PRErrors::IsAnswerLost(error));
        if (PRErrors::IsTimeout(error))
            throw;
        LogErrorAndThrow(error, out_answer, request.m_status);
    }
    catch (...)
    {
        HandOverKeptAnswer("failure", request, in_text);
        throw;
    }
}

void ZeduzoDOV::HandOverKeptAnswer(const char* in_what, const RESTRequest& in_request,
                                   const std::string& in_text) noexcept
{
    if (!m_transport->HasKeptTransfer())
        return;
    m_isPostHandedOver = true;
    std::unique_ptr<RESTAction> kept;
    try
    {
        auto fresh = std::make_unique<RESTAction>(m_settings, m_logger, m_share);
        kept = std::exchange(m_transport, std::move(fresh));
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "HandOverKeptAnswer",
                  "The answer of a statement's POST is not awaited: %s", error.what());
        m_transport->DropKeptTransfer();
        return;
    }
    if (nullptr != m_connection)
    {
        m_connection->AdoptKeptAnswer(std::move(kept), in_what, in_request.m_transactionId, in_text);
        return;
    }
    WARNING_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "HandOverKeptAnswer",
                "The answer of a statement's POST (%s) is not awaited without a connection.", in_what);
}

bool ZeduzoDOV::IsResendable(const std::string& in_text)
{
    return PRQueryExecutor::IsQueryText(in_text) && !PRQueryExecutor::MayChangeData(in_text);
}

std::int32_t ZeduzoDOV::Execute(const std::string& in_text, std::string& out_answer,
                                const PRCancelFlag* in_cancel)
{
    RESTResponseHeaders headers;
    return PostStatement(in_text, out_answer, headers, in_cancel, PRDeadline());
}

template <class Transfer>
void ZeduzoDOV::TransferPage(const PRPageOptions& in_options, Transfer&& in_transfer)
{
    if (in_options.IsCanceled())
        throw PRErrors::Canceled();
    try
    {
        in_transfer();
    }
    catch (const ErrorException&)
    {
        // A cancel ends the transfer, which then fails in its own words.
        if (in_options.IsCanceled())
            throw PRErrors::Canceled();
        throw;
    }
}

PRPageOptions ZeduzoDOV::MakePageOptions() const
{
    PRPageOptions options;
    options.m_settings = m_settings;
    options.m_logger = m_logger;
    options.m_connection = m_connection;
    return options;
}

void ZeduzoDOV::PostPage(const std::string& in_text, PRPage& out_page, const PRPageOptions& in_options)
{
    // A POST cancelled before it starts leaves nothing of an earlier one's outcome.
    m_isPostHandedOver = false;
    m_isPostUnanswered = false;
    // The transaction's START TRANSACTION, when due, goes first, under this request's cancel and deadline.
    if (nullptr != m_connection)
        m_connection->SendDueBegin(in_text, in_options.m_cancel, in_options.m_deadline);
    TransferPage(in_options,
                 [&]
                 {
                     out_page.m_transactionId.clear();
                     out_page.m_status =
                         PostStatement(in_text, out_page.m_body, out_page.m_headers, in_options.m_cancel,
                                       in_options.m_deadline, &out_page.m_transactionId);
                 });
}

void ZeduzoDOV::SubmitPage(const std::string& in_text, PRPage& out_page, const PRPageOptions& in_options)
{
    PostPage(in_text, out_page, in_options);
    ReadPage(out_page, in_options);
}

void ZeduzoDOV::GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options)
{
    TransferPage(in_options,
                 [&]
                 {
                     RESTRequest request;
                     CreateRequest(request, in_uri, in_options.m_cancel, &io_page.m_body, nullptr);
                     request.m_deadline = in_options.m_deadline;
                     io_page.m_status = Send(Operation::GET, request);
                     io_page.m_headers = request.m_responseHeaders;
                 });
}

void ZeduzoDOV::RunToEnd(const std::string& in_text, PRPage& out_page, const PRPageOptions& in_options)
{
    SubmitPage(in_text, out_page, in_options);
    FollowPages(*this, out_page, in_options,
                [](const PRPage& in_page)
                { return (200 != in_page.m_status) || !in_page.m_isJson || in_page.HasError(); });
}

std::int32_t ZeduzoDOV::GetNext(const std::string& in_url, std::string& out_answer,
                                const PRCancelFlag* in_cancel)
{
    out_answer.clear();
    RESTRequest request;
    CreateRequest(request, in_url, in_cancel, &out_answer, nullptr);
    return Send(Operation::GET, request);
}

void ZeduzoDOV::Cancel(const std::string& in_queryId)
{
    INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Cancel", "Cancelling query %s.", in_queryId.c_str());
    SendDelete(m_settings->m_hostAndPort + "/v1/query/" + in_queryId, "cancel");
}

void ZeduzoDOV::ClearPendingQuery(const std::string& in_nextUri)
{
    INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ClearPendingQuery", "Abandoning the rest of a query.");
    SendDelete(in_nextUri, "abandon");
}

void ZeduzoDOV::SendDelete(const std::string& in_url, const char* in_what)
{
    if (nullptr != m_connection)
    {
        m_connection->SendDelete(in_url, in_what);
        return;
    }
    try
    {
        RESTRequest request;
        CreateRequest(request, in_url, nullptr, nullptr, nullptr);
        PRDeleteSender::Deliver(*this, request, PRDeleteRule(),
                                [](std::chrono::milliseconds in_pause)
                                {
                                    std::this_thread::sleep_for(in_pause);
                                    return true;
                                });
    }
    catch (const ErrorException& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "SendDelete", "DELETE of %s not sent: %s",
                  in_url.c_str(), PRUtils::GetErrorMessageText(error).c_str());
    }
}

std::int32_t ZeduzoDOV::DeleteOnce(RESTRequest& io_request, std::uint64_t in_seconds)
{
    io_request.m_deadline = PRDeadline::After(in_seconds, Support::DIAG_TIMEOUT_EXPIRED);
    if (nullptr != m_connection)
        io_request.m_deadline = io_request.m_deadline.Sooner(m_connection->GetRequestDeadline());
    io_request.m_status = 503;
    return m_transport->Delete(io_request);
}

bool ZeduzoDOV::RetrieveServerInfo()
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo");
    std::string answer;
    std::int32_t status = 0;
    try
    {
        RESTRequest request;
        CreateRequest(request, m_settings->m_hostAndPort + "/v1/info", nullptr, &answer, nullptr);
        status = Send(Operation::GET, request);
    }
    catch (const ErrorException& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo",
                  "Error occurred while getting server info. Error message: %s",
                  PRUtils::GetErrorMessageText(error).c_str());
        return false;
    }
    if (200 != status)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo",
                  "Error occurred while getting server info. HTTP response code: %s",
                  std::to_string(status).c_str());
        return false;
    }
    PRJsonDocument document;
    if (PRUtils::ParseServerResponse(answer, document, *m_settings, m_logger, nullptr))
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo",
                  "Error occurred while parsing server info response. Parser error code: %d",
                  static_cast<int>(document.GetParseErrorCode()));
        return false;
    }
    const PRJsonValue nodeVersion = document.GetRoot().Member("nodeVersion");
    const char* missing = !nodeVersion.IsPresent()                     ? "nodeVersion"
                          : !nodeVersion.Member("version").IsPresent() ? "version"
                                                                       : nullptr;
    if (missing)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo",
                  "Error occurred while parsing server info response. Expected %s document not found.",
                  missing);
        return false;
    }
    const std::optional<std::string> version = nodeVersion.Member("version").GetString();
    if (!version)
    {
        ERROR_LOG(
            m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo",
            "Error occurred while parsing server info response. Expected %s document does not contain a "
            "string value.",
            "version");
        return false;
    }
    if (!PRUtils::ParseServerVersion(*version, m_settings->m_serverMajorVersion,
                                     m_settings->m_serverMinorVersion, m_settings->m_serverEdition,
                                     m_settings->m_serverVersionSuffix, m_logger))
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerInfo",
                  "Unable to parse server version string %s.", version->c_str());
        return false;
    }
    // The server's own text is the DBMS version the connection reports.
    m_settings->m_dbmsVersion = *version;
    return true;
}

bool ZeduzoDOV::ExecuteAndWait(const std::string& in_text, std::string& out_errorText)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ExecuteAndWait");
    PRPageOptions options = MakePageOptions();
    options.m_isStatusKept = true;
    options.m_isServerErrorKept = true;
    PRPage page;
    RunToEnd(in_text, page, options);
    if (200 != page.m_status)
    {
        out_errorText = "HTTP status " + std::to_string(page.m_status);
        return false;
    }
    const std::optional<std::string> state =
        page.m_document.GetRoot().Member("stats").Member("state").GetString();
    if (page.HasError() || (state && ("FAILED" == *state)))
    {
        out_errorText = "FAILED";
        FormatQueryError(page.m_body, out_errorText);
        return false;
    }
    return true;
}

void ZeduzoDOV::FormatQueryError(const std::string& in_answer, std::string& out_text)
{
    PRJsonDocument document;
    if (!document.Parse(in_answer))
        return;
    const PRJsonValue error = document.GetRoot().Member("error");
    if (!error.IsObject())
        return;
    const std::string name = error.Member("errorName").GetString().value_or("");
    const std::string type = error.Member("errorType").GetString().value_or("");
    const std::string message =
        error.Member("failureInfo").IsObject() ? error.Member("message").GetString().value_or("") : "";
    out_text = name + " : " + type + " : " + message;
}

void ZeduzoDOV::LogErrorAndThrow(const ErrorException& in_error, const std::string& in_answer,
                                 std::int32_t in_status)
{
    std::string message;
    bool isFound = false;
    if (Support::StartsWithIgnoreCase(m_transport->GetContentType(), "text/html"))
        isFound = PRUtils::LogHTMLErrorResp(in_answer, message, m_logger, *m_settings,
                                            m_transport->GetLocalIPAddress());
    if (!isFound)
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "LogErrorAndThrow", "Error response: \n%s",
                  in_answer.c_str());
    if (isFound && (400 == in_status || 401 == in_status || 403 == in_status || 500 == in_status))
    {
        throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                             velmo_wstring(u"PRAuthErrorWithDetail"),
                             std::vector<velmo_wstring>{PRUtils::ToWide(message)});
    }
    throw in_error;
}
} // namespace Velmo::Ravori
