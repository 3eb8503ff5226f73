// The browser sign-in of an OIDC connection whose request the server refused: the challenge's sign-in and
// token addresses, the browser opened on the first, and the token server polled on a handle of its own until
// it hands out the token. Neither address is logged.

#include "API/PRJsonValue.h"
#include "API/RESTAction.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/PlatformAbstraction/BrowserOpener.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "RESTAction";

// How long a sign-in waits for its token after the browser was opened, and the least time between the starts
// of two token polls.
constexpr std::chrono::seconds SIGN_IN_TIMEOUT(60);
constexpr std::chrono::seconds MIN_POLL_INTERVAL(1);

[[noreturn]] void ThrowHeaderError(const std::string& in_reason)
{
    throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                         velmo_wstring(u"PRAuthenticationHeaderError"),
                         std::vector<velmo_wstring>{PRUtils::ToWide(in_reason)});
}

[[noreturn]] void ThrowAuthDetail(const std::string& in_detail)
{
    throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                         velmo_wstring(u"PRAuthErrorWithDetail"),
                         std::vector<velmo_wstring>{PRUtils::ToWide(in_detail)});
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
                    if (Support::EqualsIgnoreCase(name, "x_redirect_server") && m_signInUrl.empty())
                        m_signInUrl = value;
                    else if (Support::EqualsIgnoreCase(name, "x_token_server") && m_tokenUrl.empty())
                        m_tokenUrl = value;
                }
                SkipElement();
                continue;
            }
            // A token not followed by "=" starts the next challenge.
            if (IsComplete(out_signInUrl, out_tokenUrl))
                return true;
            m_isBearer = Support::EqualsIgnoreCase(name, "Bearer");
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
            !Support::EqualsIgnoreCase(line.substr(0, HEADER_NAME.size()), HEADER_NAME))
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

void RESTAction::SignIn(const std::string& in_challenge, const PRDeadline& in_deadline)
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
                      std::chrono::steady_clock::now() + SIGN_IN_TIMEOUT, in_deadline, *opener, openerName);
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
        throw ErrorException(
            Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR, velmo_wstring(u"PRBrowserOpenError"),
            std::vector<velmo_wstring>{PRUtils::ToWide(out_opener), PRUtils::ToWide(reason)});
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
        curl_easy_setopt(in_handle, CURLOPT_DEBUGDATA, &m_signInDebugData);
        curl_easy_setopt(in_handle, CURLOPT_VERBOSE, 1L);
    }
}

void RESTAction::GetAllAccessToken(CURL* in_handle, const std::string& in_tokenUrl, std::string& io_pollBody,
                                   DriverSupport::DSSSLSettings& in_sslSettings,
                                   std::chrono::steady_clock::time_point in_signInEnd,
                                   const PRDeadline& in_deadline, const Support::OpenerExit& in_opener,
                                   const std::string& in_openerName)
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
        {
            const auto next = *lastStart + MIN_POLL_INTERVAL;
            if (in_deadline.IsSet() && (*in_deadline.GetEnd() <= next))
            {
                std::this_thread::sleep_until(*in_deadline.GetEnd());
                in_deadline.Throw();
            }
            std::this_thread::sleep_until(next);
        }
        reportOpener();
        lastStart = std::chrono::steady_clock::now();
        io_pollBody.clear();
        if (in_deadline.HasPassed())
            in_deadline.Throw();
        // A poll the token server holds ends with the request's deadline.
        curl_easy_setopt(in_handle, CURLOPT_TIMEOUT_MS, in_deadline.GetRemainingMilliseconds());
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, errorBuffer);
        const CURLcode result = curl_easy_perform(in_handle);
        curl_easy_setopt(in_handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        if (CURLE_OK != result)
        {
            if ((CURLE_OPERATION_TIMEDOUT == result) && in_deadline.IsSet())
                in_deadline.Throw();
            if (CURLE_WRITE_ERROR == result)
                throw PRErrors::Transfer("the token server's answer is too large", errorUrl);
            DriverSupport::DSCURLSSLUtils::CheckAndThrowStandardizedError(in_sslSettings, result,
                                                                          errorBuffer);
            throw PRErrors::Transfer(errorBuffer[0] ? std::string(errorBuffer)
                                                    : std::string(curl_easy_strerror(result)),
                                     errorUrl);
        }
        if (io_pollBody.empty())
            break;
        PRJsonDocument document;
        if (!document.Parse(io_pollBody))
        {
            throw PRErrors::JsonParse("token");
        }
        const PRJsonValue root = document.GetRoot();
        if (std::optional<std::string> token = root.Member("token").GetString())
        {
            std::erase(*token, '\\');
            if (!IsTokenText(*token))
                ThrowAuthDetail("the token server's token contains control characters");
            m_settings->m_session.Update([&](PRSessionState& io_state) { io_state.m_accessToken = *token; });
            break;
        }
        if (std::optional<std::string> next = root.Member("nextUri").GetString())
        {
            // The same token address is asked again; the nextUri only names a failed poll.
            errorUrl = OriginOf(*next);
            if (std::chrono::steady_clock::now() >= in_signInEnd)
            {
                WARNING_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "GetAllAccessToken", "%s",
                            "The sign-in was not completed in time.");
                break;
            }
            continue;
        }
        if (std::optional<std::string> error = root.Member("error").GetString())
        {
            m_settings->m_session.Update([](PRSessionState& io_state) { io_state.m_accessToken.clear(); });
            ThrowAuthDetail(*error);
        }
        break;
    }
    reportOpener();
}
} // namespace Velmo::Ravori
