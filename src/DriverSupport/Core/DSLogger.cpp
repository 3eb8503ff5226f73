#include "DriverSupport/Core/DSLogger.h"

#include "DSI/DSIConnection.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Files/FileHandler.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;
using Support::VelmoSettingReader;

namespace
{
using EventDescriptorGetter = const Support::EventDescriptor& (DSI::ETWLogger::*)() const;

// The event of each level, fatal to trace.
constexpr std::array<EventDescriptorGetter, 6> EVENT_DESCRIPTORS = {
    &DSI::ETWLogger::GetFatalEventDescriptor,   &DSI::ETWLogger::GetErrorEventDescriptor,
    &DSI::ETWLogger::GetWarningEventDescriptor, &DSI::ETWLogger::GetInfoEventDescriptor,
    &DSI::ETWLogger::GetDebugEventDescriptor,   &DSI::ETWLogger::GetTraceEventDescriptor};

struct ProviderState
{
    std::mutex m_mutex;
    std::optional<Support::EventGuid> m_providerId;
};

ProviderState& Provider()
{
    static ProviderState s_state;
    return s_state;
}

// The event provider when one is set and the log type asks for events.
std::optional<Support::EventGuid> EventProviderFor(const std::string& in_logType)
{
    if ("ETW" != in_logType)
        return std::nullopt;
    ProviderState& state = Provider();
    std::lock_guard lock(state.m_mutex);
    return state.m_providerId;
}

// "<user>_<process id>_", the name prefix that tells the logs of several users and processes apart.
velmo_wstring UserProcessPrefix()
{
    return Support::Platform::GetCurrentUserName() + velmo_wstring(u"_") +
           Support::Platform::GetProcessIdString() + velmo_wstring(u"_");
}

// The setting's value; null when the settings don't hold it.
const Support::Variant* Find(const char16_t* in_name, const DSI::DSIConnSettingRequestMap& in_settings)
{
    return DSI::DSIConnection::FindSetting(velmo_wstring(in_name), in_settings);
}

std::string TextOf(const Support::Variant* in_value)
{
    return (nullptr == in_value) ? std::string() : in_value->GetStringValue();
}
} // namespace

DSLogger::DSLogger(const velmo_wstring& in_logFileName)
    : m_name(in_logFileName), m_prefix(velmo_wstring::GetEmptyString())
{
    if (const std::optional<Support::EventGuid> provider = EventProviderFor(VelmoSettingReader::GetLogType()))
    {
        m_etwLogger.Reset(new DSI::ETWLogger(*provider));
        m_isETW = true;
        return;
    }
    if (VelmoSettingReader::GetUseLogPrefix())
        m_prefix = UserProcessPrefix();
    m_fileLogger.Reset(new DSI::DSIFileLogger(m_prefix + m_name));
}

DSLogger::~DSLogger()
{
    Support::CriticalSectionLock lock(m_lock);
    m_fileLogger.Reset();
    m_etwLogger.Reset();
}

void DSLogger::SetETWProviderId(const Support::EventGuid* in_providerId)
{
    ProviderState& state = Provider();
    std::lock_guard lock(state.m_mutex);
    state.m_providerId = (nullptr == in_providerId) ? std::nullopt : std::optional(*in_providerId);
}

void DSLogger::ConfigureFromSettings(const DSI::DSIConnSettingRequestMap& in_settings)
{
    const Support::Variant* levelText = Find(u"LogLevel", in_settings);
    if (nullptr == levelText)
        return;
    const Support::LogLevel level = DSI::ParseLogLevel(levelText->GetWStringValue());

    Support::CriticalSectionLock lock(m_lock);
    SetLogLevel(level);

    // Only the connection's own log type counts here.
    if (const std::optional<Support::EventGuid> provider =
            EventProviderFor(TextOf(Find(u"LogType", in_settings))))
    {
        Support::AutoPtr<DSI::ETWLogger> etwLogger(new DSI::ETWLogger(*provider));
        etwLogger->SetLogLevel(level);
        m_etwLogger = std::move(etwLogger);
        m_isETW = true;
        m_fileLogger.Reset();
        DSProductHelper::LogProductInfo(this);
        return;
    }

    const Support::Variant* useLogPrefix = Find(u"UseLogPrefix", in_settings);
    if ((nullptr != useLogPrefix) && useLogPrefix->GetBoolValue())
    {
        if (m_prefix.IsEmpty())
            m_prefix = UserProcessPrefix();
    }
    else
    {
        m_prefix = velmo_wstring::GetEmptyString();
    }

    // "/" stays the separator: a log path is never rewritten with backslashes.
    const std::string logPath = TextOf(Find(u"LogPath", in_settings));
    // The current folder when none is given (built, not assigned over the empty text: GCC 12 at -O2 takes
    // that assignment for an overlapping copy).
    std::string directory = logPath.empty() ? std::string(".") : logPath;
    if ('/' != directory.back())
        directory += '/';
    const velmo_wstring filePath = velmo_wstring::FromUTF8(directory.c_str()) + m_prefix + m_name;

    // Absent, empty and invalid texts all give the defaults.
    const std::uint32_t size = Support::FileHandler::ParseSizeWithUnit(
        TextOf(Find(u"LogFileSize", in_settings)), Support::FileHandler::DEFAULT_LOG_FILE_SIZE);
    const std::uint32_t count = Support::NumberConverter::ParseUInt32OrDefault(
        TextOf(Find(u"LogFileCount", in_settings)), DSI::DSIFileLogger::DEFAULT_LOG_FILE_COUNT);
    m_fileLogger.Reset(
        new DSI::DSIFileLogger(filePath, level, VelmoSettingReader::GetLogNamespace(), size, count));
    m_isETW = false;
    m_etwLogger.Reset();
    DSProductHelper::LogProductInfo(this);
}

void DSLogger::SetActivityId(const velmo_wstring& in_activityId)
{
    Support::CriticalSectionLock lock(m_lock);
    if (m_isETW)
        m_etwLogger->SetEventPrefix(in_activityId + velmo_wstring(u":"));
}

void DSLogger::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                       const char* in_functionName, const char* in_messageFormat, va_list in_args)
{
    if ((in_level < Support::LOG_FATAL) || (in_level > Support::LOG_TRACE))
        return;
    Support::CriticalSectionLock lock(m_lock);
    if (m_isETW)
    {
        const EventDescriptorGetter descriptor = EVENT_DESCRIPTORS[static_cast<std::size_t>(in_level - 1)];
        m_etwLogger->LogLine((m_etwLogger.Get()->*descriptor)(), in_namespace, in_className, in_functionName,
                             in_messageFormat, in_args);
        return;
    }
    std::string line;
    m_fileLogger->FormatLine(in_level, in_namespace, in_className, in_functionName, in_messageFormat, line);
    m_fileLogger->WriteFormattedLine(line.c_str(), in_args);
}
} // namespace Velmo::DriverSupport
