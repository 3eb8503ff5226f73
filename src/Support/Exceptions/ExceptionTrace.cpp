#include "Support/Exceptions/ExceptionTrace.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/LogLevel.h"

namespace Velmo::Support::Impl
{
namespace
{
// Errors go to the trace at trace level 1 (the trace level of LOG_ERROR).
bool TraceReportsErrors() noexcept
{
    return ::Velmo::velmo_trace_level() >= 1;
}
} // namespace

void TraceCurrentException(const char* in_functionName, const char* in_file, int in_line) noexcept
{
    if (!TraceReportsErrors())
        return;
    try
    {
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(0);
        ::Velmo::velmo_trace(1, in_functionName, in_file, in_line, "Exception: %s",
                             e.ToString().GetAsUTF8().c_str());
    }
    catch (...)
    {
        ::Velmo::velmo_trace(
            1, in_functionName, in_file, in_line,
            "VELMO_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException()) threw!");
    }
}

void LogCurrentException(ILogger* in_logger, const char* in_file, const char* in_namespace,
                         const char* in_className, const char* in_functionName, int in_line)
{
    const bool loggerReports = (nullptr != in_logger) && (in_logger->GetLogLevel() >= LOG_ERROR);
    const bool traceReports = TraceReportsErrors();
    if (!loggerReports && !traceReports)
        return;

    const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(0);
    if (traceReports)
    {
        ::Velmo::velmo_trace(1, in_functionName, in_file, in_line, "Exception: %s",
                             e.ToString().GetAsUTF8().c_str());
    }
    if (nullptr != in_logger)
    {
        in_logger->LogError(in_namespace, in_className, in_functionName, e);
    }
}
} // namespace Velmo::Support::Impl
