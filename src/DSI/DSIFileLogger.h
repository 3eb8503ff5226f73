#pragma once
// A DSILogger that writes each line to a rotating log file, prefixed with the local time in milliseconds, the
// five-character level, the thread id and namespace::class::method:
//   "Mar 05 14:07:09.042 INFO  5012 Velmo::DSI::DSIMessageManager::GetErrorMessage: Loaded"
// A line that cannot be written to the file goes to standard error instead.

#include "DSI/DSILogger.h"
#include "Support/PlatformAbstraction/Files/FileHandler.h"
#include "Support/SharedPtr.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace Velmo::DSI
{
class DSIFileLogger : public DSILogger
{
  public:
    static constexpr std::uint32_t DEFAULT_LOG_FILE_COUNT = 50;

    // Level, filter and locale from the driver-wide settings; the file in "LogPath" (else the current
    // directory), rotated at "LogFileSize" (default 20 MiB) through at most "LogFileCount" files (default 50,
    // also for 0 and texts that are not a number).
    explicit DSIFileLogger(const velmo_wstring& in_fileName);

    // Everything given; only the locale comes from the settings.
    DSIFileLogger(const velmo_wstring& in_filePath, LogLevel in_logLevel, std::string in_logNamespace,
                  std::uint32_t in_maxFileSize, std::uint32_t in_maxFileCount);

    ~DSIFileLogger() override;

    // The prefix of a line followed by the message text, into out_line.
    void FormatLine(LogLevel in_level, const char* in_namespace, const char* in_className,
                    const char* in_functionName, const char* in_message, std::string& out_line);

    // Writes one finished line (a printf format expanded with the arguments).
    void WriteFormattedLine(const char* in_format, va_list in_args) __attribute__((format(printf, 2, 0)));

  protected:
    void LogLine(LogLevel in_level, const char* in_namespace, const char* in_className,
                 const char* in_functionName, const char* in_messageFormat, va_list in_args) override
        __attribute__((format(printf, 6, 0)));

    // The wall-clock time of a line.
    virtual std::timespec GetCurrentTime();

  private:
    Support::SharedPtr<Support::FileHandler> m_fileHandler;
};
} // namespace Velmo::DSI
