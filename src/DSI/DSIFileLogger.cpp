#include "DSI/DSIFileLogger.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Tools/Trace.h"

#include <unistd.h>

#include <cstdio>

namespace Velmo::DSI
{
using Support::VelmoSettingReader;

namespace
{
std::uint32_t ReadLogFileCount()
{
    try
    {
        const std::uint32_t count =
            Support::NumberConverter::ConvertStringToUInt32(VelmoSettingReader::GetLogFileCount(), true);
        return (0 == count) ? DSIFileLogger::DEFAULT_LOG_FILE_COUNT : count;
    }
    catch (...)
    {
        return DSIFileLogger::DEFAULT_LOG_FILE_COUNT;
    }
}

velmo_wstring LogFilePath(const velmo_wstring& in_fileName)
{
    const std::string directory = VelmoSettingReader::GetLogPath();
    return velmo_wstring::FromUTF8(directory.data(), static_cast<std::int32_t>(directory.size())) +
           in_fileName;
}
} // namespace

DSIFileLogger::DSIFileLogger(const velmo_wstring& in_fileName)
    : m_fileHandler(new Support::FileHandler(
          LogFilePath(in_fileName),
          Support::FileHandler::ParseSizeWithUnit(VelmoSettingReader::GetLogFileSize(),
                                                  Support::FileHandler::DEFAULT_LOG_FILE_SIZE),
          ReadLogFileCount()))
{
}

DSIFileLogger::DSIFileLogger(const velmo_wstring& in_filePath, LogLevel in_logLevel,
                             std::string in_logNamespace, std::uint32_t in_maxFileSize,
                             std::uint32_t in_maxFileCount)
    : DSILogger(in_logLevel, std::move(in_logNamespace)),
      m_fileHandler(new Support::FileHandler(in_filePath, in_maxFileSize, in_maxFileCount))
{
}

DSIFileLogger::~DSIFileLogger() = default;

std::timespec DSIFileLogger::GetCurrentTime()
{
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

void DSIFileLogger::FormatLine(LogLevel in_level, const char* in_namespace, const char* in_className,
                               const char* in_functionName, const char* in_message, std::string& out_line)
{
    const std::timespec now = GetCurrentTime();
    char milliseconds[24];
    std::snprintf(milliseconds, sizeof milliseconds, ".%03ld ", now.tv_nsec / 1000000L);

    out_line.reserve(256);
    out_line = FormatLogTime(now.tv_sec);
    out_line += milliseconds;
    out_line += GetLogLevelName(in_level);
    out_line += ' ';
    out_line += std::to_string(static_cast<long>(::gettid()));
    out_line += ' ';
    out_line += in_namespace;
    out_line += "::";
    out_line += in_className;
    out_line += "::";
    out_line += in_functionName;
    out_line += ": ";
    out_line += in_message;
}

void DSIFileLogger::LogLine(LogLevel in_level, const char* in_namespace, const char* in_className,
                            const char* in_functionName, const char* in_messageFormat, va_list in_args)
{
    std::string line;
    FormatLine(in_level, in_namespace, in_className, in_functionName, in_messageFormat, line);
    WriteFormattedLine(line.c_str(), in_args);
}

void DSIFileLogger::WriteFormattedLine(const char* in_format, va_list in_args)
{
    try
    {
        if (m_fileHandler->CanWrite())
        {
            va_list fileArgs;
            va_copy(fileArgs, in_args);
            bool isWritten = false;
            try
            {
                isWritten = m_fileHandler->WriteFormattedLine(in_format, fileArgs, false);
            }
            catch (...)
            {
                va_end(fileArgs);
                throw;
            }
            va_end(fileArgs);
            if (isWritten)
                return;
        }
    }
    catch (...)
    {
        try
        {
            VELMO_ERROR_TRACE();
        }
        catch (...)
        {
            VELMO_TRACE(1, "%s",
                        "VELMO_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException()) threw!");
        }
    }
    std::vfprintf(stderr, in_format, in_args);
    std::fputs("\n", stderr);
    std::fflush(stderr);
}
} // namespace Velmo::DSI
