#pragma once
// libcurl diagnostics: the debug callback that traces a transfer into a logger without its secrets, the
// masker of header blocks it uses (the REST client's too), and the log of libcurl's version record.

#include "Support/ILogger.h"

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace Velmo::DriverSupport
{
// What the transport hands libcurl as CURLOPT_DEBUGDATA; it must outlive the transfer.
struct DSCURLDebugData
{
    Support::ILogger* m_logger = nullptr;
    // Header names whose values are hidden besides DSCURLUtils::ALWAYS_MASKED_HEADERS; may be null.
    const std::set<std::string>* m_sensitiveHeaders = nullptr;
    // Trace the bytes of request and answer bodies instead of their sizes.
    bool m_showBodyBytes = false;
    // Hide the target (path and query) of the request line too: the address itself is a credential.
    bool m_isRequestTargetMasked = false;
};

class DSCURLUtils
{
  public:
    // Headers whose values never reach a trace: credentials libcurl writes itself, cookies both ways, and the
    // engine's extra credentials.
    static constexpr std::array<std::string_view, 5> ALWAYS_MASKED_HEADERS = {
        "Authorization", "Proxy-Authorization", "Cookie", "X-Trino-Extra-Credential", "Set-Cookie"};

    // libcurl's names of its debug information types 0 to 7.
    static constexpr std::array<const char*, 8> INFO_TYPE_NAMES = {
        "CURLINFO_TEXT",     "CURLINFO_HEADER_IN",   "CURLINFO_HEADER_OUT",   "CURLINFO_DATA_IN",
        "CURLINFO_DATA_OUT", "CURLINFO_SSL_DATA_IN", "CURLINFO_SSL_DATA_OUT", "CURLINFO_END"};

    // CURLOPT_DEBUGFUNCTION, with a DSCURLDebugData as CURLOPT_DEBUGDATA. Traces only when the logger's
    // level is debug or trace: the piece's type, then its text (headers masked), or only its size for body
    // pieces (unless m_showBodyBytes) and for TLS data. Always returns 0 and never throws.
    static int DSCURLDebugCallback(CURL* in_handle, curl_infotype in_type, char* in_data, std::size_t in_size,
                                   void* in_debugData) noexcept;

    // A header block with the value of every header named in ALWAYS_MASKED_HEADERS or in the set (names
    // compared without case) replaced by "**********": each line, split at "\n", is written followed by "\n";
    // a masked line loses its carriage return with its value. With in_isRequestTargetMasked, the target of a
    // request line ("GET /path HTTP/1.1") is replaced the same way.
    static void MaskSensitiveHeaders(std::string_view in_text,
                                     const std::set<std::string>* in_sensitiveHeaders, std::string& out_text,
                                     bool in_isRequestTargetMasked = false);

    // libcurl's version record, a line per field at info level; a field libcurl leaves null prints empty.
    static void LogCURLVersionInfo(Support::ILogger* in_logger);
};
} // namespace Velmo::DriverSupport
