#include "DriverSupport/ThirdParty/DSCURLUtils.h"

#include "Support/Logging.h"

#include <algorithm>
#include <climits>

namespace Velmo::DriverSupport
{
namespace
{
constexpr char LOG_NAMESPACE[] = "Quintaris";
constexpr char LOG_CLASS[] = "DSCURLUtils";
constexpr char MASKED_VALUE[] = ": **********";

struct FeatureName
{
    int m_bit;
    const char* m_name;
};

constexpr FeatureName FEATURE_NAMES[] = {
    {CURL_VERSION_IPV6, "CURL_VERSION_IPV6"},
    {CURL_VERSION_KERBEROS4, "CURL_VERSION_KERBEROS4"},
    {CURL_VERSION_SSL, "CURL_VERSION_SSL"},
    {CURL_VERSION_LIBZ, "CURL_VERSION_LIBZ"},
    {CURL_VERSION_NTLM, "CURL_VERSION_NTLM"},
    {CURL_VERSION_GSSNEGOTIATE, "CURL_VERSION_GSSNEGOTIATE"},
    {CURL_VERSION_DEBUG, "CURL_VERSION_DEBUG"},
    {CURL_VERSION_ASYNCHDNS, "CURL_VERSION_ASYNCHDNS"},
    {CURL_VERSION_SPNEGO, "CURL_VERSION_SPNEGO"},
    {CURL_VERSION_LARGEFILE, "CURL_VERSION_LARGEFILE"},
    {CURL_VERSION_IDN, "CURL_VERSION_IDN"},
    {CURL_VERSION_SSPI, "CURL_VERSION_SSPI"},
    {CURL_VERSION_CONV, "CURL_VERSION_CONV"},
    {CURL_VERSION_CURLDEBUG, "CURL_VERSION_CURLDEBUG"},
    {CURL_VERSION_TLSAUTH_SRP, "CURL_VERSION_TLSAUTH_SRP"},
    {CURL_VERSION_NTLM_WB, "CURL_VERSION_NTLM_WB"},
    {CURL_VERSION_HTTP2, "CURL_VERSION_HTTP2"},
    {CURL_VERSION_GSSAPI, "CURL_VERSION_GSSAPI"},
    {CURL_VERSION_KERBEROS5, "CURL_VERSION_KERBEROS5"},
    {CURL_VERSION_UNIX_SOCKETS, "CURL_VERSION_UNIX_SOCKETS"},
    {CURL_VERSION_PSL, "CURL_VERSION_PSL"},
    {CURL_VERSION_HTTPS_PROXY, "CURL_VERSION_HTTPS_PROXY"},
};

bool AsciiEqualsIgnoreCase(std::string_view in_left, std::string_view in_right)
{
    const auto lower = [](char c)
    { return (('A' <= c) && ('Z' >= c)) ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(in_left, in_right, [&](char a, char b) { return lower(a) == lower(b); });
}

bool IsSensitiveHeader(std::string_view in_name, const std::set<std::string>* in_sensitiveHeaders)
{
    const auto matches = [&](std::string_view name) { return AsciiEqualsIgnoreCase(in_name, name); };
    return std::ranges::any_of(DSCURLUtils::ALWAYS_MASKED_HEADERS, matches) ||
           ((nullptr != in_sensitiveHeaders) && std::ranges::any_of(*in_sensitiveHeaders, matches));
}

// "METHOD target HTTP/x": the method's letters, one blank, the target, one blank and the version.
bool IsRequestLine(std::string_view in_line, std::size_t& out_targetStart, std::size_t& out_targetEnd)
{
    const std::size_t firstBlank = in_line.find(' ');
    if ((std::string_view::npos == firstBlank) || (0 == firstBlank) ||
        !std::ranges::all_of(in_line.substr(0, firstBlank), [](char c) { return ('A' <= c) && (c <= 'Z'); }))
        return false;
    const std::size_t lastBlank = in_line.rfind(' ');
    if ((lastBlank <= firstBlank) || (0 != in_line.compare(lastBlank + 1, 5, "HTTP/")))
        return false;
    out_targetStart = firstBlank + 1;
    out_targetEnd = lastBlank;
    return true;
}

int ClampToInt(std::size_t in_size)
{
    return static_cast<int>(std::min<std::size_t>(in_size, INT_MAX));
}

const char* OrEmpty(const char* in_text)
{
    return (nullptr == in_text) ? "" : in_text;
}

const char* AgeName(int in_age)
{
    switch (in_age)
    {
    case CURLVERSION_FIRST:
        return "CURLVERSION_FIRST";
    case CURLVERSION_SECOND:
        return "CURLVERSION_SECOND";
    case CURLVERSION_THIRD:
        return "CURLVERSION_THIRD";
    case CURLVERSION_FOURTH:
        return "CURLVERSION_FOURTH";
    case CURLVERSION_ELEVENTH:
        return "CURLVERSION_LAST";
    default:
        return "UNKNOWN";
    }
}
} // namespace

void DSCURLUtils::MaskSensitiveHeaders(std::string_view in_text,
                                       const std::set<std::string>* in_sensitiveHeaders,
                                       std::string& out_text, bool in_isRequestTargetMasked)
{
    out_text.clear();
    out_text.reserve(in_text.size() + 1);
    std::size_t start = 0;
    while (start < in_text.size())
    {
        const std::size_t lineEnd = std::min(in_text.find('\n', start), in_text.size());
        const std::string_view line = in_text.substr(start, lineEnd - start);
        const std::size_t colon = line.find(':');
        std::size_t targetStart = 0;
        std::size_t targetEnd = 0;
        if (in_isRequestTargetMasked && IsRequestLine(line, targetStart, targetEnd))
        {
            out_text.append(line.substr(0, targetStart));
            out_text.append(MASKED_VALUE + 2);
            out_text.append(line.substr(targetEnd));
        }
        else if ((std::string_view::npos != colon) &&
                 IsSensitiveHeader(line.substr(0, colon), in_sensitiveHeaders))
        {
            out_text.append(line.substr(0, colon));
            out_text.append(MASKED_VALUE);
        }
        else
        {
            out_text.append(line);
        }
        out_text.push_back('\n');
        start = lineEnd + 1;
    }
}

int DSCURLUtils::DSCURLDebugCallback(CURL* /*in_handle*/, curl_infotype in_type, char* in_data,
                                     std::size_t in_size, void* in_debugData) noexcept
{
    try
    {
        const DSCURLDebugData* const debugData = static_cast<const DSCURLDebugData*>(in_debugData);
        if ((nullptr == debugData) || (nullptr == debugData->m_logger) ||
            (debugData->m_logger->GetLogLevel() <= Support::LOG_INFO))
            return 0;
        Support::ILogger* const logger = debugData->m_logger;
        constexpr char FUNCTION[] = "DSCURLDebugCallback";

        const std::size_t typeIndex = static_cast<std::size_t>(in_type);
        INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Info type: %s",
                 (typeIndex < INFO_TYPE_NAMES.size()) ? INFO_TYPE_NAMES[typeIndex] : "UNKNOWN");
        if ((nullptr == in_data) || (0 == in_size))
            return 0;

        // libcurl's pieces are not NUL-terminated: every text goes out with its length.
        switch (in_type)
        {
        case CURLINFO_TEXT:
            INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Info data: \n%.*s", ClampToInt(in_size),
                     in_data);
            return 0;
        case CURLINFO_HEADER_IN:
        case CURLINFO_HEADER_OUT:
        {
            std::string masked;
            MaskSensitiveHeaders(std::string_view(in_data, in_size), debugData->m_sensitiveHeaders, masked,
                                 debugData->m_isRequestTargetMasked);
            INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Info data: \n%.*s",
                     ClampToInt(masked.size()), masked.data());
            return 0;
        }
        case CURLINFO_DATA_IN:
        case CURLINFO_DATA_OUT:
            if (debugData->m_showBodyBytes)
            {
                INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Info data: \n%.*s", ClampToInt(in_size),
                         in_data);
                return 0;
            }
            break;
        default:
            // TLS records are binary, and other kinds are unknown here: their sizes only.
            break;
        }
        INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Byte size: \n%zu", in_size);
    }
    catch (...)
    {
        // Nothing may cross into libcurl's frames; the trace line is lost.
    }
    return 0;
}

void DSCURLUtils::LogCURLVersionInfo(Support::ILogger* in_logger)
{
    constexpr char FUNCTION[] = "LogCURLVersionInfo";
    const curl_version_info_data* const info = curl_version_info(CURLVERSION_ELEVENTH);
    if (nullptr == info)
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "cURL version info unavailable.");
        return;
    }
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "age: %s", AgeName(info->age));
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "version: %s", OrEmpty(info->version));
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "version_num: %s",
             std::to_string(info->version_num).c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "host: %s", OrEmpty(info->host));
    for (const FeatureName& feature : FEATURE_NAMES)
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "%s: %s", feature.m_name,
                 (0 != (info->features & feature.m_bit)) ? "ENABLED" : "DISABLED");
    }
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "ssl_version: %s", OrEmpty(info->ssl_version));
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "ssl_version_num: %s",
             std::to_string(info->ssl_version_num).c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "libz_version: %s", OrEmpty(info->libz_version));
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "ares: %s", OrEmpty(info->ares));
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "ares_num: %s",
             std::to_string(info->ares_num).c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "libidn: %s", OrEmpty(info->libidn));
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "iconv_ver_num: %s",
             std::to_string(info->iconv_ver_num).c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "libssh_version: %s",
             OrEmpty(info->libssh_version));
}
} // namespace Velmo::DriverSupport
