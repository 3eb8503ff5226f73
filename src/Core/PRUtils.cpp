#include "Core/PRUtils.h"

#include "Core/PRConnectionSettings.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogger.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IDriver.h"
#include "Support/Exceptions/ErrorException.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/LibraryStatic.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <charconv>
#include <ctime>
#include <memory>
#include <mutex>

namespace Velmo::Ravori
{
using DriverSupport::DSProductHelper;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRUtils";
constexpr char UNKNOWN[] = "Unknown";
// The edition of a version below which the driver does not go.
constexpr std::uint32_t MINIMUM_MINOR_VERSION = 141;
constexpr std::size_t HOST_NAME_BUFFER_SIZE = 1024;
// ICU's identifier for a zone it does not know.
constexpr char16_t ICU_UNKNOWN_ZONE[] = u"Etc/Unknown";

bool IsDigit(char in_c) noexcept
{
    return ('0' <= in_c) && (in_c <= '9');
}

bool IsAsciiLetter(char in_c) noexcept
{
    return (('a' <= in_c) && (in_c <= 'z')) || (('A' <= in_c) && (in_c <= 'Z'));
}

// Decimal digits only, as an unsigned 32-bit number.
bool ParseUInt32(std::string_view in_text, std::uint32_t& out_value) noexcept
{
    if (in_text.empty())
        return false;
    for (const char c : in_text)
    {
        if (!IsDigit(c))
            return false;
    }
    const std::from_chars_result result =
        std::from_chars(in_text.data(), in_text.data() + in_text.size(), out_value);
    return (std::errc() == result.ec) && (in_text.data() + in_text.size() == result.ptr);
}

std::string ProductProperty(const char* in_key)
{
    const velmo_wstring value = DSProductHelper::GetProductProperty(velmo_wstring(in_key));
    return value.IsNull() ? std::string() : value.GetAsUTF8();
}

// True for "1", false for "0", else the fallback.
bool ProductFlag(const char* in_key, bool in_fallback)
{
    const std::string value = ProductProperty(in_key);
    if ("1" == value)
        return true;
    if ("0" == value)
        return false;
    return in_fallback;
}

std::uint32_t ProductNumber(const char* in_key, std::uint32_t in_fallback)
{
    std::uint32_t value = 0;
    return ParseUInt32(ProductProperty(in_key), value) ? value : in_fallback;
}

struct ApplicationName
{
    std::mutex m_lock;
    bool m_isComputed = false;
    std::string m_name;
};
constinit Support::LibraryStatic<ApplicationName> s_applicationName;

// ICU finds the host's zone through buffers of its own (uprv_tzname) that it fills without a lock: two
// connects that ask at once must take turns.
constinit Support::LibraryStatic<std::mutex> s_hostZoneLock;

void LogMalformed(Support::ILogger* in_logger, std::string_view in_version)
{
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerVersion",
             "Malformed server version string: %s.", std::string(in_version).c_str());
}
} // namespace

bool PRUtils::ParseServerVersion(std::string_view in_version, std::uint32_t& out_major,
                                 std::uint32_t& out_minor, ServerEdition& io_edition, std::string& out_suffix,
                                 Support::ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerVersion");
    if (in_version.empty())
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerVersion", "%s",
                 "Malformed server version string. Empty string.");
        return false;
    }
    const std::size_t dot = in_version.find('.');
    if ((0 == dot) || (in_version.size() - 1 == dot))
    {
        LogMalformed(in_logger, in_version);
        return false;
    }
    std::uint32_t major = 0;
    if (!ParseUInt32(in_version.substr(0, dot), major))
    {
        LogMalformed(in_logger, in_version);
        return false;
    }
    // Without a dot the whole text was the major number, and the minor number is 0.
    std::uint32_t minor = 0;
    std::size_t rest = in_version.size();
    if (std::string_view::npos != dot)
    {
        std::size_t end = dot + 1;
        while ((end < in_version.size()) && IsDigit(in_version[end]))
            ++end;
        if (!ParseUInt32(in_version.substr(dot + 1, end - dot - 1), minor))
        {
            LogMalformed(in_logger, in_version);
            return false;
        }
        rest = end;
    }

    if (major > minor)
    {
        out_major = major;
        out_minor = minor;
        io_edition = Foundation;
        return true;
    }
    if ((0 == major) && (minor < MINIMUM_MINOR_VERSION))
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerVersion",
                 "Specified server version %s is less than the minimum supported server version 0.141.",
                 std::string(in_version).c_str());
        return false;
    }
    if (rest == in_version.size())
    {
        io_edition = Community;
    }
    else
    {
        for (std::size_t i = rest; i < in_version.size(); ++i)
        {
            const char c = in_version[i];
            if (('.' == c) || IsDigit(c))
                continue;
            if ('-' != c)
                break;
            if ((i + 1 < in_version.size()) && (('e' == in_version[i + 1]) || ('t' == in_version[i + 1])) &&
                ((i + 2 == in_version.size()) || !IsAsciiLetter(in_version[i + 2])))
            {
                out_suffix.assign(1, in_version[i + 1]);
                io_edition = Enterprise;
                break;
            }
        }
    }
    out_major = major;
    out_minor = minor;
    return true;
}

void PRUtils::LogConnectResult(bool in_isSuccess, Support::ILogger* in_logger,
                               const PRConnectionSettings& in_settings, const std::string& in_ipAddress,
                               const std::string& in_extra)
{
    char timeText[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (nullptr != ::localtime_r(&now, &local))
        std::strftime(timeText, sizeof(timeText), "%Y-%m-%d %H:%M:%S", &local);
    std::string line = timeText;

    // Appended piece by piece (GCC 12 misreads concatenated temporaries as overlapping copies).
    std::string hostName;
    if (GetLocalHostName(hostName, in_logger) && !hostName.empty())
        line.append(" ").append(hostName);
    const std::string& application = GetApplicationName();
    if (!application.empty() && (UNKNOWN != application))
        line.append(" ").append(application);
    if (nullptr != in_logger)
    {
        const std::int32_t level = in_logger->GetLogLevel();
        if ((Support::LOG_MIN <= level) && (level <= Support::LOG_MAX))
            line.append(" ").append(DSI::GetLogLevelName(level));
    }
    line.append(":")
        .append(velmo_wstring(std::u16string(GetAuthenticationTypeName(in_settings.m_authType))).GetAsUTF8())
        .append(":");
    line.append(" user=").append(in_settings.m_userCredentials.m_uid);
    line.append("|catalog=").append(in_settings.m_session.Get()->m_catalog);
    line.append("|ip_address=").append(in_ipAddress.empty() ? std::string(UNKNOWN) : in_ipAddress);
    line.append("|result=").append(in_isSuccess ? "success" : "failure");
    if (!in_extra.empty())
        line.append("|").append(in_extra);
    WARNING_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogConnectResult", "\n%s", line.c_str());
}

std::string PRUtils::GetUserAgent()
{
    std::string system = "Linux (";
    struct utsname names
    {
    };
    if (0 == ::uname(&names))
        system += std::string(names.release) + ";" + names.machine + ")";
    else
        system += std::string(UNKNOWN) + ";" + UNKNOWN + ")";
    return "Quintaris ODBC (" + DSProductHelper::GetVersionNumber().GetAsUTF8() + ";x86_64)/" + system;
}

bool PRUtils::GetLocalHostName(std::string& out_hostName, Support::ILogger* in_logger)
{
    char name[HOST_NAME_BUFFER_SIZE] = {};
    if (0 != ::gethostname(name, sizeof(name) - 1))
    {
        WARNING_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "GetLocalHostName", "%s",
                    "Unable to obtain local host name.");
        return false;
    }
    out_hostName = name;
    WARNING_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "GetLocalHostName", "Local host name obtained: %s",
                out_hostName.c_str());
    return true;
}

const std::string& PRUtils::GetApplicationName()
{
    ApplicationName& state = s_applicationName.Get();
    std::lock_guard<std::mutex> lock(state.m_lock);
    if (!state.m_isComputed)
    {
        const velmo_wstring path = Support::Platform::GetProcessExecutablePath();
        std::string name = path.IsNull() ? std::string() : path.GetAsUTF8();
        const std::size_t slash = name.rfind('/');
        if (!name.empty() && (UNKNOWN != name) && (std::string::npos != slash) && (name.size() - 1 != slash))
            name.erase(0, slash + 1);
        state.m_name = name;
        state.m_isComputed = true;
    }
    return state.m_name;
}

void PRUtils::GetDefaultTimeZoneId(std::string& out_timeZoneId, Support::ILogger* in_logger)
{
    // The host's zone as TZ names it now (the cached default would keep the first answer of the process).
    std::unique_ptr<icu::TimeZone> zone;
    {
        std::lock_guard<std::mutex> lock(s_hostZoneLock.Get());
        zone.reset(icu::TimeZone::detectHostTimeZone());
    }
    icu::UnicodeString id;
    if (nullptr != zone)
        zone->getID(id);
    icu::UnicodeString canonical;
    UBool isSystemId = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(id, canonical, isSystemId, status);
    if (U_FAILURE(status) || !isSystemId || (id == icu::UnicodeString(ICU_UNKNOWN_ZONE)) ||
        (canonical == icu::UnicodeString(ICU_UNKNOWN_ZONE)))
    {
        std::string reported;
        id.toUTF8String(reported);
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "GetDefaultTimeZoneId",
                 "The system time zone \"%s\" has no canonical identifier; UTC is used.", reported.c_str());
        out_timeZoneId = "UTC";
        return;
    }
    out_timeZoneId.clear();
    id.toUTF8String(out_timeZoneId);
}

bool PRUtils::GetDefaultAllowMetadataFromMultipleCatalogs()
{
    return ProductFlag("default-allow-metadata-from-multiple-catalogs", true);
}

bool PRUtils::GetDefaultAutoIPD()
{
    return ProductFlag("default-auto-ipd", true);
}

bool PRUtils::GetDefaultUseUnicodeCharacterTypes()
{
    return ProductFlag("default-use-unicode-character-types", true);
}

bool PRUtils::GetDefaultMuteServerWarnings()
{
    return "1" == ProductProperty("mute-server-warnings");
}

bool PRUtils::GetDefaultRemoveTypeNameParameters()
{
    return "1" == ProductProperty("remove-type-name-parameters");
}

bool PRUtils::GetDefaultUseProxy()
{
    return "1" == ProductProperty("default-use-proxy");
}

std::string PRUtils::GetDefaultKrbServiceName()
{
    const std::string value = ProductProperty("default-krb-service-name");
    return value.empty() ? std::string("HTTP") : value;
}

std::uint32_t PRUtils::GetDefaultMaxComplexTypeColumnLength()
{
    return ProductNumber("default-max-complex-type-column-length", 2048);
}

std::uint32_t PRUtils::GetDefaultVarcharTypeColumnLength()
{
    return ProductNumber("default-varchar-type-column-length", 2048);
}

std::uint32_t PRUtils::GetDefaultServerMajorVersion()
{
    return ProductNumber("default-server-major-version", 0);
}

std::uint32_t PRUtils::GetDefaultServerMinorVersion()
{
    return ProductNumber("default-server-minor-version", 206);
}

void PRUtils::GetBrandingPath(velmo_wstring& out_branding)
{
    out_branding = DSProductHelper::GetVendorName() + velmo_wstring(u"\\") + DSProductHelper::GetDriverName();
}

void PRUtils::SkipToLetter(std::string_view in_text, std::size_t& io_position) noexcept
{
    while ((io_position < in_text.size()) && !IsAsciiLetter(in_text[io_position]))
        ++io_position;
}

Support::velmo_wstring PRUtils::ToWide(std::string_view in_utf8)
{
    // An empty view may have no data: the text is empty, not null.
    return Support::velmo_wstring::FromUTF8(in_utf8.empty() ? "" : in_utf8.data(),
                                            static_cast<std::int32_t>(in_utf8.size()));
}

std::string PRUtils::GetErrorMessageText(const Support::ErrorException& in_error)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
    if (nullptr != driver)
    {
        Support::SharedPtr<DSI::DSIMessageSource> messages = driver->GetMessageSource();
        if (messages)
            return in_error.GetMessageText(messages.Get(), "en-US").GetAsUTF8();
    }
    std::string text = in_error.GetMessageKeyOrText().GetAsUTF8();
    for (const Support::velmo_wstring& parameter : in_error.GetMessageParams())
    {
        text.push_back(' ');
        text.append(parameter.GetAsUTF8());
    }
    return text;
}
} // namespace Velmo::Ravori
