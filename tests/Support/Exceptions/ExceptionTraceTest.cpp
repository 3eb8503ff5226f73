#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/ILogger.h"
#include "Tools/Trace.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace ExceptionTraceTestFile
{
using namespace Velmo::Support;

namespace
{
class RecordingLogger : public ILogger
{
  public:
    explicit RecordingLogger(LogLevel in_level) : m_level(in_level) {}

    const std::string& GetLocale() override { return m_locale; }
    LogLevel GetLogLevel() override { return m_level; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const ErrorException& in_exception) override
    {
        m_calls.push_back(std::string(in_namespace) + "::" + in_className + "::" + in_functionName + " " +
                          in_exception.GetMessageKeyOrText().GetAsUTF8());
    }
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntrance(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char*, ...) override {}
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string& in_locale) override { m_locale = in_locale; }
    void SetLogLevel(LogLevel in_level) override { m_level = in_level; }

    std::vector<std::string> m_calls;

  private:
    LogLevel m_level;
    std::string m_locale = "en-US";
};
} // namespace

TEST(ExceptionTraceTest, LogCurrentExceptionReachesTheLoggerWhenItsLevelAdmitsErrors)
{
    Velmo::_velmo_trace_check(nullptr);
    RecordingLogger errorLogger(LOG_ERROR);
    RecordingLogger quietLogger(LOG_FATAL);
    try
    {
        throw SupportException(VE_ERR_SEM_INIT);
    }
    catch (...)
    {
        LOG_CURRENT_EXCEPTION(&errorLogger, "Velmo::Support", "ThreadPool", "Start");
        LOG_CURRENT_EXCEPTION(&quietLogger, "Velmo::Support", "ThreadPool", "Start");
        LOG_CURRENT_EXCEPTION(nullptr, "Velmo::Support", "ThreadPool", "Start");
    }
    EXPECT_EQ(std::vector<std::string>{"Velmo::Support::ThreadPool::Start ErrSemaphoreInit"},
              errorLogger.m_calls);
    EXPECT_TRUE(quietLogger.m_calls.empty());

    try
    {
        throw 5;
    }
    catch (...)
    {
        LOG_CURRENT_EXCEPTION(&errorLogger, "N", "C", "F");
    }
    EXPECT_EQ("N::C::F Unknown exception type.", errorLogger.m_calls.back());
}

TEST(ExceptionTraceTest, TracedHandlers)
{
    VelmoTest::TraceCapture trace;

    RecordingLogger quietLogger(LOG_OFF);
    bool rethrown = false;
    try
    {
        try
        {
            throw SupportException(VE_ERR_SEM_MAX_VALUE);
        }
        catch (...)
        {
            VELMO_RETHROW();
        }
    }
    catch (const SupportException& e)
    {
        rethrown = "ErrSemaphoreMaxValue" == e.GetMessageKeyOrText().GetAsUTF8();
        VELMO_ERROR_TRACE();
        // The trace reports errors, so a quiet logger is still handed the exception.
        LOG_CURRENT_EXCEPTION(&quietLogger, "N", "C", "F");
    }
    EXPECT_TRUE(rethrown);
    EXPECT_EQ(1u, quietLogger.m_calls.size());
    const std::string text = trace.Text();
    EXPECT_NE(std::string::npos, text.find("Rethrowing current exception")) << text;
    const std::string description = "Exception: Unformatted ErrorException: {Message=\"LocalizableDiagnostic("
                                    "MessageKey=\\\"ErrSemaphoreMaxValue\\\" ComponentID=3)\"";
    const std::size_t first = text.find(description);
    EXPECT_NE(std::string::npos, first) << text;
    EXPECT_NE(std::string::npos, text.find(description, first + 1)) << "LOG_CURRENT_EXCEPTION did not trace";
}
} // namespace ExceptionTraceTestFile
