#include "DSI/ETWLogger.h"

#include "DSI/DSILogger.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/WithVaArgs.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Velmo::DSI
{
using Support::EventDescriptor;
using Support::EventGuid;
using Support::VelmoSettingReader;

namespace
{
constexpr char16_t INITIAL_EVENT_PREFIX[] = u"00000000-0000-0000-0000-000000000000:";
constexpr char ENTRANCE_TEXT[] = "+++++ enter +++++";

// The one registration of the process, shared by all instances.
struct ProviderRegistration
{
    Support::CriticalSection m_lock;
    std::uint32_t m_loggerCount = 0;
    // Read by writers without the lock; changed only by the first construction and the last destruction.
    std::atomic<Support::EventRegHandle> m_publisherHandle{0};
    EventGuid m_registeredGuid;
};

ProviderRegistration& Registration()
{
    static ProviderRegistration registration;
    return registration;
}

// Joins a new instance to the registration. The instance counts only once this has succeeded, so a refused
// provider leaves the count as it was.
void RegisterInstance(const EventGuid& in_providerGuid)
{
    ProviderRegistration& registration = Registration();
    Support::CriticalSectionLock lock(registration.m_lock);
    VELMO_ASSERT(registration.m_loggerCount < std::numeric_limits<std::uint32_t>::max());
    if (0 == registration.m_loggerCount)
    {
        VELMO_ASSERT(0 == registration.m_publisherHandle.load());
        Support::EventRegHandle handle = 0;
        const std::uint32_t status = Support::EventRegister(in_providerGuid, &handle);
        if (Support::EVENT_STATUS_SUCCESS == status)
            registration.m_publisherHandle.store(handle);
        else
            VELMO_TRACE(1,
                        "ERROR: EventRegister(&%s, nullptr, nullptr, &g_publisherHandle) Failed with Status "
                        "code = %d",
                        in_providerGuid.ToString().c_str(), static_cast<int>(status));
        // Kept after a failed registration too: later instances of the same provider then join the trace
        // fallback instead of being refused.
        registration.m_registeredGuid = in_providerGuid;
    }
    else if (!(in_providerGuid == registration.m_registeredGuid))
    {
        VELMO_THROW(std::runtime_error(Support::FormatString(
            "Velmo::DSI::ETWLogger(): Publisher GUID (%s) not equal to the GUID used to create the first "
            "instance of ETWLogger (%s), which called EventRegister",
            in_providerGuid.ToString().c_str(), registration.m_registeredGuid.ToString().c_str())));
    }
    ++registration.m_loggerCount;
}

void UnregisterInstance()
{
    ProviderRegistration& registration = Registration();
    Support::CriticalSectionLock lock(registration.m_lock);
    VELMO_ASSERT(0 != registration.m_loggerCount);
    --registration.m_loggerCount;
    const Support::EventRegHandle handle = registration.m_publisherHandle.load();
    if ((0 == registration.m_loggerCount) && (0 != handle))
    {
        const std::uint32_t status = Support::EventUnregister(handle);
        if (Support::EVENT_STATUS_SUCCESS != status)
            VELMO_FATAL("EventUnregister(g_publisherHandle) Failed with Status code = %d",
                        static_cast<int>(status));
        registration.m_publisherHandle.store(0);
    }
}
} // namespace

ETWLogger::ETWLogger(const EventGuid& in_providerGuid)
    : m_locale(VelmoSettingReader::GetDriverLocale()), m_logNamespace(VelmoSettingReader::GetLogNamespace()),
      m_eventPrefix(INITIAL_EVENT_PREFIX), m_logLevel(ParseLogLevel(VelmoSettingReader::GetLogLevel()))
{
    RegisterInstance(in_providerGuid);
}

ETWLogger::~ETWLogger()
{
    UnregisterInstance();
}

const EventDescriptor& ETWLogger::GetDebugEventDescriptor() const
{
    return ETW_INFORMATIONAL_EVENT;
}

const EventDescriptor& ETWLogger::GetErrorEventDescriptor() const
{
    return ETW_ERROR_EVENT;
}

const EventDescriptor& ETWLogger::GetFatalEventDescriptor() const
{
    return ETW_CRITICAL_EVENT;
}

const EventDescriptor& ETWLogger::GetInfoEventDescriptor() const
{
    return ETW_INFORMATIONAL_EVENT;
}

const EventDescriptor& ETWLogger::GetTraceEventDescriptor() const
{
    return ETW_INFORMATIONAL_EVENT;
}

const EventDescriptor& ETWLogger::GetWarningEventDescriptor() const
{
    return ETW_WARNING_EVENT;
}

bool ETWLogger::IsLogged(LogLevel in_level, const char* in_namespace) const
{
    return (m_logLevel >= in_level) && (m_logNamespace == ((nullptr == in_namespace) ? "" : in_namespace));
}

// The formatted operations differ by their level and event only.
#define VELMO_ETW_LOGGER_METHOD(Method, Level, GetDescriptor)                                                \
    void ETWLogger::Method(const char* in_namespace, const char* in_className, const char* in_functionName,  \
                           const char* in_messageFormat, ...)                                                \
    {                                                                                                        \
        if (IsLogged(Level, in_namespace))                                                                   \
            VELMO_WITH_VA_ARGS(in_messageFormat, LogLine(GetDescriptor(), in_namespace, in_className,        \
                                                         in_functionName, in_messageFormat, args));          \
    }

VELMO_ETW_LOGGER_METHOD(LogDebug, Support::LOG_DEBUG, GetDebugEventDescriptor)
VELMO_ETW_LOGGER_METHOD(LogError, Support::LOG_ERROR, GetErrorEventDescriptor)
VELMO_ETW_LOGGER_METHOD(LogFatal, Support::LOG_FATAL, GetFatalEventDescriptor)
VELMO_ETW_LOGGER_METHOD(LogInfo, Support::LOG_INFO, GetInfoEventDescriptor)
VELMO_ETW_LOGGER_METHOD(LogTrace, Support::LOG_TRACE, GetTraceEventDescriptor)
VELMO_ETW_LOGGER_METHOD(LogWarning, Support::LOG_WARNING, GetWarningEventDescriptor)
#undef VELMO_ETW_LOGGER_METHOD

void ETWLogger::LogFunctionEntrance(const char* in_namespace, const char* in_className,
                                    const char* in_functionName)
{
    if (IsLogged(Support::LOG_TRACE, in_namespace))
        LogLine(GetTraceEventDescriptor(), in_namespace, in_className, in_functionName, "%s", ENTRANCE_TEXT);
}

void ETWLogger::LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const Support::ErrorException& in_exception)
{
    if (IsLogged(Support::LOG_ERROR, in_namespace))
        LogLine(GetErrorEventDescriptor(), in_namespace, in_className, in_functionName, "%s",
                GetExceptionLogText(in_exception, m_locale).GetAsAnsiString().c_str());
}

std::time_t ETWLogger::GetCurrentTime()
{
    return std::time(nullptr);
}

std::string ETWLogger::CreateFormatString(const char* in_namespace, const char* in_className,
                                          const char* in_functionName, const char* in_messageFormat)
{
    return Support::FormatString("%s %u %s::%s::%s %s", FormatLogTime(GetCurrentTime()).c_str(),
                                 static_cast<unsigned>(::gettid()), in_namespace, in_className,
                                 in_functionName, in_messageFormat);
}

void ETWLogger::LogLine(const EventDescriptor& in_descriptor, const char* in_namespace,
                        const char* in_className, const char* in_functionName, const char* in_messageFormat,
                        va_list in_args)
{
    const std::string lineFormat =
        CreateFormatString(in_namespace, in_className, in_functionName, in_messageFormat);
    const std::string text = Support::FormatStringV(lineFormat.c_str(), in_args);

    const Support::EventRegHandle handle = Registration().m_publisherHandle.load(std::memory_order_relaxed);
    if (!Support::EventProviderEnabled(handle, in_descriptor.Level, in_descriptor.Keyword))
    {
        TraceLine(in_functionName, text);
        return;
    }

    const std::u16string event = (m_eventPrefix + velmo_wstring(text)).GetAsU16String();
    const Support::EventDataDescriptor data = {
        event.c_str(), VELMO_NUMERIC_CAST(std::uint32_t, (event.size() + 1) * sizeof(char16_t))};
    const std::uint32_t status = Support::EventWrite(handle, in_descriptor, 1, &data);
    if (Support::EVENT_STATUS_SUCCESS != status)
    {
        VELMO_TRACE(2, "EventWrite() failed: %lu", static_cast<unsigned long>(status));
        TraceLine(in_functionName, text);
    }
}

void ETWLogger::LogLine(const EventDescriptor& in_descriptor, const char* in_namespace,
                        const char* in_className, const char* in_functionName, const char* in_messageFormat,
                        ...)
{
    VELMO_WITH_VA_ARGS(in_messageFormat, LogLine(in_descriptor, in_namespace, in_className, in_functionName,
                                                 in_messageFormat, args));
}

void ETWLogger::TraceLine(const char* in_functionName, const std::string& in_text) const
{
    if (!velmo_trace_maybe_on())
        return;
    const LogLevel level = (m_logLevel < Support::LOG_MIN)   ? Support::LOG_MIN
                           : (m_logLevel > Support::LOG_MAX) ? Support::LOG_MAX
                                                             : m_logLevel;
    velmo_trace(Support::Impl::ToTR4CELevel(level), in_functionName, "<Unknown>", 0, "%s%s",
                m_eventPrefix.GetAsAnsiString().c_str(), in_text.c_str());
}
} // namespace Velmo::DSI
