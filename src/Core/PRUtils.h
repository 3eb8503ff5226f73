#pragma once
// The Trino driver's shared helpers: the server's version text, the connection audit line, the User-Agent,
// host, application and time-zone facts, the product defaults of the identity file, and the reading of the
// server's answers (JSON answers with their warnings and errors, HTML error pages).

#include "Core/PRServerCapabilities.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Velmo::Support
{
class ErrorException;
class ILogger;
class IWarningListener;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
class PRJsonDocument;
class PRJsonValue;
struct PRConnectionSettings;

class PRUtils
{
  public:
    // ---- Server version
    // "<major>[.<minor digits>[<rest>]]": true when the text gives a usable version (0.141 or later); the
    // outputs are written only then. The edition stays as it came unless the version decides it: Foundation
    // when major > minor, Community when nothing follows the minor digits, Enterprise for a "-e" or "-t"
    // marker not followed by a letter (the letter becomes the suffix). Never throws.
    static bool ParseServerVersion(std::string_view in_version, std::uint32_t& out_major,
                                   std::uint32_t& out_minor, ServerEdition& io_edition,
                                   std::string& out_suffix, Support::ILogger* in_logger);

    // UTF-8 text as a wide string, its whole length (a NUL byte included).
    static Support::velmo_wstring ToWide(std::string_view in_utf8);

    // The "en-US" text of the exception, for the catch blocks that log and go on; the key and its parameters
    // when no driver is installed.
    static std::string GetErrorMessageText(const Support::ErrorException& in_error);

    // ---- Facts of this process and host
    // The audit line of a connect, at warning level: time, host, application, level name, authentication
    // type, user, catalog, client address, result and the extra text.
    static void LogConnectResult(bool in_isSuccess, Support::ILogger* in_logger,
                                 const PRConnectionSettings& in_settings, const std::string& in_ipAddress,
                                 const std::string& in_extra);
    // "Quintaris ODBC (<version>;x86_64)/Linux (<release>;<machine>)".
    static std::string GetUserAgent();
    // False (and a warning line) when the host name cannot be read.
    static bool GetLocalHostName(std::string& out_hostName, Support::ILogger* in_logger);
    // The executable's file name, computed once per library load.
    static const std::string& GetApplicationName();
    // The canonical identifier of the process's time zone as ICU knows it; "UTC" (logged at info level)
    // when ICU has none, as under an empty or unknown TZ: a server refuses such a zone in every statement.
    static void GetDefaultTimeZoneId(std::string& out_timeZoneId, Support::ILogger* in_logger);

    // ---- Product defaults of the identity file, read on every call
    static bool GetDefaultAllowMetadataFromMultipleCatalogs();
    static bool GetDefaultAutoIPD();
    static bool GetDefaultUseUnicodeCharacterTypes();
    static bool GetDefaultMuteServerWarnings();
    static bool GetDefaultRemoveTypeNameParameters();
    static bool GetDefaultUseProxy();
    static std::string GetDefaultKrbServiceName();
    static std::uint32_t GetDefaultMaxComplexTypeColumnLength();
    static std::uint32_t GetDefaultVarcharTypeColumnLength();
    static std::uint32_t GetDefaultServerMajorVersion();
    static std::uint32_t GetDefaultServerMinorVersion();

    // The vendor name, "\" and the driver name of the product identity.
    static void GetBrandingPath(Support::velmo_wstring& out_branding);

    // Moves the position to the next ASCII letter, or to the end of the text.
    static void SkipToLetter(std::string_view in_text, std::size_t& io_position) noexcept;

    // ---- Server answers
    // Parses the answer (true when it is not JSON) and posts its warnings as "PRServerResponseWarning"
    // (01000) to the listener, unless the settings mute them or there is no listener.
    static bool ParseServerResponse(std::string_view in_answer, PRJsonDocument& out_document,
                                    const PRConnectionSettings& in_settings, Support::ILogger* in_logger,
                                    Support::IWarningListener* in_warningListener);
    // Posts the warnings of a parsed answer as ParseServerResponse does. With a set, a warning whose text is
    // in it is not posted again (a server repeats a query's warnings on every later page), and each posted
    // text is added to it.
    static void PostServerWarnings(const PRJsonDocument& in_document, const PRConnectionSettings& in_settings,
                                   Support::ILogger* in_logger, Support::IWarningListener* in_warningListener,
                                   std::unordered_set<std::string>* io_posted = nullptr);
    // Logs the answer's "error" object and gives its message and code: true for an error without
    // "failureInfo" (the message then holds the message, name and type), false with it. A missing or
    // mistyped mandatory member throws "PRJSONParseError".
    static bool ParseAndLogError(const PRJsonDocument& in_document, Support::ILogger* in_logger,
                                 std::string& out_message, std::string& out_errorCode);
    // Throws the driver's error for the answer's "error": "PRConnectionError" (28000) when the composed
    // text names PERMISSION_DENIED, else "PRQueryError" (HY000).
    [[noreturn]] static void ThrowServerError(const PRJsonDocument& in_document, Support::ILogger* in_logger,
                                              bool in_truncateErrorMessage);
    // Throws "PRTransactionEndedByServer" (25S03) with the answer's "error": the server no longer knows the
    // transaction the request named, which has ended rolled back.
    [[noreturn]] static void ThrowTransactionEndedByServer(const PRJsonDocument& in_document,
                                                           Support::ILogger* in_logger);
    // The member of the object; "PRJSONParseError" ("<name> member not found.") when it is absent or the
    // object is no object. The typed forms also refuse a member of another type.
    static PRJsonValue RequireJsonMember(const PRJsonValue& in_object, const char* in_name);
    static std::string RequireJsonString(const PRJsonValue& in_object, const char* in_name);
    static std::int32_t RequireJsonInt32(const PRJsonValue& in_object, const char* in_name);

    // An HTML error page: true when one of its "pre" texts names a sign-in failure, which is then logged as
    // a failed connect's audit line and composed into out_message ("msg=<reason>|more_info=<detail>").
    static bool LogHTMLErrorResp(const std::string& in_html, std::string& out_message,
                                 Support::ILogger* in_logger, const PRConnectionSettings& in_settings,
                                 const std::string& in_ipAddress);
    // One collected text of such a page.
    static bool LogOneHTMLErrMsg(const std::string& in_text, std::string& out_message,
                                 Support::ILogger* in_logger, const PRConnectionSettings& in_settings,
                                 const std::string& in_ipAddress);
    // The trimmed texts of the page's "pre" elements, in document order; false when expat refuses the page.
    static bool CollectPreTexts(const std::string& in_html, std::vector<std::string>& out_texts);
};
} // namespace Velmo::Ravori
