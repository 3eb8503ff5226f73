#include "API/RESTAction.h"

#include "API/PRJsonValue.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"
#include "DriverSupport/ThirdParty/DSSSLUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/Security/ICredentials.h"
#include "Support/Security/ISecurityContext.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include <sys/select.h>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "RESTAction";
constexpr int MAX_REDIRECTS = 5;

[[noreturn]] void ThrowAuthError(const char16_t* in_key)
{
    throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR, velmo_wstring(in_key));
}

// The value after the prefix, without trailing CR and LF.
std::string ValueAfter(std::string_view in_line, std::size_t in_prefixLength)
{
    std::string value(in_line.substr(in_prefixLength));
    while (!value.empty() && ('\r' == value.back() || '\n' == value.back()))
        value.pop_back();
    return value;
}

std::size_t DiscardCallback(char*, std::size_t in_size, std::size_t in_count, void*)
{
    return in_size * in_count;
}

bool IsRedirect(std::int32_t in_status)
{
    return 301 == in_status || 302 == in_status || 303 == in_status || 307 == in_status || 308 == in_status;
}
} // namespace

// Where a GET or POST answer's body goes, and the flag that ends the transfer.
struct RESTAction::BodyRecord
{
    std::string* m_body;
    const PRCancelFlag* m_cancel;
    bool m_isAnswerKeptAfterCancel = false;
};

struct RESTAction::HeaderList
{
    curl_slist* m_list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(m_list); }
    void Append(const std::string& in_line, const std::string& in_url)
    {
        curl_slist* next = curl_slist_append(m_list, in_line.c_str());
        if (nullptr == next)
            throw PRErrors::Transfer("out of memory", in_url);
        m_list = next;
    }
};

struct RESTAction::Exchange
{
    HeaderList m_headers;
    BodyRecord m_record{nullptr, nullptr, false};
    // The answer's headers, moved into the request once the transfer ends.
    RESTResponseHeaders m_capture;
    // The POST body, handed to libcurl by ReadBodyCallback from m_bodyOffset on. libcurl rewinds it to send
    // it again on a new connection when a reused one closed after the request was written; SeekBodyCallback
    // allows that only when m_isBodyRewindable.
    std::string m_postBody;
    std::size_t m_bodyOffset = 0;
    bool m_isBodyRewindable = true;
    // Whether libcurl took any byte of the body, on any of its connections.
    bool m_isBodyTaken = false;
    // The size of the request's body: the request is sent whole once libcurl has uploaded it all.
    curl_off_t m_uploadSize = 0;
    // The answer's body once the transfer is kept.
    std::string m_keptBody;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    // The handle the transfer runs on, and the one a kept transfer owns (a redirect's handle of its own).
    CURL* m_handle = nullptr;
    CURL* m_ownedHandle = nullptr;
};

RESTAction::EasyHandle::~EasyHandle()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

bool RESTResponseHeaders::Capture(const char* in_line, std::size_t in_length)
{
    static constexpr struct
    {
        std::string_view m_prefix;
        std::string RESTResponseHeaders::*m_field;
    } LAST_VALUE[] = {{"X-Trino-Added-Prepare: ", &RESTResponseHeaders::m_addedPrepare},
                      {"X-Trino-Deallocated-Prepare: ", &RESTResponseHeaders::m_deallocatedPrepare},
                      {"X-Trino-Set-Session: ", &RESTResponseHeaders::m_setSession},
                      {"X-Trino-Clear-Session: ", &RESTResponseHeaders::m_clearSession},
                      {"X-Trino-Started-Transaction-Id: ", &RESTResponseHeaders::m_startedTransactionId},
                      {"X-Trino-Set-Catalog: ", &RESTResponseHeaders::m_setCatalog},
                      {"X-Trino-Set-Schema: ", &RESTResponseHeaders::m_setSchema},
                      {"Location: ", &RESTResponseHeaders::m_location}};
    // A status line starts a new answer (a redirect's or a proxy's CONNECT answer came before).
    const std::string_view line(in_line, in_length);
    if (Support::StartsWithIgnoreCase(line, "HTTP/"))
    {
        const std::size_t captured = m_capturedBytes;
        const bool wasNegotiateOffered = m_wasNegotiateOffered;
        *this = RESTResponseHeaders();
        m_capturedBytes = captured;
        m_wasNegotiateOffered = wasNegotiateOffered;
        return true;
    }
    std::string* target = nullptr;
    std::size_t prefixLength = 0;
    bool isAppended = false;
    if (Support::StartsWithIgnoreCase(line, "WWW-Authenticate: "))
    {
        constexpr std::size_t PREFIX = sizeof("WWW-Authenticate: ") - 1;
        if (Support::StartsWithIgnoreCase(line.substr(PREFIX), "Negotiate"))
            m_wasNegotiateOffered = true;
        target = &m_authenticate;
        isAppended = true;
    }
    else if (Support::StartsWithIgnoreCase(line, "X-Trino-Set-Role: "))
    {
        target = &m_setRoles;
        prefixLength = sizeof("X-Trino-Set-Role: ") - 1;
        isAppended = true;
    }
    else if (Support::StartsWithIgnoreCase(line, "X-Trino-Clear-Transaction-Id: "))
    {
        m_clearTransactionId = true;
        return true;
    }
    else
    {
        for (const auto& entry : LAST_VALUE)
        {
            if (Support::StartsWithIgnoreCase(line, entry.m_prefix))
            {
                target = &(this->*entry.m_field);
                prefixLength = entry.m_prefix.size();
                break;
            }
        }
    }
    if (nullptr == target)
        return true;
    m_capturedBytes += in_length;
    if (m_capturedBytes > MAX_CAPTURED_HEADER_BYTES)
    {
        m_isOverflowed = true;
        return false;
    }
    if (isAppended && 0 == prefixLength)
        target->append(line);
    else if (isAppended)
        target->append(ValueAfter(line, prefixLength)).append(";");
    else
        *target = ValueAfter(line, prefixLength);
    return true;
}

RESTAction::RESTAction(PRConnectionSettings* in_settings, Support::ILogger* in_logger, CURLSH* in_share)
    : m_handle(curl_easy_init()), m_share(in_share), m_settings(in_settings), m_logger(in_logger)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "RESTAction");
    if (nullptr == m_share)
    {
        // A transport of its own keeps its cookies in a share of its own.
        m_ownShare = curl_share_init();
        if (m_ownShare && m_settings->m_enableCookies)
            curl_share_setopt(m_ownShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        m_share = m_ownShare;
    }
    if (nullptr == m_handle || nullptr == m_share)
    {
        curl_easy_cleanup(m_handle);
        curl_share_cleanup(m_ownShare);
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRCurlInitError"));
    }
    // The server's challenge names the sign-in and token addresses of an OIDC server.
    m_sensitiveHeaders = {"Authorization", "WWW-Authenticate"};
    m_debugData.m_logger = m_logger;
    m_debugData.m_sensitiveHeaders = &m_sensitiveHeaders;
    m_debugData.m_showBodyBytes = false;
    m_signInDebugData = m_debugData;
    m_signInDebugData.m_isRequestTargetMasked = true;
    DriverSupport::DSCURLUtils::LogCURLVersionInfo(m_logger);
}

RESTAction::~RESTAction()
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_logger, LOG_NAMESPACE, LOG_CLASS, "~RESTAction");
    EndKeptTransfer();
    if (m_multi)
        curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_handle);
    if (m_ownShare)
        curl_share_cleanup(m_ownShare);
}

std::int32_t RESTAction::Get(RESTRequest& io_request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return DoAction(REST_GET, io_request, true);
}

std::int32_t RESTAction::Post(RESTRequest& io_request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return DoAction(REST_POST, io_request, true);
}

std::int32_t RESTAction::Delete(RESTRequest& io_request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return DoAction(REST_DELETE, io_request, false);
}

std::string RESTAction::GetContentType()
{
    std::lock_guard<std::mutex> lock(m_lock);
    char* type = nullptr;
    if (CURLE_OK != curl_easy_getinfo(m_handle, CURLINFO_CONTENT_TYPE, &type) || nullptr == type)
        return std::string();
    return type;
}

std::string RESTAction::GetLocalIPAddress()
{
    std::lock_guard<std::mutex> lock(m_lock);
    char* address = nullptr;
    if (CURLE_OK != curl_easy_getinfo(m_handle, CURLINFO_LOCAL_IP, &address) || nullptr == address)
        return std::string();
    return address;
}

void RESTAction::ExtractNextUri(const std::string& in_jsonText, std::string& out_uri)
{
    PRJsonDocument document;
    if (!document.Parse(in_jsonText))
    {
        throw PRErrors::JsonParse("nextUri");
    }
    if (std::optional<std::string> uri = document.GetRoot().Member("nextUri").GetString())
        out_uri = *uri;
}

std::string RESTAction::PrepareHeaderLine(const std::string& in_line)
{
    if (!IsHeaderSafe(in_line))
    {
        const std::string name = in_line.substr(0, in_line.find(':'));
        throw ErrorException(
            Support::DIAG_INVALID_ATTR_VAL, PR_ERROR, velmo_wstring(u"PRInvalidSettingCharacterError"),
            std::vector<velmo_wstring>{PRUtils::ToWide(IsHeaderSafe(name) ? name : std::string("header"))});
    }
    // libcurl drops "Name: " without a value; "Name;" is its way to send the header empty.
    const std::size_t colon = in_line.find(':');
    if (std::string::npos != colon && std::string::npos == in_line.find_first_not_of(' ', colon + 1))
        return in_line.substr(0, colon) + ";";
    return in_line;
}

bool RESTAction::IsHeaderSafe(const std::string& in_text) noexcept
{
    return std::string::npos == in_text.find_first_of(std::string_view("\r\n\0", 3));
}

std::size_t RESTAction::HeaderCallback(char* in_data, std::size_t in_size, std::size_t in_count,
                                       void* io_capture)
{
    const std::size_t length = in_size * in_count;
    if (!static_cast<RESTResponseHeaders*>(io_capture)->Capture(in_data, length))
        return 0;
    return length;
}

std::size_t RESTAction::WriteBodyCallback(char* in_data, std::size_t in_size, std::size_t in_count,
                                          void* io_record)
{
    BodyRecord* record = static_cast<BodyRecord*>(io_record);
    if (record->m_cancel && record->m_cancel->load() && !record->m_isAnswerKeptAfterCancel)
        return 0;
    const std::size_t length = in_size * in_count;
    if (record->m_body)
        record->m_body->append(in_data, length);
    return length;
}

std::size_t RESTAction::ReadBodyCallback(char* out_data, std::size_t in_size, std::size_t in_count,
                                         void* io_exchange)
{
    Exchange* exchange = static_cast<Exchange*>(io_exchange);
    const std::size_t length =
        std::min(in_size * in_count, exchange->m_postBody.size() - exchange->m_bodyOffset);
    exchange->m_postBody.copy(out_data, length, exchange->m_bodyOffset);
    exchange->m_bodyOffset += length;
    if (0 < length)
        exchange->m_isBodyTaken = true;
    return length;
}

int RESTAction::SeekBodyCallback(void* io_exchange, curl_off_t in_offset, int in_origin)
{
    Exchange* exchange = static_cast<Exchange*>(io_exchange);
    if (!exchange->m_isBodyRewindable)
        return CURL_SEEKFUNC_CANTSEEK;
    if ((SEEK_SET != in_origin) || (in_offset < 0) ||
        (static_cast<std::size_t>(in_offset) > exchange->m_postBody.size()))
        return CURL_SEEKFUNC_FAIL;
    exchange->m_bodyOffset = static_cast<std::size_t>(in_offset);
    return CURL_SEEKFUNC_OK;
}

bool RESTAction::IsCertainlyUnsent(CURLcode in_result, bool in_isAnyByteWritten) noexcept
{
    if (in_isAnyByteWritten)
        return false;
    switch (in_result)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_PROXY:
        return true;
    default:
        return false;
    }
}

int RESTAction::ProgressCallback(void* io_record, curl_off_t, curl_off_t, curl_off_t in_uploadTotal,
                                 curl_off_t in_uploaded)
{
    BodyRecord* record = static_cast<BodyRecord*>(io_record);
    if ((nullptr == record->m_cancel) || !record->m_cancel->load())
        return 0;
    // A request not yet sent whole has started nothing on the server; one whose answer is kept is left to
    // RunTransfer, which keeps the transfer.
    if (!record->m_isAnswerKeptAfterCancel || (0 == in_uploadTotal) || (in_uploaded < in_uploadTotal))
        return 1;
    return 0;
}

void RESTAction::SetOption(CURL*, CURLcode in_code, const std::string& in_url)
{
    SetOption(in_code, in_url, m_sslSettings);
}

void RESTAction::SetOption(CURLcode in_code, const std::string& in_url,
                           DriverSupport::DSSSLSettings& in_sslSettings)
{
    if (CURLE_OK != in_code)
    {
        DriverSupport::DSCURLSSLUtils::CheckAndThrowStandardizedError(in_sslSettings, in_code, nullptr);
        throw PRErrors::Transfer(curl_easy_strerror(in_code), in_url);
    }
}

void RESTAction::Reset(CURL* in_handle, bool in_withCredentials)
{
    curl_easy_reset(in_handle);
    curl_easy_setopt(in_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(in_handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(in_handle, CURLOPT_USERAGENT, m_settings->m_userAgent.c_str());
    curl_easy_setopt(in_handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(in_handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(in_handle, CURLOPT_FOLLOWLOCATION, 0L);
    if (in_handle == m_handle && m_share)
        curl_easy_setopt(in_handle, CURLOPT_SHARE, m_share);
    SetProxyOptions(in_handle);
    if (in_withCredentials)
    {
        if (PR_AUTH_LDAP == m_settings->m_authType)
        {
            curl_easy_setopt(in_handle, CURLOPT_USERNAME, m_settings->m_userCredentials.m_uid.c_str());
            curl_easy_setopt(in_handle, CURLOPT_PASSWORD, m_settings->m_userCredentials.m_pwd.c_str());
            curl_easy_setopt(in_handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
        else if (PR_AUTH_KERBEROS == m_settings->m_authType && !m_settings->m_useGSSAPI)
        {
            curl_easy_setopt(in_handle, CURLOPT_USERNAME, "");
            curl_easy_setopt(in_handle, CURLOPT_PASSWORD, "");
            // Probe first: a server that never asks for Negotiate is then told apart from one that does.
            curl_easy_setopt(in_handle, CURLOPT_HTTPAUTH,
                             static_cast<long>(CURLAUTH_NEGOTIATE | CURLAUTH_ONLY));
            if (!m_settings->m_krbServiceName.empty())
                curl_easy_setopt(in_handle, CURLOPT_SERVICE_NAME, m_settings->m_krbServiceName.c_str());
        }
        // Cookies live in the share (CURL_LOCK_DATA_COOKIE), which turns libcurl's cookie engine on.
        if (m_settings->m_enableCookies)
        {
            if (!m_settings->m_cookieJar.empty())
                curl_easy_setopt(in_handle, CURLOPT_COOKIEJAR, m_settings->m_cookieJar.c_str());
        }
    }
    if (m_logger && Support::LOG_TRACE <= m_logger->GetLogLevel())
    {
        curl_easy_setopt(in_handle, CURLOPT_DEBUGFUNCTION, &DriverSupport::DSCURLUtils::DSCURLDebugCallback);
        curl_easy_setopt(in_handle, CURLOPT_DEBUGDATA, &m_debugData);
        curl_easy_setopt(in_handle, CURLOPT_VERBOSE, 1L);
    }
}

void RESTAction::SetProxyOptions(CURL* in_handle)
{
    const DriverSupport::Proxy* proxy = m_settings->m_proxySettings.Get();
    if (nullptr == proxy)
    {
        // No proxy: libcurl must not take one from the environment either.
        curl_easy_setopt(in_handle, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(in_handle, CURLOPT_PROXY, proxy->GetHost().c_str());
    curl_easy_setopt(in_handle, CURLOPT_PROXYPORT, static_cast<long>(proxy->GetPort()));
    if (!proxy->GetUser().empty())
        curl_easy_setopt(in_handle, CURLOPT_PROXYUSERNAME, proxy->GetUser().c_str());
    if (!proxy->GetPassword().empty())
        curl_easy_setopt(in_handle, CURLOPT_PROXYPASSWORD, proxy->GetPassword().c_str());
    if (!proxy->GetIgnoreList().empty())
        curl_easy_setopt(in_handle, CURLOPT_NOPROXY, proxy->GetIgnoreList().c_str());
}

void RESTAction::SetSSLOptions(CURL* in_handle, const std::string& in_url,
                               DriverSupport::DSSSLSettings& io_sslSettings)
{
    if (!io_sslSettings.m_ssl)
        return;
    SetOption(curl_easy_setopt(in_handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1)),
              in_url, io_sslSettings);
    SetOption(

        curl_easy_setopt(in_handle, CURLOPT_SSL_CTX_FUNCTION, &DriverSupport::DSSSLUtils::SslCtxFunction),
        in_url, io_sslSettings);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_SSL_CTX_DATA, &io_sslSettings), in_url, io_sslSettings);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_SSL_VERIFYPEER, 1L), in_url, io_sslSettings);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_SSL_VERIFYHOST,
                               io_sslSettings.m_allowHostNameCNMismatch ? 0L : 2L),
              in_url, io_sslSettings);
    if (io_sslSettings.UsesDefaultVerifyPaths())
    {
        // The TLS-context callback installs OpenSSL's default verify paths; libcurl loads no bundle of its
        // own.
        SetOption(curl_easy_setopt(in_handle, CURLOPT_CAINFO, nullptr), in_url, io_sslSettings);
        SetOption(curl_easy_setopt(in_handle, CURLOPT_CAPATH, nullptr), in_url, io_sslSettings);
    }
    else if (!io_sslSettings.m_trustedCertsPath.empty())
    {
        SetOption(curl_easy_setopt(in_handle, CURLOPT_CAINFO, io_sslSettings.m_trustedCertsPath.c_str()),
                  in_url, io_sslSettings);
    }
    if (io_sslSettings.m_twoWaySsl)
    {
        SetOption(curl_easy_setopt(in_handle, CURLOPT_SSLCERT, io_sslSettings.m_clientCertPath.c_str()),
                  in_url, io_sslSettings);
        SetOption(curl_easy_setopt(in_handle, CURLOPT_SSLKEY, io_sslSettings.m_clientPrivateKeyPath.c_str()),
                  in_url, io_sslSettings);
        SetOption(

            curl_easy_setopt(in_handle, CURLOPT_KEYPASSWD, io_sslSettings.m_clientPrivateKeyPassword.c_str()),
            in_url, io_sslSettings);
    }
}

std::string RESTAction::BuildNegotiateLine()
{
    if (nullptr == m_settings->m_localCredentials)
        ThrowAuthError(u"PRCredentialsNotAvailableError");
    velmo_wstring principal = m_settings->m_session.Get()->m_serverSPN;
    if (principal.IsNull() || 0 == principal.GetLength())
    {
        const std::string service =
            m_settings->m_krbServiceName.empty() ? std::string("HTTP") : m_settings->m_krbServiceName;
        principal = PRUtils::ToWide(service + "/" + m_settings->m_host);
        m_settings->m_session.Update(
            [&](PRSessionState& io_state)
            {
                if (!io_state.m_serverSPN.IsNull() && (0 != io_state.m_serverSPN.GetLength()))
                    return false;
                io_state.m_serverSPN = principal;
                return true;
            });
    }
    Support::AutoPtr<Support::ISecurityContext> context =
        m_settings->m_localCredentials->GetSecurityContext(principal);
    if (m_settings->m_delegateKrbCreds)
        context->SetRequestDelegation(true);
    const Support::SecurityToken token = context->GetToken();
    std::string encoded(4 * ((token.GetCount() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), token.Get(),
                                       static_cast<int>(token.GetCount()));
    encoded.resize(static_cast<std::size_t>(length));
    return "Authorization: Negotiate " + encoded;
}

std::int32_t RESTAction::Transfer(CURL* in_handle, RESTMethod in_method, RESTRequest& io_request,
                                  const std::string& in_url, bool in_withCredentials)
{
    if (io_request.m_deadline.HasPassed())
        io_request.m_deadline.Throw();
    // A transfer kept before and not handed over ends here: the handles are this request's now.
    EndKeptTransfer();
    Reset(in_handle, in_withCredentials);
    auto exchange = std::make_unique<Exchange>();
    BuildHeaderList(io_request, in_url, in_withCredentials, exchange->m_headers);
    // Each answer, a redirect's included, starts the body and the headers anew.
    if (io_request.m_responseBody)
        io_request.m_responseBody->clear();
    io_request.m_responseHeaders = RESTResponseHeaders();
    exchange->m_record =
        BodyRecord{io_request.m_responseBody, io_request.m_cancel, io_request.m_isAnswerKeptAfterCancel};
    exchange->m_handle = in_handle;
    SetRequestOptions(in_handle, in_method, io_request, in_url, *exchange);
    if (CURLE_OK != curl_easy_setopt(in_handle, CURLOPT_HTTPHEADER, exchange->m_headers.m_list))
        throw PRErrors::Transfer("the header list was refused", in_url);
    Perform(in_handle, io_request, in_url, exchange);
    io_request.m_status = 200;
    long status = 0;
    if (CURLE_OK != curl_easy_getinfo(in_handle, CURLINFO_RESPONSE_CODE, &status))
        throw PRErrors::Transfer("the status could not be read", in_url);
    io_request.m_status = static_cast<std::int32_t>(status);
    NoteKerberosProbe(in_handle, io_request);
    return io_request.m_status;
}

void RESTAction::BuildHeaderList(const RESTRequest& in_request, const std::string& in_url,
                                 bool in_withCredentials, HeaderList& out_headers)
{
    out_headers.Append("Content-Type: " + in_request.m_contentType, in_url);
    out_headers.Append("Accept: " + in_request.m_accept, in_url);
    // No "Expect: 100-continue" round trip before a body.
    out_headers.Append("Expect:", in_url);
    for (const std::string& line : in_request.m_headers)
    {
        const std::string sent = PrepareHeaderLine(line);
        if (!in_withCredentials && Support::StartsWithIgnoreCase(sent, "X-Trino-Extra-Credential"))
            continue;
        out_headers.Append(sent, in_url);
    }
    if (!in_withCredentials)
        return;
    if ((PR_AUTH_OIDC == m_settings->m_authType || PR_AUTH_JWT == m_settings->m_authType))
    {
        const std::string token = m_settings->m_session.Get()->m_accessToken;
        if (!token.empty())
        {
            if (!IsHeaderSafe(token))
                ThrowAuthError(u"PRInvalidAccessToken");
            out_headers.Append("Authorization: Bearer " + token, in_url);
        }
    }
    else if (m_settings->m_useKerberos)
    {
        out_headers.Append(BuildNegotiateLine(), in_url);
    }
}

void RESTAction::SetRequestOptions(CURL* in_handle, RESTMethod in_method, RESTRequest& io_request,
                                   const std::string& in_url, Exchange& io_exchange)
{
    BodyRecord& io_record = io_exchange.m_record;
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_HEADERFUNCTION, &RESTAction::HeaderCallback),
              in_url);
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_HEADERDATA, &io_exchange.m_capture), in_url);
    const std::string url =
        (REST_GET == in_method && !io_request.m_body.empty()) ? in_url + "?" + io_request.m_body : in_url;
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_URL, url.c_str()), in_url);
    SetSSLOptions(in_handle, in_url, m_sslSettings);

    switch (in_method)
    {
    case REST_DELETE:
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_CUSTOMREQUEST, "DELETE"), in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_WRITEFUNCTION, &DiscardCallback), in_url);
        break;
    case REST_GET:
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_HTTPGET, 1L), in_url);
        break;
    case REST_POST:
        // The body goes through a read callback rather than as libcurl's own copy, which libcurl would send
        // again by itself on a new connection after a reused one closed once the request was written.
        io_exchange.m_postBody = io_request.m_body;
        io_exchange.m_bodyOffset = 0;
        io_exchange.m_isBodyRewindable = io_request.m_isResendable;
        io_exchange.m_uploadSize = static_cast<curl_off_t>(io_exchange.m_postBody.size());
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_POST, 1L), in_url);
        SetOption(in_handle,
                  curl_easy_setopt(in_handle, CURLOPT_POSTFIELDSIZE_LARGE, io_exchange.m_uploadSize), in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_READFUNCTION, &RESTAction::ReadBodyCallback),
                  in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_READDATA, &io_exchange), in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_SEEKFUNCTION, &RESTAction::SeekBodyCallback),
                  in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_SEEKDATA, &io_exchange), in_url);
        break;
    default:
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRAPIUnknownRequestType"),
                             std::vector<velmo_wstring>{PRUtils::ToWide(std::to_string(in_method))});
    }
    if (REST_DELETE != in_method)
    {
        SetOption(in_handle,
                  curl_easy_setopt(in_handle, CURLOPT_WRITEFUNCTION, &RESTAction::WriteBodyCallback), in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_WRITEDATA, &io_record), in_url);
    }
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_NOPROGRESS, 0L), in_url);
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_XFERINFOFUNCTION, &RESTAction::ProgressCallback),
              in_url);
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_XFERINFODATA, &io_record), in_url);
    // The whole transfer, connect included, ends with the request's deadline (0: no limit); RunTransfer
    // keeps it for a request whose answer is kept.
    SetOption(in_handle,
              curl_easy_setopt(in_handle, CURLOPT_TIMEOUT_MS,
                               io_request.m_isAnswerKeptAfterCancel
                                   ? 0L
                                   : io_request.m_deadline.GetRemainingMilliseconds()),
              in_url);
}

void RESTAction::Perform(CURL* in_handle, RESTRequest& in_request, const std::string& in_url,
                         std::unique_ptr<Exchange>& io_exchange)
{
    TRACE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction", "Send REST request.");
    Exchange& exchange = *io_exchange;
    const char* errorBuffer = exchange.m_errorBuffer;
    curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, exchange.m_errorBuffer);
    const auto start = std::chrono::steady_clock::now();
    const CURLcode result = RunTransfer(in_handle, in_request, in_url, io_exchange);
    // A kept transfer goes on with what libcurl was given; the request has none of its answer.
    if (io_exchange)
    {
        curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        in_request.m_responseHeaders = std::move(exchange.m_capture);
    }
    TRACE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction", "Received REST response in %f seconds.",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (CURLE_OK == result)
        return;
    if (in_request.m_cancel && in_request.m_cancel->load())
        throw PRErrors::Transfer("the request was cancelled", in_url);
    if ((CURLE_OPERATION_TIMEDOUT == result) && in_request.m_deadline.IsSet())
        in_request.m_deadline.Throw();
    if (in_request.m_responseHeaders.m_isOverflowed)
        throw PRErrors::Transfer("the answer's headers are too large", in_url);
    const std::string reason =
        errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
    long requestBytes = 0;
    const bool isAnyByteWritten =
        exchange.m_isBodyTaken ||
        (CURLE_OK != curl_easy_getinfo(in_handle, CURLINFO_REQUEST_SIZE, &requestBytes)) ||
        (0 != requestBytes);
    if (IsCertainlyUnsent(result, isAnyByteWritten))
    {
        DriverSupport::DSCURLSSLUtils::CheckAndThrowStandardizedError(m_sslSettings, result, errorBuffer);
        throw PRErrors::Transfer(reason, in_url);
    }
    // The request may have reached the server, and its answer was not read.
    if (!exchange.m_isBodyRewindable)
    {
        // CURLE_SEND_FAIL_REWIND: libcurl wanted to send the body again on a new connection, the one it was
        // written on having closed without an answer.
        throw PRErrors::AnswerLostMayHaveRun((CURLE_SEND_FAIL_REWIND == result)
                                                 ? std::string("the connection closed before the answer came")
                                                 : reason,
                                             in_url);
    }
    DriverSupport::DSCURLSSLUtils::CheckAndThrowStandardizedError(m_sslSettings, result, errorBuffer);
    throw PRErrors::TransferAfterSend(reason, in_url);
}

CURLcode RESTAction::RunTransfer(CURL* in_handle, const RESTRequest& in_request, const std::string& in_url,
                                 std::unique_ptr<Exchange>& io_exchange)
{
    BodyRecord& io_record = io_exchange->m_record;
    if (nullptr == m_multi)
    {
        m_multi = curl_multi_init();
        if (nullptr == m_multi)
            throw PRErrors::Transfer("out of memory", in_url);
    }
    if (CURLM_OK != curl_multi_add_handle(m_multi, in_handle))
        throw PRErrors::Transfer("the transfer could not be started", in_url);
    CURLcode result = CURLE_OK;
    {
        // From here a cancel wakes the wait below; the flag is read after this, so an earlier cancel is seen.
        const PRCancelWaiter waiter(io_record.m_cancel, m_multi);
        for (;;)
        {
            // Each round calls the progress callback, which ends the transfer once it is cancelled (a
            // request whose answer is kept only while it is not yet sent whole).
            int running = 0;
            const CURLMcode performed = curl_multi_perform(m_multi, &running);
            if (CURLM_OK != performed)
            {
                result = CURLE_RECV_ERROR;
                break;
            }
            if (0 == running)
            {
                int queued = 0;
                const CURLMsg* message = curl_multi_info_read(m_multi, &queued);
                result = ((nullptr != message) && (CURLMSG_DONE == message->msg)) ? message->data.result
                                                                                  : CURLE_RECV_ERROR;
                break;
            }
            // A cancelled request ends here too, also before libcurl calls the progress callback (while it
            // connects); so does one whose answer is kept once its deadline has passed, libcurl having no
            // time limit of its own on it. Such a request sent whole is kept instead: its answer names the
            // query the server started.
            const bool isCanceled = io_record.m_cancel && io_record.m_cancel->load();
            const bool isLate = io_record.m_isAnswerKeptAfterCancel && in_request.m_deadline.HasPassed();
            if (isCanceled || isLate)
            {
                result = isCanceled ? CURLE_ABORTED_BY_CALLBACK : CURLE_OPERATION_TIMEDOUT;
                curl_off_t uploaded = 0;
                if (io_record.m_isAnswerKeptAfterCancel && (0 < io_exchange->m_uploadSize) &&
                    (CURLE_OK == curl_easy_getinfo(in_handle, CURLINFO_SIZE_UPLOAD_T, &uploaded)) &&
                    (uploaded >= io_exchange->m_uploadSize))
                {
                    // From here on the answer goes to the kept transfer's own body, and the request's cancel
                    // flag (its statement's) no longer reaches it.
                    if (nullptr != io_record.m_body)
                        io_exchange->m_keptBody = *io_record.m_body;
                    io_record.m_body = &io_exchange->m_keptBody;
                    io_record.m_cancel = nullptr;
                    m_kept = std::move(io_exchange);
                }
                break;
            }
            if (CURLM_OK != curl_multi_poll(m_multi, nullptr, 0, WaitMilliseconds(in_request), nullptr))
            {
                result = CURLE_RECV_ERROR;
                break;
            }
        }
    }
    if (!m_kept)
        curl_multi_remove_handle(m_multi, in_handle);
    return result;
}

int RESTAction::WaitMilliseconds(const RESTRequest& in_request)
{
    // libcurl shortens the wait to its own next timer (the transfer's time limit, connect steps) by itself.
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(MAX_TRANSFER_WAIT);
    if (in_request.m_deadline.IsSet())
        wait = std::min(wait, std::chrono::milliseconds(in_request.m_deadline.GetRemainingMilliseconds()));
    return static_cast<int>(wait.count());
}

bool RESTAction::HasKeptTransfer()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return nullptr != m_kept;
}

bool RESTAction::StepKeptTransfer(std::vector<curl_waitfd>& io_sockets, long& io_waitMilliseconds,
                                  std::int32_t& out_status, std::string& out_body)
{
    std::lock_guard<std::mutex> lock(m_lock);
    out_status = 0;
    if (!m_kept)
        return true;
    int running = 0;
    const CURLMcode performed = curl_multi_perform(m_multi, &running);
    if ((CURLM_OK != performed) || (0 == running))
    {
        int queued = 0;
        const CURLMsg* message = (CURLM_OK == performed) ? curl_multi_info_read(m_multi, &queued) : nullptr;
        long status = 0;
        if ((nullptr != message) && (CURLMSG_DONE == message->msg) && (CURLE_OK == message->data.result) &&
            (CURLE_OK == curl_easy_getinfo(m_kept->m_handle, CURLINFO_RESPONSE_CODE, &status)))
        {
            out_status = static_cast<std::int32_t>(status);
            out_body = std::move(m_kept->m_keptBody);
        }
        EndKeptTransfer();
        return true;
    }
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    int highest = -1;
    curl_multi_fdset(m_multi, &readable, &writable, &failed, &highest);
    // No socket to wait on (or one past what an fd_set holds): libcurl asks to be called again soon.
    if (highest < 0)
        io_waitMilliseconds = std::min(io_waitMilliseconds, 100L);
    for (int socket = 0; socket <= highest; ++socket)
    {
        curl_waitfd wait{socket, 0, 0};
        if (FD_ISSET(socket, &readable))
            wait.events |= CURL_WAIT_POLLIN;
        if (FD_ISSET(socket, &writable))
            wait.events |= CURL_WAIT_POLLOUT;
        if (FD_ISSET(socket, &failed))
            wait.events |= CURL_WAIT_POLLPRI;
        if (0 != wait.events)
            io_sockets.push_back(wait);
    }
    long timer = -1;
    if ((CURLM_OK == curl_multi_timeout(m_multi, &timer)) && (timer >= 0))
        io_waitMilliseconds = std::min(io_waitMilliseconds, timer);
    return false;
}

void RESTAction::DropKeptTransfer() noexcept
{
    std::lock_guard<std::mutex> lock(m_lock);
    EndKeptTransfer();
}

void RESTAction::EndKeptTransfer() noexcept
{
    if (!m_kept)
        return;
    curl_multi_remove_handle(m_multi, m_kept->m_handle);
    if (nullptr != m_kept->m_ownedHandle)
        curl_easy_cleanup(m_kept->m_ownedHandle);
    m_kept.reset();
}

void RESTAction::NoteKerberosProbe(CURL* in_handle, const RESTRequest& in_request)
{
    if (PR_KERBEROS_NOT_PROBED != m_settings->m_session.Get()->m_kerberosProbe)
        return;
    std::int32_t probe = PR_KERBEROS_NOTHING_TO_REPORT;
    if (PR_AUTH_KERBEROS == m_settings->m_authType && !m_settings->m_useGSSAPI)
    {
        long offered = 0;
        curl_easy_getinfo(in_handle, CURLINFO_HTTPAUTH_AVAIL, &offered);
        // libcurl answers what the last answer offered, which after a successful negotiation is nothing: the
        // captured challenges of the transfer tell whether Negotiate was asked for.
        if (static_cast<long>(CURLAUTH_NEGOTIATE) != offered &&
            !in_request.m_responseHeaders.m_wasNegotiateOffered)
            probe = PR_KERBEROS_NOT_ASKED;
    }
    // The first request to complete tells; a later one finds the probe taken.
    m_settings->m_session.Update(
        [&](PRSessionState& io_state)
        {
            if (PR_KERBEROS_NOT_PROBED != io_state.m_kerberosProbe)
                return false;
            io_state.m_kerberosProbe = probe;
            return true;
        });
}

bool RESTAction::ParseOrigin(const std::string& in_url, Origin& out_origin)
{
    const std::size_t schemeEnd = in_url.find("://");
    if (std::string::npos == schemeEnd)
        return false;
    out_origin.m_scheme = in_url.substr(0, schemeEnd);
    Support::ToLower(out_origin.m_scheme);
    if ("http" != out_origin.m_scheme && "https" != out_origin.m_scheme)
        return false;
    const std::size_t authorityStart = schemeEnd + 3;
    std::size_t authorityEnd = in_url.find_first_of("/?#", authorityStart);
    if (std::string::npos == authorityEnd)
        authorityEnd = in_url.size();
    std::string authority = in_url.substr(authorityStart, authorityEnd - authorityStart);
    if (std::string::npos != authority.find('@'))
        return false;
    out_origin.m_port = ("https" == out_origin.m_scheme) ? 443 : 80;
    const std::size_t colon = authority.rfind(':');
    if (std::string::npos != colon && std::string::npos == authority.find(']', colon))
    {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || std::string::npos != port.find_first_not_of("0123456789"))
            return false;
        out_origin.m_port = std::stol(port);
        authority.resize(colon);
    }
    Support::ToLower(authority);
    out_origin.m_host = authority;
    return !authority.empty();
}

std::int32_t RESTAction::DoAction(RESTMethod in_method, RESTRequest& io_request, bool in_failOn404,
                                  bool in_mayStartSignIn)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction");
    // This transport's own copy: the TLS callbacks write their findings into it.
    m_sslSettings = m_settings->m_sslSettings;
    std::int32_t status = Transfer(m_handle, in_method, io_request, io_request.m_url, true);

    // Redirects are followed here, so that credentials reach only the request's own origin.
    Origin first;
    const bool hasOrigin = ParseOrigin(io_request.m_url, first);
    std::string currentUrl = io_request.m_url;
    Origin current = first;
    EasyHandle foreign;
    bool isCredentialedAnswer = true;
    for (int hop = 0; m_settings->m_allowRedirects && IsRedirect(status) && hasOrigin; ++hop)
    {
        std::string location = io_request.m_responseHeaders.m_location;
        if (hop >= MAX_REDIRECTS || location.empty())
            throw PRErrors::HttpStatus(status, currentUrl);
        if ('/' == location.front() && (location.size() < 2 || '/' != location[1]))
        {
            location = current.m_scheme + "://" +
                       currentUrl.substr(current.m_scheme.size() + 3,
                                         currentUrl.find_first_of("/?#", current.m_scheme.size() + 3) -
                                             current.m_scheme.size() - 3) +
                       location;
        }
        Origin next;
        if (!ParseOrigin(location, next) || ("https" == current.m_scheme && "http" == next.m_scheme) ||
            !IsHeaderSafe(location))
        {
            throw PRErrors::HttpStatus(status, currentUrl);
        }
        // After a POST only 307 and 308 keep the method and its body.
        if (REST_POST == in_method && 307 != status && 308 != status)
            throw PRErrors::HttpStatus(status, currentUrl);
        const bool isSameOrigin =
            next.m_scheme == first.m_scheme && next.m_host == first.m_host && next.m_port == first.m_port;
        DEBUG_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction", "Following redirect %d to %s.", hop + 1,
                  location.c_str());
        if (!isSameOrigin && nullptr == foreign.m_handle)
            throw PRErrors::Transfer("out of memory", location);
        try
        {
            status = Transfer(isSameOrigin ? m_handle : foreign.m_handle, in_method, io_request, location,
                              isSameOrigin);
        }
        catch (...)
        {
            // A kept transfer on the redirect's own handle takes the handle along.
            if (m_kept && (m_kept->m_handle == foreign.m_handle) && (nullptr != foreign.m_handle))
            {
                m_kept->m_ownedHandle = foreign.m_handle;
                foreign.m_handle = nullptr;
            }
            throw;
        }
        isCredentialedAnswer = isSameOrigin;
        currentUrl = location;
        current = next;
    }

    if ((200 <= status && status <= 299) || 502 == status || 503 == status || 504 == status)
        return status;
    if (401 == status || 403 == status)
    {
        if (PR_AUTH_JWT == m_settings->m_authType)
            ThrowAuthError(u"PRInvalidAccessToken");
        // Only the request's own origin, which got the credentials, may ask for a sign-in; one per request.
        if (PR_AUTH_OIDC == m_settings->m_authType && in_mayStartSignIn && isCredentialedAnswer)
        {
            SignIn(io_request.m_responseHeaders.m_authenticate, io_request.m_deadline);
            const std::int32_t repeated = DoAction(in_method, io_request, in_failOn404, false);
            if (200 == repeated && m_settings->m_cacheAccessToken)
                m_settings->m_session.Update([](PRSessionState& io_state)
                                             { io_state.m_tokenNeedsCaching = true; });
            return repeated;
        }
        ThrowAuthError(u"PRAuthError");
    }
    if (404 == status && !in_failOn404)
        return status;
    DriverSupport::DSCURLSSLUtils::ThrowCurlRecvError(status);
    throw PRErrors::HttpStatus(status, currentUrl);
}
} // namespace Velmo::Ravori
