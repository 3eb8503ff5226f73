#pragma once
// A logger that writes each call as an event of one event-tracing provider (Support/PlatformAbstraction/
// EventTracing.h). All instances of the process share one registration: the first instance registers its
// provider, the last one unregisters it, and every instance must name the same provider. A line that no sink
// wants, or whose write fails, goes to the trace facility instead.
//
// Event text: the event prefix, then "Mar 05 14:07:09 5012 Velmo::DSI::DSIMessageManager::GetErrorMessage
// Loaded" (local time, thread id, namespace::class::method, message), as UTF-16 with its terminating NUL.

#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/EventTracing.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdarg>
#include <ctime>
#include <string>

namespace Velmo::DSI
{
using Support::LogLevel;
using Support::velmo_wstring;

// The driver's provider, "DarevuZUDI32".
inline constexpr Support::EventGuid ETW_PROVIDER_GUID = {
    0xAAB97B71, 0xE323, 0x4C79, {0xAA, 0x18, 0x38, 0xDB, 0xC8, 0x11, 0x5A, 0x1D}};

// The events: version 0, channel 16, opcode 0, task 0, keyword 0x8000000000000000.
inline constexpr std::uint8_t ETW_CHANNEL = 16;
inline constexpr std::uint64_t ETW_KEYWORD = 0x8000000000000000ULL;
inline constexpr Support::EventDescriptor ETW_INFORMATIONAL_EVENT = {0, 0, ETW_CHANNEL, 4, 0, 0, ETW_KEYWORD};
inline constexpr Support::EventDescriptor ETW_ERROR_EVENT = {1, 0, ETW_CHANNEL, 2, 0, 0, ETW_KEYWORD};
inline constexpr Support::EventDescriptor ETW_CRITICAL_EVENT = {2, 0, ETW_CHANNEL, 1, 0, 0, ETW_KEYWORD};
inline constexpr Support::EventDescriptor ETW_WARNING_EVENT = {3, 0, ETW_CHANNEL, 3, 0, 0, ETW_KEYWORD};

class ETWLogger : public Support::ILogger
{
  public:
    // Locale, namespace filter and level from "DriverLocale", "LogNamespace" and "LogLevel"; then the shared
    // registration. Throws std::runtime_error when another provider is registered by a live instance; a
    // failed registration is traced and leaves the logger writing to the trace facility.
    explicit ETWLogger(const Support::EventGuid& in_providerGuid);
    ~ETWLogger() override;

    ETWLogger(const ETWLogger&) = delete;
    ETWLogger& operator=(const ETWLogger&) = delete;

    const std::string& GetLocale() override { return m_locale; }
    LogLevel GetLogLevel() override { return m_logLevel; }

    // Each passes when the level reaches the call's and the namespace equals the filter exactly, and writes
    // the event of its descriptor getter.
    void LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
    void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_messageFormat, ...) override __attribute__((format(printf, 5, 6)));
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
    virtual void SetLogNamespace(const std::string& in_logNamespace) { m_logNamespace = in_logNamespace; }
    const std::string& GetLogNamespace() const noexcept { return m_logNamespace; }

    // The event of each kind of call; a derived logger may remap them.
    virtual const Support::EventDescriptor& GetDebugEventDescriptor() const;
    virtual const Support::EventDescriptor& GetErrorEventDescriptor() const;
    virtual const Support::EventDescriptor& GetFatalEventDescriptor() const;
    virtual const Support::EventDescriptor& GetInfoEventDescriptor() const;
    virtual const Support::EventDescriptor& GetTraceEventDescriptor() const;
    virtual const Support::EventDescriptor& GetWarningEventDescriptor() const;

    // Writes one event, without level or namespace test; the arguments expand the message format.
    virtual void LogLine(const Support::EventDescriptor& in_descriptor, const char* in_namespace,
                         const char* in_className, const char* in_functionName, const char* in_messageFormat,
                         va_list in_args) __attribute__((format(printf, 6, 0)));
    void LogLine(const Support::EventDescriptor& in_descriptor, const char* in_namespace,
                 const char* in_className, const char* in_functionName, const char* in_messageFormat, ...)
        __attribute__((format(printf, 6, 7)));

    // Text put in front of every event; initially the all-zero GUID and a colon (37 characters).
    void SetEventPrefix(const velmo_wstring& in_eventPrefix) { m_eventPrefix = in_eventPrefix; }
    const velmo_wstring& GetEventPrefix() const noexcept { return m_eventPrefix; }

    // "%s %u %s::%s::%s %s" filled with the time, the thread id, namespace, class, method and the message
    // format: the format of the whole line.
    std::string CreateFormatString(const char* in_namespace, const char* in_className,
                                   const char* in_functionName, const char* in_messageFormat);

  protected:
    // The wall-clock time of an event.
    virtual std::time_t GetCurrentTime();

  private:
    bool IsLogged(LogLevel in_level, const char* in_namespace) const;

    // The line to the trace facility, at the trace level of this logger's level.
    void TraceLine(const char* in_functionName, const std::string& in_text) const;

    std::string m_locale;
    std::string m_logNamespace;
    velmo_wstring m_eventPrefix;
    LogLevel m_logLevel;
};
} // namespace Velmo::DSI
