#include "DSI/DSILogger.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NarrowStringUtils.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/WithVaArgs.h"
#include "Tools/Abort.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace Velmo::DSI
{
using Support::VelmoSettingReader;

namespace
{
constexpr std::array<const char*, 7> LEVEL_NAMES = {"OFF  ", "FATAL", "ERROR", "WARN ",
                                                    "INFO ", "DEBUG", "TRACE"};
constexpr std::array<const char*, 7> LEVEL_TEXTS = {"Off",  "Fatal", "Error", "Warning",
                                                    "Info", "Debug", "Trace"};
constexpr char ENTRANCE_TEXT[] = "+++++ enter +++++";
// Month abbreviations of the C locale, whatever locale the host application chose.
constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::string FormatLogTime(std::time_t in_seconds)
{
    std::tm local{};
    ::localtime_r(&in_seconds, &local);
    const int month = ((local.tm_mon >= 0) && (local.tm_mon < 12)) ? local.tm_mon : 0;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s %02d %02d:%02d:%02d", MONTHS[static_cast<std::size_t>(month)],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp;
}

velmo_wstring GetExceptionLogText(const Support::ErrorException& in_exception, const std::string& in_locale)
{
    IDriver* driver = DSIDriverSingleton::GetInstance();
    if (nullptr == driver)
        return in_exception.GetMessageText(nullptr, in_locale);
    SharedPtr<DSIMessageSource> source = driver->GetMessageSource();
    VELMO_ASSERT(!source.IsNull());
    return in_exception.GetMessageText(source.Get(), in_locale);
}

const char* GetLogLevelName(std::int32_t in_level) noexcept
{
    return ((in_level < 0) || (in_level >= static_cast<std::int32_t>(LEVEL_NAMES.size())))
               ? "UNKWN"
               : LEVEL_NAMES[static_cast<std::size_t>(in_level)];
}

LogLevel ParseLogLevel(const std::string& in_text)
{
    std::string name = in_text;
    if ((name.size() > 4) && Support::StartsWithIgnoreCase(name, "LOG_"))
        name.erase(0, 4);
    for (std::size_t level = 0; level < LEVEL_TEXTS.size(); ++level)
    {
        if (Support::EqualsIgnoreCase(name, LEVEL_TEXTS[level]) || (name == std::to_string(level)))
            return static_cast<LogLevel>(level);
    }
    if (in_text.empty())
        return Support::LOG_OFF;
    try
    {
        const std::int32_t value = Support::NumberConverter::ConvertStringToInt32(in_text, true);
        if (value < Support::LOG_MIN)
            return Support::LOG_OFF;
        return (value > Support::LOG_MAX) ? Support::LOG_MAX : static_cast<LogLevel>(value);
    }
    catch (...)
    {
        return Support::LOG_OFF;
    }
}

LogLevel ParseLogLevel(const velmo_wstring& in_text)
{
    return ParseLogLevel(in_text.GetAsAnsiString());
}

DSILogger::DSILogger()
    : m_logLevel(ParseLogLevel(VelmoSettingReader::GetLogLevel())),
      m_logNamespace(VelmoSettingReader::GetLogNamespace()), m_locale(VelmoSettingReader::GetDriverLocale())
{
}

DSILogger::DSILogger(LogLevel in_logLevel, std::string in_logNamespace)
    : m_logLevel(in_logLevel), m_logNamespace(std::move(in_logNamespace)),
      m_locale(VelmoSettingReader::GetDriverLocale())
{
    if ((in_logLevel < Support::LOG_MIN) || (in_logLevel > Support::LOG_MAX))
        VELMO_FATAL("Invalid Log Level");
}

DSILogger::~DSILogger() = default;

bool DSILogger::IsLogged(LogLevel in_level, const char* in_namespace) const
{
    if (m_logLevel < in_level)
        return false;
    return m_logNamespace.empty() ||
           (0 == std::strncmp(in_namespace, m_logNamespace.c_str(), m_logNamespace.size()));
}

void DSILogger::LogFormatted(LogLevel in_level, const char* in_namespace, const char* in_className,
                             const char* in_functionName, const char* in_messageFormat, va_list in_args)
{
    if (IsLogged(in_level, in_namespace))
        LogLine(in_level, in_namespace, in_className, in_functionName, in_messageFormat, in_args);
}

// The formatted operations only differ by their level.
#define VELMO_DSI_LOGGER_METHOD(Method, Level)                                                               \
    void DSILogger::Method(const char* in_namespace, const char* in_className, const char* in_functionName,  \
                           const char* in_messageFormat, ...)                                                \
    {                                                                                                        \
        VELMO_WITH_VA_ARGS(in_messageFormat, LogFormatted(Level, in_namespace, in_className,                 \
                                                          in_functionName, in_messageFormat, args));         \
    }

VELMO_DSI_LOGGER_METHOD(LogDebug, Support::LOG_DEBUG)
VELMO_DSI_LOGGER_METHOD(LogError, Support::LOG_ERROR)
VELMO_DSI_LOGGER_METHOD(LogFatal, Support::LOG_FATAL)
VELMO_DSI_LOGGER_METHOD(LogInfo, Support::LOG_INFO)
VELMO_DSI_LOGGER_METHOD(LogTrace, Support::LOG_TRACE)
VELMO_DSI_LOGGER_METHOD(LogWarning, Support::LOG_WARNING)
#undef VELMO_DSI_LOGGER_METHOD

void DSILogger::LogVariadic(LogLevel in_level, const char* in_namespace, const char* in_className,
                            const char* in_functionName, const char* in_messageFormat, ...)
{
    VELMO_WITH_VA_ARGS(in_messageFormat, LogFormatted(in_level, in_namespace, in_className, in_functionName,
                                                      in_messageFormat, args));
}

void DSILogger::LogFunctionEntrance(const char* in_namespace, const char* in_className,
                                    const char* in_functionName)
{
    LogVariadic(Support::LOG_TRACE, in_namespace, in_className, in_functionName, "%s", ENTRANCE_TEXT);
}

void DSILogger::LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const Support::ErrorException& in_exception)
{
    if (!IsLogged(Support::LOG_ERROR, in_namespace))
        return;
    LogVariadic(Support::LOG_ERROR, in_namespace, in_className, in_functionName, "%s",
                GetExceptionLogText(in_exception, m_locale).GetAsUTF8().c_str());
}
} // namespace Velmo::DSI
