#include "Support/Logging.h"

#include "Support/Exceptions/ErrorException.h"
#include "Tools/Abort.h"
#include "Tools/Buf.h"

#include <cerrno>
#include <cstdarg>

namespace Velmo::Support
{
namespace
{
// Messages up to 508 bytes format on the stack (8 bytes of the block hold the storage marker).
constexpr size_t LOG_STACK_BLOCK_BYTES = 508 + 8;

using LogMethod = void (ILogger::*)(const char*, const char*, const char*, const char*, ...);

// The logger's operation for a formatted call of a level; the entrance is handled by the caller.
LogMethod FormattedMethodOf(int32_t in_logCallLevel) noexcept
{
    switch (in_logCallLevel)
    {
    case Impl::LOG_CALL_FATAL:
        return &ILogger::LogFatal;
    case Impl::LOG_CALL_ERROR:
        return static_cast<LogMethod>(&ILogger::LogError);
    case Impl::LOG_CALL_WARNING:
        return &ILogger::LogWarning;
    case Impl::LOG_CALL_INFO:
        return &ILogger::LogInfo;
    case Impl::LOG_CALL_DEBUG:
        return &ILogger::LogDebug;
    case Impl::LOG_CALL_TRACE:
        return &ILogger::LogTrace;
    default:
        return nullptr;
    }
}

// Whether the logger takes a call of the level; out_traceLevel gets the call's trace level either way.
bool IsLoggerSelected(int32_t in_logCallLevel, ILogger* in_logger, int32_t& out_traceLevel) noexcept
{
    const LogLevel needed = Impl::ToLogLevel(in_logCallLevel);
    out_traceLevel = Impl::ToTR4CELevel(needed);
    return in_logger && in_logger->GetLogLevel() >= needed;
}
} // namespace

int32_t Impl::ToTR4CELevel(int32_t in_logLevel) noexcept
{
    switch (in_logLevel)
    {
    case LOG_OFF:
        return 0;
    case LOG_FATAL:
    case LOG_ERROR:
        return 1;
    case LOG_WARNING:
        return 2;
    case LOG_INFO:
    case LOG_DEBUG:
        return 3;
    case LOG_TRACE:
        return 4;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_logLevel));
    }
}

bool Impl::IsTr4ceEnabled(LogLevel in_level)
{
    const int32_t traceLevel = ToTR4CELevel(in_level);
    if (traceLevel == 0)
        return false;
    return velmo_trace_level() >= traceLevel;
}

void Impl::LogAndOrTr4ce(ILogger* in_logger, int32_t in_logCallLevel, bool in_alsoTrace, const char* in_file,
                         const char* in_namespace, const char* in_className, const char* in_functionName,
                         int in_line, const char* in_messageFormat, ...)
{
    VELMO_ASSERT(in_file && in_namespace && in_className && in_functionName && in_messageFormat);

    int32_t traceLevel = 0;
    const bool toLogger = IsLoggerSelected(in_logCallLevel, in_logger, traceLevel);
    const bool toTrace = in_alsoTrace && velmo_trace_level() >= traceLevel;
    if (!toLogger && !toTrace)
        return;

    AutoBuf<LOG_STACK_BLOCK_BYTES> message;
    {
        va_list args;
        va_start(args, in_messageFormat);
        try
        {
            buf_vprintf(message, in_messageFormat, args);
        }
        catch (...)
        {
            va_end(args);
            throw;
        }
        va_end(args);
    }
    // buf_vprintf leaves a NUL after the text.
    const char* text = reinterpret_cast<const char*>(buf_data(message));

    if (toTrace)
        velmo_trace(traceLevel, in_functionName, in_file, in_line, "%s", text);

    if (toLogger)
    {
        if (in_logCallLevel == LOG_CALL_FUNCTION_ENTRANCE)
            in_logger->LogFunctionEntrance(in_namespace, in_className, in_functionName);
        else
            (in_logger->*FormattedMethodOf(in_logCallLevel))(in_namespace, in_className, in_functionName,
                                                             "%s", text);
    }
    // AutoBuf's release keeps errno as it was.
}

void Impl::LogErrorException(ILogger* in_logger, int32_t /*in_logCallLevel*/, bool /*in_alsoTrace*/,
                             const char* /*in_file*/, const char* in_namespace, const char* in_className,
                             const char* in_functionName, int /*in_line*/, ErrorException in_exception)
{
    if (in_logger)
        in_logger->LogError(in_namespace, in_className, in_functionName, in_exception);
}

void Impl::Tr4ceErrorException(const char* in_functionName, const char* in_file, int in_line,
                               const ErrorException& in_exception)
{
    const std::string text = in_exception.ToString().GetAsUTF8();
    velmo_trace_args(1, in_functionName, in_file, in_line, "Exception: %s", text.c_str());
}

void velmo_trace_error(const char* in_functionName, const char* in_file, int in_line, const char* in_format,
                       ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    velmo_trace_v(1, in_functionName, in_file, in_line, in_format, args);
    va_end(args);
}

void velmo_trace_args(int in_level, const char* in_functionName, const char* in_file, int in_line,
                      const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    velmo_trace_v(in_level, in_functionName, in_file, in_line, in_format, args);
    va_end(args);
}
} // namespace Velmo::Support
