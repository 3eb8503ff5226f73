#pragma once
// The SDK's logger: keeps the level, a namespace filter and the locale of exception texts, and hands every
// call that passes level and filter to LogLine. DSIFileLogger writes those lines to rotating log files.

#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdarg>
#include <ctime>
#include <string>

namespace Velmo::DSI
{
using Support::LogLevel;
using Support::velmo_wstring;

class DSILogger : public Support::ILogger
{
  public:
    // From the driver-wide settings "LogLevel", "LogNamespace" and "DriverLocale".
    DSILogger();
    // The given level (0 to 6, else fatal) and namespace filter; the locale from "DriverLocale".
    DSILogger(LogLevel in_logLevel, std::string in_logNamespace);
    ~DSILogger() override;

    const std::string& GetLocale() override { return m_locale; }
    LogLevel GetLogLevel() override { return m_logLevel; }

    void LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
    void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
    // The exception's text in this logger's locale, through the installed driver's message source.
    void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const Support::ErrorException& in_exception) override;
    void LogFatal(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
    void LogFunctionEntrance(const char* in_namespace, const char* in_className,
                             const char* in_functionName) override;
    void LogInfo(const char* in_namespace, const char* in_className, const char* in_functionName,
                 const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
    void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
    void LogWarning(const char* in_namespace, const char* in_className, const char* in_functionName,
                    const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));

    void SetLocale(const std::string& in_locale) override { m_locale = in_locale; }
    void SetLogLevel(LogLevel in_logLevel) override { m_logLevel = in_logLevel; }

    const std::string& GetLogNamespace() const noexcept { return m_logNamespace; }

  protected:
    // Writes one line that passed level and filter; the arguments expand the format.
    virtual void LogLine(LogLevel in_level, const char* in_namespace, const char* in_className,
                         const char* in_functionName, const char* in_messageFormat, va_list in_args)
        __attribute__((format(printf, 6, 0))) = 0;

    // Level and namespace filter: the call's namespace must begin with the filter.
    bool IsLogged(LogLevel in_level, const char* in_namespace) const;

  private:
    void LogVariadic(LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_messageFormat, ...)
        __attribute__((format(printf, 6, 7)));
    void LogFormatted(LogLevel in_level, const char* in_namespace, const char* in_className,
                      const char* in_functionName, const char* in_messageFormat, va_list in_args)
        __attribute__((format(printf, 6, 0)));

    LogLevel m_logLevel;
    std::string m_logNamespace;
    std::string m_locale;
};

// The level named by a setting text: "LOG_" (any case) may lead a name; names "Off", "Fatal", "Error",
// "Warning", "Info", "Debug", "Trace" (any case) or the digits 0 to 6; another decimal number is clamped to
// 0..6; anything else, and an empty text, gives LOG_OFF.
LogLevel ParseLogLevel(const std::string& in_text);
LogLevel ParseLogLevel(const velmo_wstring& in_text);

// The local time of a log line without fractions, "Mar 05 14:07:09", with the month names of the C locale.
std::string FormatLogTime(std::time_t in_seconds);

// The text an exception is logged with: its message in the locale, through the installed driver's message
// source (fatal when that driver has none), or without a message source when no driver is installed.
velmo_wstring GetExceptionLogText(const Support::ErrorException& in_exception, const std::string& in_locale);

// "OFF  ", "FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"; "UNKWN" for any other value.
const char* GetLogLevelName(std::int32_t in_level) noexcept;
} // namespace Velmo::DSI
