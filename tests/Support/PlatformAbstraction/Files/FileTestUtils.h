#pragma once
// Shared helpers of the file tests: a temporary directory, whole-file reads and writes, a logger that records
// its lines, and checks of the diagnostics the file classes throw.

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::Support::FileTest
{
// A fresh directory, removed with everything in it at the end of the test.
class TempDir
{
  public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string((base && *base) ? base : "/tmp") + "/velmo_files_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (nullptr == ::mkdtemp(buffer.data()))
            ADD_FAILURE() << "mkdtemp failed";
        m_path = buffer.data();
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& in_name) const { return m_path + "/" + in_name; }
    velmo_wstring WFile(const std::string& in_name) const { return velmo_wstring(File(in_name)); }

  private:
    std::string m_path;
};

inline std::string ReadAll(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteAll(const std::string& in_path, const std::string& in_content)
{
    std::ofstream out(in_path, std::ios::binary | std::ios::trunc);
    out << in_content;
}

inline bool Exists(const std::string& in_path)
{
    return std::filesystem::exists(std::filesystem::symlink_status(in_path));
}

struct LoggedLine
{
    LogLevel m_level;
    std::string m_namespace;
    std::string m_class;
    std::string m_function;
    std::string m_message;
};

// Records every line at or below its level. Lines may be logged from several threads at once, as the driver's
// objects do when they are shared between threads.
class RecordingLogger : public ILogger
{
  public:
    explicit RecordingLogger(LogLevel in_level = LOG_TRACE) : m_level(in_level) {}

    const std::string& GetLocale() override { return m_locale; }
    LogLevel GetLogLevel() override { return m_level; }
    void LogDebug(const char* ns, const char* cls, const char* fn, const char* fmt, ...) override
    {
        va_list args;
        va_start(args, fmt);
        Record(LOG_DEBUG, ns, cls, fn, fmt, args);
        va_end(args);
    }
    void LogError(const char* ns, const char* cls, const char* fn, const char* fmt, ...) override
    {
        va_list args;
        va_start(args, fmt);
        Record(LOG_ERROR, ns, cls, fn, fmt, args);
        va_end(args);
    }
    void LogError(const char* ns, const char* cls, const char* fn, const ErrorException& e) override
    {
        if (m_level >= LOG_ERROR)
            Append({LOG_ERROR, ns, cls, fn, e.ToString().GetAsUTF8()});
    }
    void LogFatal(const char* ns, const char* cls, const char* fn, const char* fmt, ...) override
    {
        va_list args;
        va_start(args, fmt);
        Record(LOG_FATAL, ns, cls, fn, fmt, args);
        va_end(args);
    }
    void LogFunctionEntrance(const char*, const char*, const char*) override {}
    void LogInfo(const char* ns, const char* cls, const char* fn, const char* fmt, ...) override
    {
        va_list args;
        va_start(args, fmt);
        Record(LOG_INFO, ns, cls, fn, fmt, args);
        va_end(args);
    }
    void LogTrace(const char* ns, const char* cls, const char* fn, const char* fmt, ...) override
    {
        va_list args;
        va_start(args, fmt);
        Record(LOG_TRACE, ns, cls, fn, fmt, args);
        va_end(args);
    }
    void LogWarning(const char* ns, const char* cls, const char* fn, const char* fmt, ...) override
    {
        va_list args;
        va_start(args, fmt);
        Record(LOG_WARNING, ns, cls, fn, fmt, args);
        va_end(args);
    }
    void SetLocale(const std::string& in_locale) override { m_locale = in_locale; }
    void SetLogLevel(LogLevel in_level) override { m_level = in_level; }

    // Read it only once the threads that log have been joined.
    const std::vector<LoggedLine>& Lines() const { return m_lines; }
    void ClearLines()
    {
        std::lock_guard<std::mutex> lock(m_linesLock);
        m_lines.clear();
    }

    // Lines at the level whose message starts with the prefix.
    std::size_t Count(LogLevel in_level, const std::string& in_prefix) const
    {
        std::lock_guard<std::mutex> lock(m_linesLock);
        std::size_t count = 0;
        for (const LoggedLine& line : m_lines)
        {
            if ((line.m_level == in_level) && (0 == line.m_message.rfind(in_prefix, 0)))
                ++count;
        }
        return count;
    }

  private:
    void Record(LogLevel in_level, const char* ns, const char* cls, const char* fn, const char* fmt,
                va_list args)
    {
        if (m_level < in_level)
            return;
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), fmt, args);
        Append({in_level, ns, cls, fn, buffer});
    }

    void Append(LoggedLine&& in_line)
    {
        std::lock_guard<std::mutex> lock(m_linesLock);
        m_lines.push_back(std::move(in_line));
    }

    LogLevel m_level;
    std::string m_locale = "en-US";
    mutable std::mutex m_linesLock;
    std::vector<LoggedLine> m_lines;
};

// The message key and parameters of a diagnostic exception.
struct Diagnostic
{
    std::string m_key;
    std::vector<std::string> m_params;
    std::int32_t m_component = 0;
};

inline Diagnostic DescribeException(const ErrorException& in_exception)
{
    Diagnostic result;
    result.m_key = in_exception.GetDiagnostic().GetMessageKey().GetAsUTF8();
    result.m_component = in_exception.GetComponentId();
    for (const LocalizableString& param : in_exception.GetDiagnostic().GetParameters())
        result.m_params.push_back(param.ToString().GetAsUTF8());
    return result;
}

// Runs the action, which must throw an ErrorException, and returns its diagnostic.
inline Diagnostic CatchDiagnostic(const std::function<void()>& in_action)
{
    try
    {
        in_action();
    }
    catch (const ErrorException& e)
    {
        return DescribeException(e);
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "unexpected exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}
} // namespace Velmo::Support::FileTest
