#pragma once
// The logger of the driver and of each connection. It starts from the driver-wide log settings and can be
// rebuilt from one connection's settings at connect, so that a connection string can switch its own log on,
// move its file, change size and count of its files, or prefix its name with the user and process. Lines go
// to a rotating log file.
//
// Any thread may write lines; lines and reconfigurations hold the logger's own lock, so a reconfiguration
// never removes a back-end a writer is using.

#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSILogger.h"
#include "DSI/ETWLogger.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Velmo::DriverSupport
{
class DSLogger : public DSI::DSILogger
{
  public:
    // Level and namespace filter from the driver-wide settings. With the driver-wide "LogType" "ETW" and an
    // event provider set, the event log; otherwise the file in the driver-wide "LogPath", named
    // in_logFileName, preceded by "<user>_<process id>_" when the driver-wide "UseLogPrefix" is on.
    explicit DSLogger(const Support::velmo_wstring& in_logFileName);
    ~DSLogger() override;

    DSLogger(const DSLogger&) = delete;
    DSLogger& operator=(const DSLogger&) = delete;

    // Without "LogLevel" in the settings nothing changes. Otherwise the logger takes that level and a new
    // back-end, which begins with the product information: the event log when these settings hold "LogType"
    // exactly "ETW" and an event provider is set; else a log file in "LogPath" (else the current directory),
    // preceded by "<user>_<process id>_" when "UseLogPrefix" is true, rotated at "LogFileSize" (default
    // 20 MiB) through "LogFileCount" files (default 50). An event logger that cannot be made (another
    // provider is registered) throws and leaves the logger as it was, at the new level.
    void ConfigureFromSettings(const DSI::DSIConnSettingRequestMap& in_settings);

    // Puts the text and ":" before the messages of an event log; a log file is left as it is.
    void SetActivityId(const Support::velmo_wstring& in_activityId);

    // The event provider of the process (null: none, the event log is never chosen). The driver sets it at
    // start-up.
    static void SetETWProviderId(const Support::EventGuid* in_providerId);

  protected:
    void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                 const char* in_functionName, const char* in_messageFormat, va_list in_args) override
        __attribute__((format(printf, 6, 0)));

  private:
    Support::velmo_wstring m_name;
    Support::velmo_wstring m_prefix;
    Support::AutoPtr<DSI::ETWLogger> m_etwLogger;
    Support::AutoPtr<DSI::DSIFileLogger> m_fileLogger;
    Support::CriticalSection m_lock;
    // Which back-end receives lines.
    bool m_isETW = false;
};
} // namespace Velmo::DriverSupport
