#include "Support/Logging.h"

#include "Support/Exceptions/ErrorException.h"

#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace LoggingTestFile
{
using namespace Velmo::Support;

namespace
{
struct LoggedCall
{
    std::string operation;
    std::string ns;
    std::string cls;
    std::string fn;
    std::string message;
};

// Records every call that passes its level, as a file logger would.
class RecordingLogger : public ILogger
{
  public:
    explicit RecordingLogger(LogLevel in_level) : m_level(in_level) {}

    const std::string& GetLocale() override { return m_locale; }
    LogLevel GetLogLevel() override { return m_level; }

    void LogDebug(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_fmt, ...) override
    {
        va_list args;
        va_start(args, in_fmt);
        Record("LogDebug", LOG_DEBUG, in_ns, in_cls, in_fn, in_fmt, args);
        va_end(args);
    }
    void LogError(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_fmt, ...) override
    {
        va_list args;
        va_start(args, in_fmt);
        Record("LogError", LOG_ERROR, in_ns, in_cls, in_fn, in_fmt, args);
        va_end(args);
    }
    void LogError(const char* in_ns, const char* in_cls, const char* in_fn,
                  const ErrorException& in_e) override
    {
        if (m_level >= LOG_ERROR)
            m_calls.push_back({"LogErrorException", in_ns, in_cls, in_fn, in_e.ToString().GetAsUTF8()});
    }
    void LogFatal(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_fmt, ...) override
    {
        va_list args;
        va_start(args, in_fmt);
        Record("LogFatal", LOG_FATAL, in_ns, in_cls, in_fn, in_fmt, args);
        va_end(args);
    }
    void LogFunctionEntrance(const char* in_ns, const char* in_cls, const char* in_fn) override
    {
        if (m_level >= LOG_TRACE)
            m_calls.push_back({"LogFunctionEntrance", in_ns, in_cls, in_fn, ""});
    }
    void LogInfo(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_fmt, ...) override
    {
        va_list args;
        va_start(args, in_fmt);
        Record("LogInfo", LOG_INFO, in_ns, in_cls, in_fn, in_fmt, args);
        va_end(args);
    }
    void LogTrace(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_fmt, ...) override
    {
        va_list args;
        va_start(args, in_fmt);
        Record("LogTrace", LOG_TRACE, in_ns, in_cls, in_fn, in_fmt, args);
        va_end(args);
    }
    void LogWarning(const char* in_ns, const char* in_cls, const char* in_fn, const char* in_fmt,
                    ...) override
    {
        va_list args;
        va_start(args, in_fmt);
        Record("LogWarning", LOG_WARNING, in_ns, in_cls, in_fn, in_fmt, args);
        va_end(args);
    }
    void SetLocale(const std::string& in_locale) override { m_locale = in_locale; }
    void SetLogLevel(LogLevel in_level) override { m_level = in_level; }

    std::vector<LoggedCall> m_calls;
    int m_levelQueries = 0;

  private:
    void Record(const char* in_op, LogLevel in_needed, const char* in_ns, const char* in_cls,
                const char* in_fn, const char* in_fmt, va_list in_args)
    {
        if (m_level < in_needed)
            return;
        va_list copy;
        va_copy(copy, in_args);
        const int n = std::vsnprintf(nullptr, 0, in_fmt, copy);
        va_end(copy);
        std::string text(static_cast<size_t>(n), '\0');
        std::vsnprintf(text.data(), text.size() + 1, in_fmt, in_args);
        m_calls.push_back({in_op, in_ns, in_cls, in_fn, text});
    }

    LogLevel m_level;
    std::string m_locale = "en-US";
};

// A logger whose operations throw, to show that the macros swallow failures.
class ThrowingLogger : public RecordingLogger
{
  public:
    ThrowingLogger() : RecordingLogger(LOG_TRACE) {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override
    {
        throw std::runtime_error("logger broke");
    }
};

int g_formatCalls = 0;
// An argument whose evaluation shows whether a disabled call formatted its message.
const char* Counted(const char* in_text)
{
    ++g_formatCalls;
    return in_text;
}
} // namespace

TEST(LoggingLevelsTest, ToLogLevelIsOneStepHigherAndEntranceIsTrace)
{
    const LogLevel expected[] = {LOG_FATAL, LOG_ERROR, LOG_WARNING, LOG_INFO,
                                 LOG_DEBUG, LOG_TRACE, LOG_TRACE};
    for (int32_t level = 0; level <= 6; ++level)
        EXPECT_EQ(expected[level], Impl::ToLogLevel(level)) << level;
}

TEST(LoggingLevelsTest, ToTR4CELevelMapsEveryLogLevel)
{
    const int32_t expected[] = {0, 1, 1, 2, 3, 3, 4};
    for (int32_t level = LOG_MIN; level <= LOG_MAX; ++level)
        EXPECT_EQ(expected[level], Impl::ToTR4CELevel(level)) << level;
}

TEST(LoggingLevelsDeathTest, OutOfRangeLevelsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Impl::ToTR4CELevel(7), "Invalid enum value 7");
    EXPECT_DEATH(Impl::ToTR4CELevel(-1), "Invalid enum value -1");
    EXPECT_DEATH(Impl::ToLogLevel(7), "Invalid enum value 7");
    EXPECT_DEATH(Impl::ToLogLevel(-1), "Invalid enum value -1");
}

TEST(LoggingTest, WarningLoggerTakesFatalErrorWarningButNotInfo)
{
    RecordingLogger logger(LOG_WARNING);
    FATAL_LOG(&logger, "Velmo::Support", "Cls", "Fn", "fatal %d", 1);
    ERROR_LOG(&logger, "Velmo::Support", "Cls", "Fn", "error %d", 2);
    WARNING_LOG(&logger, "Velmo::Support", "Cls", "Fn", "warning %d", 3);
    INFO_LOG(&logger, "Velmo::Support", "Cls", "Fn", "info %d", 4);
    DEBUG_LOG(&logger, "Velmo::Support", "Cls", "Fn", "debug %d", 5);
    TRACE_LOG(&logger, "Velmo::Support", "Cls", "Fn", "trace %d", 6);
    ENTRANCE_LOG(&logger, "Velmo::Support", "Cls", "Fn");

    ASSERT_EQ(3u, logger.m_calls.size());
    EXPECT_EQ("LogFatal", logger.m_calls[0].operation);
    EXPECT_EQ("fatal 1", logger.m_calls[0].message);
    EXPECT_EQ("LogError", logger.m_calls[1].operation);
    EXPECT_EQ("error 2", logger.m_calls[1].message);
    EXPECT_EQ("LogWarning", logger.m_calls[2].operation);
    EXPECT_EQ("warning 3", logger.m_calls[2].message);
    EXPECT_EQ("Velmo::Support", logger.m_calls[2].ns);
    EXPECT_EQ("Cls", logger.m_calls[2].cls);
    EXPECT_EQ("Fn", logger.m_calls[2].fn);
}

TEST(LoggingTest, EveryMacroReachesItsOperationAtTraceLevel)
{
    RecordingLogger logger(LOG_TRACE);
    FATAL_LOG(&logger, "N", "C", "F", "%s", "a");
    ERROR_LOG(&logger, "N", "C", "F", "%s", "b");
    WARNING_LOG(&logger, "N", "C", "F", "%s", "c");
    INFO_LOG(&logger, "N", "C", "F", "%s", "d");
    DEBUG_LOG(&logger, "N", "C", "F", "%s", "e");
    TRACE_LOG(&logger, "N", "C", "F", "%s", "f");
    ENTRANCE_LOG(&logger, "N", "C", "F");
    const std::vector<std::string> ops = {"LogFatal", "LogError", "LogWarning",         "LogInfo",
                                          "LogDebug", "LogTrace", "LogFunctionEntrance"};
    ASSERT_EQ(ops.size(), logger.m_calls.size());
    for (size_t i = 0; i < ops.size(); ++i)
        EXPECT_EQ(ops[i], logger.m_calls[i].operation) << i;
}

TEST(LoggingTest, LoggerOffAndNoTraceMeansNothingIsFormatted)
{
    // The trace is off in this process unless TR4CE is set for the test run.
    if (Velmo::velmo_trace_level() != 0)
        GTEST_SKIP() << "trace is on";
    RecordingLogger logger(LOG_OFF);
    g_formatCalls = 0;
    INFO_LOG(&logger, "N", "C", "F", "%s", Counted("x"));
    INFO_LOG(nullptr, "N", "C", "F", "%s", Counted("x"));
    EXPECT_EQ(0, g_formatCalls);
    EXPECT_TRUE(logger.m_calls.empty());
    EXPECT_FALSE(Impl::IsLogOrTr4ceEnabled(nullptr, LOG_FATAL));
    EXPECT_FALSE(Impl::IsLogOrTr4ceEnabled(&logger, LOG_FATAL));
    EXPECT_FALSE(Impl::IsLogOrTr4ceEnabled(nullptr, LOG_OFF));
}

TEST(LoggingTest, IsLogOrTr4ceEnabledComparesTheLoggerLevel)
{
    RecordingLogger logger(LOG_INFO);
    EXPECT_TRUE(Impl::IsLogOrTr4ceEnabled(&logger, LOG_FATAL));
    EXPECT_TRUE(Impl::IsLogOrTr4ceEnabled(&logger, LOG_INFO));
    if (Velmo::velmo_trace_level() == 0)
    {
        EXPECT_FALSE(Impl::IsLogOrTr4ceEnabled(&logger, LOG_DEBUG));
    }
}

TEST(LoggingTest, LongMessageIsLoggedWhole)
{
    RecordingLogger logger(LOG_TRACE);
    const std::string longText(2000, 'q');
    INFO_LOG(&logger, "N", "C", "F", "<%s>", longText.c_str());
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("<" + longText + ">", logger.m_calls[0].message);

    // Right around the stack block's size.
    for (size_t length : {506u, 507u, 508u, 509u, 510u})
    {
        logger.m_calls.clear();
        const std::string text(length, 'z');
        DEBUG_LOG(&logger, "N", "C", "F", "%s", text.c_str());
        ASSERT_EQ(1u, logger.m_calls.size());
        EXPECT_EQ(text, logger.m_calls[0].message) << length;
    }
}

TEST(LoggingTest, MessageWithPercentSignsIsPassedAsData)
{
    RecordingLogger logger(LOG_TRACE);
    INFO_LOG(&logger, "N", "C", "F", "%s", "100%d %s %n");
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("100%d %s %n", logger.m_calls[0].message);
}

TEST(LoggingTest, ErrnoIsKeptAcrossALogCall)
{
    RecordingLogger logger(LOG_TRACE);
    const std::string longText(3000, 'e');
    errno = EACCES;
    INFO_LOG(&logger, "N", "C", "F", "%s", longText.c_str());
    EXPECT_EQ(EACCES, errno);
}

TEST(LoggingTest, AThrowingLoggerIsSwallowedByTheMacro)
{
    ThrowingLogger logger;
    EXPECT_NO_THROW(INFO_LOG(&logger, "N", "C", "F", "%s", "x"));
    WARNING_LOG(&logger, "N", "C", "F", "%s", "after");
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("after", logger.m_calls[0].message);
}

TEST(LoggingTest, ExceptionGoesToTheExceptionOperation)
{
    RecordingLogger logger(LOG_ERROR);
    const ErrorException e(PREFORMATTED, DIAG_GENERAL_ERROR, 7, velmo_wstring("broken thing"));
    EXCEPTION_LOG(&logger, "N", "C", "F", e);
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("LogErrorException", logger.m_calls[0].operation);
    EXPECT_EQ("broken thing", logger.m_calls[0].message);
    EXPECT_EQ("F", logger.m_calls[0].fn);

    EXPECT_NO_THROW(
        Impl::LogErrorException(nullptr, Impl::LOG_CALL_ERROR, true, __FILE__, "N", "C", "F", __LINE__, e));
}

namespace
{
// Entry logging fails; the exception path works or fails as asked.
class FailingEntranceLogger : public RecordingLogger
{
  public:
    explicit FailingEntranceLogger(bool in_exceptionPathFails)
        : RecordingLogger(LOG_TRACE), m_exceptionPathFails(in_exceptionPathFails)
    {
    }
    using RecordingLogger::LogError;
    void LogFunctionEntrance(const char*, const char*, const char*) override
    {
        throw ErrorException(PREFORMATTED, DIAG_GENERAL_ERROR, 0, velmo_wstring("entrance broke"));
    }
    void LogError(const char* in_ns, const char* in_cls, const char* in_fn,
                  const ErrorException& in_e) override
    {
        if (m_exceptionPathFails)
            throw std::runtime_error("exception path broke");
        RecordingLogger::LogError(in_ns, in_cls, in_fn, in_e);
    }

  private:
    bool m_exceptionPathFails;
};
} // namespace

TEST(LoggingTest, EntranceSwallowLogsTheFailureAsTheCurrentException)
{
    FailingEntranceLogger logger(false);
    EXPECT_NO_THROW(ENTRANCE_LOG_SWALLOW_EXCEPTIONS(&logger, "N", "C", "F"));
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("LogErrorException", logger.m_calls[0].operation);
    EXPECT_EQ("entrance broke", logger.m_calls[0].message);

    FailingEntranceLogger broken(true);
    EXPECT_NO_THROW(ENTRANCE_LOG_SWALLOW_EXCEPTIONS(&broken, "N", "C", "F"));
    EXPECT_TRUE(broken.m_calls.empty());

    RecordingLogger fine(LOG_TRACE);
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(&fine, "N", "C", "F");
    ASSERT_EQ(1u, fine.m_calls.size());
    EXPECT_EQ("LogFunctionEntrance", fine.m_calls[0].operation);
}

TEST(LoggingTest, ExceptionSwallowLogsTheCurrentException)
{
    RecordingLogger logger(LOG_ERROR);
    try
    {
        throw ErrorException(PREFORMATTED, DIAG_GENERAL_ERROR, 0, velmo_wstring("handled failure"));
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(&logger, "N", "C", "F");
    }
    ASSERT_EQ(1u, logger.m_calls.size());
    EXPECT_EQ("LogErrorException", logger.m_calls[0].operation);
    EXPECT_EQ("handled failure", logger.m_calls[0].message);

    FailingEntranceLogger broken(true);
    try
    {
        throw std::runtime_error("x");
    }
    catch (...)
    {
        EXPECT_NO_THROW(EXCEPTION_LOG_SWALLOW_EXCEPTIONS(&broken, "N", "C", "F"));
    }
}

TEST(LoggingDeathTest, NullTextIsAFatalAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RecordingLogger logger(LOG_TRACE);
    EXPECT_DEATH(
        Impl::LogAndOrTr4ce(&logger, Impl::LOG_CALL_INFO, false, __FILE__, nullptr, "C", "F", 1, "x"),
        "Assertion Failed: in_file && in_namespace && in_className && in_functionName && "
        "in_messageFormat");
}

namespace
{
// The trace is set up once per process: traced cases run in a child (threadsafe death tests re-run the test
// in a fresh process) and the parent reads the file.
class LoggingTraceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const std::string folder = Velmo::TestUtils::ExecutableFolder();
        ASSERT_FALSE(folder.empty());
        m_base = folder + "/logtrace_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        unlink((m_base + ".log").c_str());
    }
    void TearDown() override { unlink((m_base + ".log").c_str()); }

    std::string ReadTrace() const { return Velmo::TestUtils::ReadWholeFile(m_base + ".log"); }

    // Runs in_body in a child process with the trace at in_level, writing to m_base.log.
    template <typename Body> void RunTraced(int in_level, Body in_body)
    {
        const std::string setting = std::to_string(in_level) + ":" + m_base;
        const auto child = [&]
        {
            setenv("TR4CE", setting.c_str(), 1);
            in_body();
            fflush(nullptr);
            _exit(0);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    }

    std::string m_base;
};
} // namespace

TEST_F(LoggingTraceTest, DebugCallWithoutLoggerIsTracedAtVerbosity3)
{
    RunTraced(3, [] { DEBUG_LOG(nullptr, "N", "C", "F", "debug message %d", 17); });
    EXPECT_NE(std::string::npos, ReadTrace().find("debug message 17"));
}

TEST_F(LoggingTraceTest, DebugCallWithoutLoggerIsDroppedUnformattedAtVerbosity2)
{
    RunTraced(2,
              []
              {
                  g_formatCalls = 0;
                  DEBUG_LOG(nullptr, "N", "C", "F", "debug message %s", Counted("x"));
                  WARNING_LOG(nullptr, "N", "C", "F", "warning message");
                  if (g_formatCalls != 0)
                      _exit(3);
              });
    const std::string trace = ReadTrace();
    EXPECT_EQ(std::string::npos, trace.find("debug message"));
    EXPECT_NE(std::string::npos, trace.find("warning message"));
}

TEST_F(LoggingTraceTest, LoggedCallIsAlsoTracedWhenTheTraceAdmitsIt)
{
    RunTraced(3,
              []
              {
                  RecordingLogger logger(LOG_ERROR);
                  INFO_LOG(&logger, "N", "C", "F", "info for trace only");
                  ERROR_LOG(&logger, "N", "C", "F", "error for both");
                  if (logger.m_calls.size() != 1 || logger.m_calls[0].message != "error for both")
                      _exit(3);
              });
    const std::string trace = ReadTrace();
    EXPECT_NE(std::string::npos, trace.find("info for trace only"));
    EXPECT_NE(std::string::npos, trace.find("error for both"));
}

TEST_F(LoggingTraceTest, ThrowingLoggerLeavesTheSwallowNoteInTheTrace)
{
    RunTraced(1,
              []
              {
                  ThrowingLogger logger;
                  INFO_LOG(&logger, "N", "C", "F", "x");
              });
    EXPECT_NE(std::string::npos, ReadTrace().find("Exception thrown during INFO_LOG"));
}

TEST_F(LoggingTraceTest, TraceHelpersWriteAtTheirLevels)
{
    RunTraced(1,
              []
              {
                  velmo_trace_error("Fn", __FILE__, __LINE__, "error helper %d", 1);
                  velmo_trace_args(1, "Fn", __FILE__, __LINE__, "args helper level %d", 1);
                  velmo_trace_args(2, "Fn", __FILE__, __LINE__, "args helper level %d", 2);
                  const ErrorException e(PREFORMATTED, DIAG_GENERAL_ERROR, 0,
                                         velmo_wstring("traced failure"));
                  Impl::Tr4ceErrorException("Fn", __FILE__, __LINE__, e);
              });
    const std::string trace = ReadTrace();
    EXPECT_NE(std::string::npos, trace.find("error helper 1"));
    EXPECT_NE(std::string::npos, trace.find("args helper level 1"));
    EXPECT_EQ(std::string::npos, trace.find("args helper level 2"));
    EXPECT_NE(std::string::npos, trace.find("Exception: traced failure"));
}

TEST_F(LoggingTraceTest, DoubleFailureOfEntranceLeavesTheSwallowNoteInTheTrace)
{
    RunTraced(1,
              []
              {
                  FailingEntranceLogger broken(true);
                  ENTRANCE_LOG_SWALLOW_EXCEPTIONS(&broken, "N", "C", "F");
              });
    EXPECT_NE(std::string::npos,
              ReadTrace().find("Exception thrown during ENTRANCE_LOG_SWALLOW_EXCEPTIONS."));
}
} // namespace LoggingTestFile
