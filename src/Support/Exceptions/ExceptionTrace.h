#pragma once
// Trace and log conventions of catch handlers: pass an exception on, swallow it traced, or report it to a
// logger.

#include "Tools/Trace.h"

namespace Velmo::Support
{
class ILogger;

namespace Impl
{
// Only inside a handler: when the trace reports errors, writes "Exception: %s" with the current exception's
// description. Never throws.
void TraceCurrentException(const char* in_functionName, const char* in_file, int in_line) noexcept;

// Only inside a handler: reports the current exception to the logger (when its level admits errors) and to
// the trace (when the trace admits errors). Does nothing when neither reports errors.
void LogCurrentException(ILogger* in_logger, const char* in_file, const char* in_namespace,
                         const char* in_className, const char* in_functionName, int in_line);
} // namespace Impl
} // namespace Velmo::Support

// A handler that only passes the exception on.
#define VELMO_RETHROW()                                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        if (::Velmo::velmo_trace_maybe_on())                                                                 \
            ::Velmo::velmo_trace(1, __PRETTY_FUNCTION__, __FILE__, __LINE__,                                 \
                                 "Rethrowing current exception");                                            \
        throw;                                                                                               \
    } while (0)

// A handler that swallows the exception but wants it traced.
#define VELMO_ERROR_TRACE()                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        if (::Velmo::velmo_trace_maybe_on())                                                                 \
            ::Velmo::Support::Impl::TraceCurrentException(__PRETTY_FUNCTION__, __FILE__, __LINE__);          \
    } while (0)

// Reports the exception being handled to a logger and the trace: LOG_CURRENT_EXCEPTION(logger, "Velmo::DSI",
// "DSIConnection", "Connect").
#define LOG_CURRENT_EXCEPTION(logger, namespaceName, className, functionName)                                \
    ::Velmo::Support::Impl::LogCurrentException((logger), __FILE__, (namespaceName), (className),            \
                                                (functionName), __LINE__)
