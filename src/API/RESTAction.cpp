#include "API/RESTAction.h"

#include "API/PRJsonValue.h"
#include "Core/PRConnectionSettings.h"
#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"
#include "DriverSupport/ThirdParty/DSSSLUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/BrowserOpener.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/Security/ICredentials.h"
#include "Support/Security/ISecurityContext.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstring>
#include <strings.h>
#include <thread>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "RESTAction";
constexpr int MAX_REDIRECTS = 5;

velmo_wstring U(const std::string& in_text)
{
    return velmo_wstring::FromUTF8(in_text.c_str(), static_cast<std::int32_t>(in_text.size()));
}

[[noreturn]] void ThrowApiError(const std::string& in_text, const std::string& in_url)
{
    throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRAPIErr"),
                         std::vector<velmo_wstring>{U(in_text + " (" + in_url + ")")});
}

[[noreturn]] void ThrowHttpError(std::int32_t in_status, const std::string& in_url)
{
    throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRHttpErr"),
                         std::vector<velmo_wstring>{U(std::to_string(in_status)), U(in_url)});
}

[[noreturn]] void ThrowAuthError(const char16_t* in_key)
{
    throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR, velmo_wstring(in_key));
}

bool StartsWithNoCase(const char* in_line, std::size_t in_length, std::string_view in_prefix)
{
    return in_length >= in_prefix.size() && 0 == strncasecmp(in_line, in_prefix.data(), in_prefix.size());
}

// The value after the prefix, without trailing CR and LF.
std::string ValueAfter(const char* in_line, std::size_t in_length, std::size_t in_prefixLength)
{
    std::string value(in_line + in_prefixLength, in_length - in_prefixLength);
    while (!value.empty() && ('\r' == value.back() || '\n' == value.back()))
        value.pop_back();
    return value;
}

// Where a GET or POST answer's body goes, and the flag that ends the transfer.
struct BodyRecord
{
    std::string* m_body;
    const std::atomic<bool>* m_cancel;
};

std::size_t DiscardCallback(char*, std::size_t in_size, std::size_t in_count, void*)
{
    return in_size * in_count;
}

struct HeaderList
{
    curl_slist* m_list = nullptr;
    ~HeaderList() { curl_slist_free_all(m_list); }
    void Append(const std::string& in_line, const std::string& in_url)
    {
        curl_slist* next = curl_slist_append(m_list, in_line.c_str());
        if (nullptr == next)
            ThrowApiError("out of memory", in_url);
        m_list = next;
    }
};

struct EasyHandle
{
    CURL* m_handle = curl_easy_init();
    ~EasyHandle()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
};

bool IsRedirect(std::int32_t in_status)
{
    return 301 == in_status || 302 == in_status || 303 == in_status || 307 == in_status || 308 == in_status;
}

// How long a sign-in waits for its token after the browser was opened, and the least time between the starts
// of two token polls.
constexpr std::chrono::seconds SIGN_IN_TIMEOUT(60);
constexpr std::chrono::seconds MIN_POLL_INTERVAL(1);

[[noreturn]] void ThrowHeaderError(const std::string& in_reason)
{
    throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                         velmo_wstring(u"PRAuthenticationHeaderError"),
                         std::vector<velmo_wstring>{U(in_reason)});
}

[[noreturn]] void ThrowAuthDetail(const std::string& in_detail)
{
    throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                         velmo_wstring(u"PRAuthErrorWithDetail"), std::vector<velmo_wstring>{U(in_detail)});
}

// A token travels in a header line: printable ASCII and blanks only.
bool IsTokenText(const std::string& in_token) noexcept
{
    for (const char c : in_token)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || 0x7F == byte)
            return false;
    }
    return true;
}

// The scheme and authority of a URL.
std::string OriginOf(const std::string& in_url)
{
    const std::size_t schemeEnd = in_url.find("://");
    if (std::string::npos == schemeEnd)
        return std::string();
    return in_url.substr(0, in_url.find_first_of("/?#", schemeEnd + 3));
}

// RFC 9110 token characters.
bool IsTokenChar(char in_char) noexcept
{
    if (('a' <= in_char && in_char <= 'z') || ('A' <= in_char && in_char <= 'Z') ||
        ('0' <= in_char && in_char <= '9'))
        return true;
    return nullptr != std::memchr("!#$%&'*+-.^_`|~", in_char, 15);
}

bool EqualsNoCase(std::string_view in_left, std::string_view in_right) noexcept
{
    return in_left.size() == in_right.size() &&
           0 == strncasecmp(in_left.data(), in_right.data(), in_left.size());
}

// The auth-params of one header value, read challenge by challenge; the first Bearer challenge with both
// addresses wins.
class ChallengeReader
{
  public:
    explicit ChallengeReader(std::string_view in_value) : m_value(in_value) {}

    bool Read(std::string& out_signInUrl, std::string& out_tokenUrl)
    {
        while (true)
        {
            SkipSeparators();
            if (m_position >= m_value.size())
                return IsComplete(out_signInUrl, out_tokenUrl);
            const std::string_view name = ReadToken();
            if (name.empty())
            {
                // Not a token: the rest of this list element is skipped.
                SkipElement();
                continue;
            }
            SkipBlanks();
            if (m_position < m_value.size() && '=' == m_value[m_position])
            {
                ++m_position;
                SkipBlanks();
                std::string value;
                if (!ReadValue(value))
                    return IsComplete(out_signInUrl, out_tokenUrl);
                if (m_isBearer && !value.empty())
                {
                    if (EqualsNoCase(name, "x_redirect_server") && m_signInUrl.empty())
                        m_signInUrl = value;
                    else if (EqualsNoCase(name, "x_token_server") && m_tokenUrl.empty())
                        m_tokenUrl = value;
                }
                SkipElement();
                continue;
            }
            // A token not followed by "=" starts the next challenge.
            if (IsComplete(out_signInUrl, out_tokenUrl))
                return true;
            m_isBearer = EqualsNoCase(name, "Bearer");
            m_signInUrl.clear();
            m_tokenUrl.clear();
        }
    }

  private:
    bool IsComplete(std::string& out_signInUrl, std::string& out_tokenUrl)
    {
        if (!m_isBearer || m_signInUrl.empty() || m_tokenUrl.empty())
            return false;
        out_signInUrl = m_signInUrl;
        out_tokenUrl = m_tokenUrl;
        return true;
    }

    void SkipBlanks()
    {
        while (m_position < m_value.size() && (' ' == m_value[m_position] || '\t' == m_value[m_position]))
            ++m_position;
    }

    void SkipSeparators()
    {
        while (m_position < m_value.size() &&
               (' ' == m_value[m_position] || '\t' == m_value[m_position] || ',' == m_value[m_position]))
            ++m_position;
    }

    std::string_view ReadToken()
    {
        const std::size_t start = m_position;
        while (m_position < m_value.size() && IsTokenChar(m_value[m_position]))
            ++m_position;
        return m_value.substr(start, m_position - start);
    }

    // A quoted string (its quoted pairs resolved) or a token; false for a quoted string without its end.
    bool ReadValue(std::string& out_value)
    {
        if (m_position < m_value.size() && '"' == m_value[m_position])
        {
            ++m_position;
            while (m_position < m_value.size() && '"' != m_value[m_position])
            {
                if ('\\' == m_value[m_position] && m_position + 1 < m_value.size())
                    ++m_position;
                out_value.push_back(m_value[m_position]);
                ++m_position;
            }
            if (m_position >= m_value.size())
                return false;
            ++m_position;
            return true;
        }
        out_value = std::string(ReadToken());
        return true;
    }

    // Up to the next comma outside a quoted string.
    void SkipElement()
    {
        bool isQuoted = false;
        while (m_position < m_value.size())
        {
            const char c = m_value[m_position];
            if (!isQuoted && ',' == c)
                return;
            if ('"' == c)
                isQuoted = !isQuoted;
            else if (isQuoted && '\\' == c && m_position + 1 < m_value.size())
                ++m_position;
            ++m_position;
        }
    }

    std::string_view m_value;
    std::size_t m_position = 0;
    bool m_isBearer = false;
    std::string m_signInUrl;
    std::string m_tokenUrl;
};
} // namespace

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
    if (StartsWithNoCase(in_line, in_length, "HTTP/"))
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
    if (StartsWithNoCase(in_line, in_length, "WWW-Authenticate: "))
    {
        constexpr std::size_t PREFIX = sizeof("WWW-Authenticate: ") - 1;
        if (StartsWithNoCase(in_line + PREFIX, in_length - PREFIX, "Negotiate"))
            m_wasNegotiateOffered = true;
        target = &m_authenticate;
        isAppended = true;
    }
    else if (StartsWithNoCase(in_line, in_length, "X-Trino-Set-Role: "))
    {
        target = &m_setRoles;
        prefixLength = sizeof("X-Trino-Set-Role: ") - 1;
        isAppended = true;
    }
    else if (StartsWithNoCase(in_line, in_length, "X-Trino-Clear-Transaction-Id: "))
    {
        m_clearTransactionId = true;
        return true;
    }
    else
    {
        for (const auto& entry : LAST_VALUE)
        {
            if (StartsWithNoCase(in_line, in_length, entry.m_prefix))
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
        target->append(in_line, in_length);
    else if (isAppended)
        target->append(ValueAfter(in_line, in_length, prefixLength)).append(";");
    else
        *target = ValueAfter(in_line, in_length, prefixLength);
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
    m_debugData.m_logger = m_logger;
    m_debugData.m_sensitiveHeaders = &m_sensitiveHeaders;
    m_debugData.m_showBodyBytes = false;
    m_sensitiveHeaders.insert("Authorization");
    DriverSupport::DSCURLUtils::LogCURLVersionInfo(m_logger);
}

RESTAction::~RESTAction()
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_logger, LOG_NAMESPACE, LOG_CLASS, "~RESTAction");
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
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRJSONParseError"),
                             std::vector<velmo_wstring>{velmo_wstring(u"nextUri")});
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
            std::vector<velmo_wstring>{U(IsHeaderSafe(name) ? name : std::string("header"))});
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
    if (record->m_cancel && record->m_cancel->load())
        return 0;
    const std::size_t length = in_size * in_count;
    if (record->m_body)
        record->m_body->append(in_data, length);
    return length;
}

bool RESTAction::ParseOidcChallenge(std::string_view in_challenge, std::string& out_signInUrl,
                                    std::string& out_tokenUrl)
{
    constexpr std::string_view HEADER_NAME = "WWW-Authenticate:";
    std::size_t start = 0;
    while (start < in_challenge.size())
    {
        std::size_t end = in_challenge.find('\n', start);
        if (std::string_view::npos == end)
            end = in_challenge.size();
        std::string_view line = in_challenge.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && '\r' == line.back())
            line.remove_suffix(1);
        if (line.size() < HEADER_NAME.size() ||
            !EqualsNoCase(line.substr(0, HEADER_NAME.size()), HEADER_NAME))
            continue;
        ChallengeReader reader(line.substr(HEADER_NAME.size()));
        if (reader.Read(out_signInUrl, out_tokenUrl))
            return true;
    }
    return false;
}

std::size_t RESTAction::AppendTextCallback(char* in_data, std::size_t in_size, std::size_t in_count,
                                           void* io_text)
{
    const std::size_t length = in_size * in_count;
    const void* zero = std::memchr(in_data, '\0', length);
    const std::size_t kept =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - in_data) : length;
    std::string* text = static_cast<std::string*>(io_text);
    if (text->size() + kept > MAX_TOKEN_ANSWER_BYTES)
        return 0;
    text->append(in_data, kept);
    return length;
}

int RESTAction::ProgressCallback(void* in_cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const std::atomic<bool>* cancel = static_cast<const std::atomic<bool>*>(in_cancel);
    return (cancel && cancel->load()) ? 1 : 0;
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
        ThrowApiError(curl_easy_strerror(in_code), in_url);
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
    velmo_wstring principal;
    {
        std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
        if (m_settings->m_serverSPN.IsNull() || 0 == m_settings->m_serverSPN.GetLength())
        {
            const std::string service =
                m_settings->m_krbServiceName.empty() ? std::string("HTTP") : m_settings->m_krbServiceName;
            m_settings->m_serverSPN = U(service + "/" + m_settings->m_host);
        }
        principal = m_settings->m_serverSPN;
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
    Reset(in_handle, in_withCredentials);
    HeaderList headers;
    headers.Append("Content-Type: " + io_request.m_contentType, in_url);
    headers.Append("Accept: " + io_request.m_accept, in_url);
    // No "Expect: 100-continue" round trip before a body.
    headers.Append("Expect:", in_url);
    for (const std::string& line : io_request.m_headers)
    {
        const std::string sent = PrepareHeaderLine(line);
        if (!in_withCredentials && 0 == strncasecmp(sent.c_str(), "X-Trino-Extra-Credential", 24))
            continue;
        headers.Append(sent, in_url);
    }
    if (in_withCredentials)
    {
        if ((PR_AUTH_OIDC == m_settings->m_authType || PR_AUTH_JWT == m_settings->m_authType))
        {
            std::string token;
            {
                std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
                token = m_settings->m_accessToken;
            }
            if (!token.empty())
            {
                if (!IsHeaderSafe(token))
                    ThrowAuthError(u"PRInvalidAccessToken");
                headers.Append("Authorization: Bearer " + token, in_url);
            }
        }
        else if (m_settings->m_useKerberos)
        {
            headers.Append(BuildNegotiateLine(), in_url);
        }
    }

    io_request.m_responseHeaders = RESTResponseHeaders();
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_HEADERFUNCTION, &RESTAction::HeaderCallback),
              in_url);
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_HEADERDATA, &io_request.m_responseHeaders),
              in_url);
    const std::string url =
        (REST_GET == in_method && !io_request.m_body.empty()) ? in_url + "?" + io_request.m_body : in_url;
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_URL, url.c_str()), in_url);
    SetSSLOptions(in_handle, in_url, m_sslSettings);

    BodyRecord record{io_request.m_responseBody, io_request.m_cancel};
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
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_POST, 1L), in_url);
        SetOption(in_handle,
                  curl_easy_setopt(in_handle, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(io_request.m_body.size())),
                  in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_POSTFIELDS, io_request.m_body.c_str()),
                  in_url);
        break;
    default:
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRAPIUnknownRequestType"),
                             std::vector<velmo_wstring>{U(std::to_string(in_method))});
    }
    if (REST_DELETE != in_method)
    {
        SetOption(in_handle,
                  curl_easy_setopt(in_handle, CURLOPT_WRITEFUNCTION, &RESTAction::WriteBodyCallback), in_url);
        SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_WRITEDATA, &record), in_url);
    }
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_NOPROGRESS, 0L), in_url);
    SetOption(in_handle, curl_easy_setopt(in_handle, CURLOPT_XFERINFOFUNCTION, &RESTAction::ProgressCallback),
              in_url);
    SetOption(in_handle,
              curl_easy_setopt(in_handle, CURLOPT_XFERINFODATA,
                               const_cast<std::atomic<bool>*>(io_request.m_cancel)),
              in_url);
    if (CURLE_OK != curl_easy_setopt(in_handle, CURLOPT_HTTPHEADER, headers.m_list))
        ThrowApiError("the header list was refused", in_url);

    TRACE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction", "Send REST request.");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, errorBuffer);
    const auto start = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(in_handle);
    curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    TRACE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction", "Received REST response in %f seconds.",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (CURLE_OK != result)
    {
        if (io_request.m_cancel && io_request.m_cancel->load())
            ThrowApiError("the request was cancelled", in_url);
        if (io_request.m_responseHeaders.m_isOverflowed)
            ThrowApiError("the answer's headers are too large", in_url);
        DriverSupport::DSCURLSSLUtils::CheckAndThrowStandardizedError(m_sslSettings, result, errorBuffer);
        ThrowApiError(errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result)),
                      in_url);
    }
    io_request.m_status = 200;
    long status = 0;
    if (CURLE_OK != curl_easy_getinfo(in_handle, CURLINFO_RESPONSE_CODE, &status))
        ThrowApiError("the status could not be read", in_url);
    io_request.m_status = static_cast<std::int32_t>(status);

    if (PR_AUTH_KERBEROS == m_settings->m_authType)
    {
        long offered = 0;
        curl_easy_getinfo(in_handle, CURLINFO_HTTPAUTH_AVAIL, &offered);
        std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
        if (PR_KERBEROS_NOT_PROBED == m_settings->m_kerberosProbe)
        {
            m_settings->m_kerberosProbe = PR_KERBEROS_NOTHING_TO_REPORT;
            // libcurl answers what the last answer offered, which after a successful negotiation is nothing:
            // the captured challenges of the transfer tell whether Negotiate was asked for.
            if (static_cast<long>(CURLAUTH_NEGOTIATE) != offered && !m_settings->m_useGSSAPI &&
                !io_request.m_responseHeaders.m_wasNegotiateOffered)
                m_settings->m_kerberosProbe = PR_KERBEROS_NOT_ASKED;
        }
    }
    else
    {
        std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
        if (PR_KERBEROS_NOT_PROBED == m_settings->m_kerberosProbe)
            m_settings->m_kerberosProbe = PR_KERBEROS_NOTHING_TO_REPORT;
    }
    return io_request.m_status;
}

bool RESTAction::ParseOrigin(const std::string& in_url, Origin& out_origin)
{
    const std::size_t schemeEnd = in_url.find("://");
    if (std::string::npos == schemeEnd)
        return false;
    out_origin.m_scheme = in_url.substr(0, schemeEnd);
    for (char& c : out_origin.m_scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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
    for (char& c : authority)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out_origin.m_host = authority;
    return !authority.empty();
}

std::int32_t RESTAction::DoAction(RESTMethod in_method, RESTRequest& io_request, bool in_failOn404,
                                  bool in_mayStartSignIn)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction");
    {
        // This transport's own copy: the TLS callbacks write their findings into it.
        m_sslSettings = m_settings->m_sslSettings;
    }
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
            ThrowHttpError(status, currentUrl);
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
            ThrowHttpError(status, currentUrl);
        }
        // After a POST only 307 and 308 keep the method and its body.
        if (REST_POST == in_method && 307 != status && 308 != status)
            ThrowHttpError(status, currentUrl);
        const bool isSameOrigin =
            next.m_scheme == first.m_scheme && next.m_host == first.m_host && next.m_port == first.m_port;
        DEBUG_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "DoAction", "Following redirect %d to %s.", hop + 1,
                  location.c_str());
        if (!isSameOrigin && nullptr == foreign.m_handle)
            ThrowApiError("out of memory", location);
        status = Transfer(isSameOrigin ? m_handle : foreign.m_handle, in_method, io_request, location,
                          isSameOrigin);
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
            SignIn(io_request.m_responseHeaders.m_authenticate);
            if (io_request.m_responseBody)
                io_request.m_responseBody->clear();
            const std::int32_t repeated = DoAction(in_method, io_request, in_failOn404, false);
            if (200 == repeated && m_settings->m_cacheAccessToken)
            {
                std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
                m_settings->m_tokenNeedsCaching = true;
            }
            return repeated;
        }
        ThrowAuthError(u"PRAuthError");
    }
    if (404 == status && !in_failOn404)
        return status;
    DriverSupport::DSCURLSSLUtils::ThrowCurlRecvError(status);
    ThrowHttpError(status, currentUrl);
}
} // namespace Velmo::Ravori

namespace Velmo::Ravori
{
void RESTAction::SignIn(const std::string& in_challenge)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "SignIn");
    if (in_challenge.empty())
        ThrowHeaderError("the refusal carries no WWW-Authenticate challenge");
    std::string signInUrl;
    std::string tokenUrl;
    if (!ParseOidcChallenge(in_challenge, signInUrl, tokenUrl))
        ThrowHeaderError("no Bearer challenge names both x_redirect_server and x_token_server");
    if (!Support::BrowserOpener::IsOpenableUrl(signInUrl) || !Support::BrowserOpener::IsOpenableUrl(tokenUrl))
        ThrowHeaderError(
            "the sign-in and token addresses must be absolute http or https URLs without blanks");

    std::string openerName;
    const std::shared_ptr<const Support::OpenerExit> opener = LaunchBrowser(signInUrl, openerName);
    // The sign-in handle's TLS callbacks write into a record of their own.
    DriverSupport::DSSSLSettings sslSettings = m_sslSettings;
    std::string pollBody;
    EasyHandle handle;
    if (nullptr == handle.m_handle)
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRCurlInitError"));
    InitOauthCurlHandle(handle.m_handle, tokenUrl, pollBody, sslSettings);
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "GetAllAccessToken");
    GetAllAccessToken(handle.m_handle, tokenUrl, pollBody, sslSettings,
                      std::chrono::steady_clock::now() + SIGN_IN_TIMEOUT, *opener, openerName);
}

std::shared_ptr<const Support::OpenerExit> RESTAction::LaunchBrowser(const std::string& in_signInUrl,
                                                                     std::string& out_opener)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "LaunchBrowser");
    out_opener = Support::VelmoSettingReader::ReadSetting(BROWSER_OPENER_SETTING);
    if (out_opener.empty())
        out_opener = Support::BrowserOpener::DEFAULT_OPENER;
    // The addresses are not logged: whoever holds the token address can collect the token.
    INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "LaunchBrowser", "Opening the sign-in page with %s.",
             out_opener.c_str());
    std::string reason;
    std::shared_ptr<const Support::OpenerExit> opener =
        Support::BrowserOpener::Open(in_signInUrl, out_opener, reason);
    if (!opener)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "LaunchBrowser",
                  "The browser could not be opened with %s: %s", out_opener.c_str(), reason.c_str());
        throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                             velmo_wstring(u"PRBrowserOpenError"),
                             std::vector<velmo_wstring>{U(out_opener), U(reason)});
    }
    TRACE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "LaunchBrowser", "%s", " ----- Exiting ---- ");
    return opener;
}

void RESTAction::InitOauthCurlHandle(CURL* in_handle, const std::string& in_tokenUrl,
                                     std::string& io_pollBody, DriverSupport::DSSSLSettings& in_sslSettings)
{
    // Errors name the token server's origin only: whoever holds the whole address can collect the token.
    const std::string origin = OriginOf(in_tokenUrl);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_URL, in_tokenUrl.c_str()), origin, in_sslSettings);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_FOLLOWLOCATION, m_settings->m_allowRedirects ? 1L : 0L),
              origin, in_sslSettings);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_UNRESTRICTED_AUTH, 1L), origin, in_sslSettings);
    // The token address comes from the server: only HTTP and HTTPS, also after a redirect.
    SetOption(curl_easy_setopt(in_handle, CURLOPT_PROTOCOLS_STR, "http,https"), origin, in_sslSettings);
    SetOption(curl_easy_setopt(in_handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), origin, in_sslSettings);
    curl_easy_setopt(in_handle, CURLOPT_WRITEFUNCTION, &RESTAction::AppendTextCallback);
    curl_easy_setopt(in_handle, CURLOPT_WRITEDATA, &io_pollBody);
    SetSSLOptions(in_handle, origin, in_sslSettings);
    curl_easy_setopt(in_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(in_handle, CURLOPT_USERAGENT, m_settings->m_userAgent.c_str());
    curl_easy_setopt(in_handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(in_handle, CURLOPT_HTTPGET, 1L);
    SetProxyOptions(in_handle);
    if (m_settings->m_enableCookies && !m_settings->m_cookieJar.empty())
        curl_easy_setopt(in_handle, CURLOPT_COOKIEJAR, m_settings->m_cookieJar.c_str());
    if (m_logger && Support::LOG_TRACE <= m_logger->GetLogLevel())
    {
        curl_easy_setopt(in_handle, CURLOPT_DEBUGFUNCTION, &DriverSupport::DSCURLUtils::DSCURLDebugCallback);
        curl_easy_setopt(in_handle, CURLOPT_DEBUGDATA, &m_debugData);
        curl_easy_setopt(in_handle, CURLOPT_VERBOSE, 1L);
    }
}

void RESTAction::GetAllAccessToken(CURL* in_handle, const std::string& in_tokenUrl, std::string& io_pollBody,
                                   DriverSupport::DSSSLSettings& in_sslSettings,
                                   std::chrono::steady_clock::time_point in_deadline,
                                   const Support::OpenerExit& in_opener, const std::string& in_openerName)
{
    bool isOpenerReported = false;
    const auto reportOpener = [&]()
    {
        if (isOpenerReported || !in_opener.HasEnded())
            return;
        isOpenerReported = true;
        if (!in_opener.IsSuccess())
        {
            WARNING_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "GetAllAccessToken",
                        "The browser opener %s ended with %s.", in_openerName.c_str(),
                        in_opener.Describe().c_str());
        }
    };
    std::optional<std::chrono::steady_clock::time_point> lastStart;
    std::string errorUrl = OriginOf(in_tokenUrl);
    while (true)
    {
        if (lastStart)
            std::this_thread::sleep_until(*lastStart + MIN_POLL_INTERVAL);
        reportOpener();
        lastStart = std::chrono::steady_clock::now();
        io_pollBody.clear();
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, errorBuffer);
        const CURLcode result = curl_easy_perform(in_handle);
        curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        if (CURLE_OK != result)
        {
            if (CURLE_WRITE_ERROR == result)
                ThrowApiError("the token server's answer is too large", errorUrl);
            DriverSupport::DSCURLSSLUtils::CheckAndThrowStandardizedError(in_sslSettings, result,
                                                                          errorBuffer);
            ThrowApiError(errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result)),
                          errorUrl);
        }
        if (io_pollBody.empty())
            break;
        PRJsonDocument document;
        if (!document.Parse(io_pollBody))
        {
            throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRJSONParseError"),
                                 std::vector<velmo_wstring>{velmo_wstring(u"token")});
        }
        const PRJsonValue root = document.GetRoot();
        if (std::optional<std::string> token = root.Member("token").GetString())
        {
            std::erase(*token, '\\');
            if (!IsTokenText(*token))
                ThrowAuthDetail("the token server's token contains control characters");
            std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
            m_settings->m_accessToken = *token;
            break;
        }
        if (std::optional<std::string> next = root.Member("nextUri").GetString())
        {
            // The same token address is asked again; the nextUri only names a failed poll.
            errorUrl = OriginOf(*next);
            if (std::chrono::steady_clock::now() >= in_deadline)
            {
                WARNING_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "GetAllAccessToken", "%s",
                            "The sign-in was not completed in time.");
                break;
            }
            continue;
        }
        if (std::optional<std::string> error = root.Member("error").GetString())
        {
            {
                std::lock_guard<std::mutex> lock(*m_settings->m_settingsLock);
                m_settings->m_accessToken.clear();
            }
            ThrowAuthDetail(*error);
        }
        break;
    }
    reportOpener();
}
} // namespace Velmo::Ravori
