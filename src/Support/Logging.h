#pragma once
// Log sites: the level maps, the routine that formats one log call and sends it to the logger and/or the
// trace, and the log macros. Logging never throws into the caller of a macro.

#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/ILogger.h"
#include "Support/LogLevel.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cstdint>

namespace Velmo::Support
{
class ErrorException;

namespace Impl
{
// Level of one log call (one per macro); the logger needs the LogLevel one step higher.
enum LogCallLevel : int32_t
{
    LOG_CALL_FATAL = 0,
    LOG_CALL_ERROR = 1,
    LOG_CALL_WARNING = 2,
    LOG_CALL_INFO = 3,
    LOG_CALL_DEBUG = 4,
    LOG_CALL_TRACE = 5,
    LOG_CALL_FUNCTION_ENTRANCE = 6
};

// 0..6 -> 1,2,3,4,5,6,6; anything else ends the process ("Invalid enum value %ld"). Inline, as every log site
// asks it, so that a constant call level folds.
inline LogLevel ToLogLevel(int32_t in_logCallLevel) noexcept
{
    switch (in_logCallLevel)
    {
    case LOG_CALL_FATAL:
        return LOG_FATAL;
    case LOG_CALL_ERROR:
        return LOG_ERROR;
    case LOG_CALL_WARNING:
        return LOG_WARNING;
    case LOG_CALL_INFO:
        return LOG_INFO;
    case LOG_CALL_DEBUG:
        return LOG_DEBUG;
    case LOG_CALL_TRACE:
    case LOG_CALL_FUNCTION_ENTRANCE:
        return LOG_TRACE;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_logCallLevel));
    }
}

// LogLevel -> trace level: 0,1,1,2,3,3,4; anything else ends the process ("Invalid enum value %ld").
int32_t ToTR4CELevel(int32_t in_logLevel) noexcept;

// Whether the trace verbosity reaches the level's trace level.
bool IsTr4ceEnabled(LogLevel in_level);

// True when the logger admits the level, or (without it) when the trace verbosity reaches the level's
// trace level. Inline, as every log site asks it: with the trace off nothing else is called.
inline bool IsLogOrTr4ceEnabled(ILogger* in_logger, LogLevel in_level)
{
    if (in_logger && in_logger->GetLogLevel() >= in_level)
        return true;
    return velmo_trace_maybe_on() && IsTr4ceEnabled(in_level);
}

// Formats one log call and writes it to the logger's operation for the level and, with in_alsoTrace, to the
// trace when its verbosity admits it. Null texts are a fatal assertion. Throws std::bad_alloc.
void LogAndOrTr4ce(ILogger* in_logger, int32_t in_logCallLevel, bool in_alsoTrace, const char* in_file,
                   const char* in_namespace, const char* in_className, const char* in_functionName,
                   int in_line, const char* in_messageFormat, ...) __attribute__((format(printf, 9, 10)));

// Hands the exception to the logger's exception operation (LogError) when there is a logger.
void LogErrorException(ILogger* in_logger, int32_t in_logCallLevel, bool in_alsoTrace, const char* in_file,
                       const char* in_namespace, const char* in_className, const char* in_functionName,
                       int in_line, ErrorException in_exception);

// "Exception: %s" with the exception's message text (UTF-8) at trace level 1.
void Tr4ceErrorException(const char* in_functionName, const char* in_file, int in_line,
                         const ErrorException& in_exception);
} // namespace Impl

// A trace line at level 1.
void velmo_trace_error(const char* in_functionName, const char* in_file, int in_line, const char* in_format,
                       ...) noexcept __attribute__((format(printf, 4, 5)));

// A trace line at the caller's level.
void velmo_trace_args(int in_level, const char* in_functionName, const char* in_file, int in_line,
                      const char* in_format, ...) noexcept __attribute__((format(printf, 5, 6)));
} // namespace Velmo::Support

// One log call: nothing is formatted unless the logger or the trace wants the level; a failure inside is
// traced as "Exception thrown during <macro>" and swallowed.
#define VELMO_LOG_CALL_(macroName, callLevel, logger, ns, cls, fn, ...)                                      \
    do                                                                                                       \
    {                                                                                                        \
        ::Velmo::Support::ILogger* velmoLogger_ = (logger);                                                  \
        if (::Velmo::Support::Impl::IsLogOrTr4ceEnabled(velmoLogger_,                                        \
                                                        ::Velmo::Support::Impl::ToLogLevel(callLevel)))      \
        {                                                                                                    \
            try                                                                                              \
            {                                                                                                \
                ::Velmo::Support::Impl::LogAndOrTr4ce(velmoLogger_, (callLevel), true, __FILE__, (ns),       \
                                                      (cls), (fn), __LINE__, __VA_ARGS__);                   \
            }                                                                                                \
            catch (...)                                                                                      \
            {                                                                                                \
                ::Velmo::Support::velmo_trace_error(__PRETTY_FUNCTION__, __FILE__, __LINE__,                 \
                                                    "Exception thrown during %s", macroName);                \
            }                                                                                                \
        }                                                                                                    \
    } while (0)

#define FATAL_LOG(logger, ns, cls, fn, ...)                                                                  \
    VELMO_LOG_CALL_("FATAL_LOG", ::Velmo::Support::Impl::LOG_CALL_FATAL, logger, ns, cls, fn, __VA_ARGS__)
#define ERROR_LOG(logger, ns, cls, fn, ...)                                                                  \
    VELMO_LOG_CALL_("ERROR_LOG", ::Velmo::Support::Impl::LOG_CALL_ERROR, logger, ns, cls, fn, __VA_ARGS__)
#define WARNING_LOG(logger, ns, cls, fn, ...)                                                                \
    VELMO_LOG_CALL_("WARNING_LOG", ::Velmo::Support::Impl::LOG_CALL_WARNING, logger, ns, cls, fn, __VA_ARGS__)
#define INFO_LOG(logger, ns, cls, fn, ...)                                                                   \
    VELMO_LOG_CALL_("INFO_LOG", ::Velmo::Support::Impl::LOG_CALL_INFO, logger, ns, cls, fn, __VA_ARGS__)
#define DEBUG_LOG(logger, ns, cls, fn, ...)                                                                  \
    VELMO_LOG_CALL_("DEBUG_LOG", ::Velmo::Support::Impl::LOG_CALL_DEBUG, logger, ns, cls, fn, __VA_ARGS__)
#define TRACE_LOG(logger, ns, cls, fn, ...)                                                                  \
    VELMO_LOG_CALL_("TRACE_LOG", ::Velmo::Support::Impl::LOG_CALL_TRACE, logger, ns, cls, fn, __VA_ARGS__)

// Method entry ("+++++ enter +++++" is the logger's business); the trace gets the same marker.
#define ENTRANCE_LOG(logger, ns, cls, fn)                                                                    \
    VELMO_LOG_CALL_("ENTRANCE_LOG", ::Velmo::Support::Impl::LOG_CALL_FUNCTION_ENTRANCE, logger, ns, cls, fn, \
                    "%s", "+++++ enter +++++")

// An ErrorException at error level through the logger's exception operation.
#define EXCEPTION_LOG(logger, ns, cls, fn, exception)                                                        \
    do                                                                                                       \
    {                                                                                                        \
        try                                                                                                  \
        {                                                                                                    \
            ::Velmo::Support::Impl::LogErrorException((logger), ::Velmo::Support::Impl::LOG_CALL_ERROR,      \
                                                      true, __FILE__, (ns), (cls), (fn), __LINE__,           \
                                                      (exception));                                          \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            ::Velmo::Support::velmo_trace_error(__PRETTY_FUNCTION__, __FILE__, __LINE__,                     \
                                                "Exception thrown during %s", "EXCEPTION_LOG");              \
        }                                                                                                    \
    } while (0)

// Method entry that never throws: a failure is logged as the current exception; should that fail as well,
// only the trace hears of it.
#define ENTRANCE_LOG_SWALLOW_EXCEPTIONS(logger, ns, cls, fn)                                                 \
    do                                                                                                       \
    {                                                                                                        \
        ::Velmo::Support::ILogger* velmoEntranceLogger_ = (logger);                                          \
        try                                                                                                  \
        {                                                                                                    \
            if (::Velmo::Support::Impl::IsLogOrTr4ceEnabled(velmoEntranceLogger_,                            \
                                                            ::Velmo::Support::LOG_TRACE))                    \
            {                                                                                                \
                ::Velmo::Support::Impl::LogAndOrTr4ce(                                                       \
                    velmoEntranceLogger_, ::Velmo::Support::Impl::LOG_CALL_FUNCTION_ENTRANCE, true,          \
                    __FILE__, (ns), (cls), (fn), __LINE__, "%s", "+++++ enter +++++");                       \
            }                                                                                                \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            try                                                                                              \
            {                                                                                                \
                ::Velmo::Support::Impl::LogCurrentException(velmoEntranceLogger_, __FILE__, (ns), (cls),     \
                                                            (fn), __LINE__);                                 \
            }                                                                                                \
            catch (...)                                                                                      \
            {                                                                                                \
                ::Velmo::Support::velmo_trace_error(                                                         \
                    __PRETTY_FUNCTION__, __FILE__, __LINE__, "%s",                                           \
                    "Exception thrown during ENTRANCE_LOG_SWALLOW_EXCEPTIONS.");                             \
            }                                                                                                \
        }                                                                                                    \
    } while (0)

// Only inside a handler: logs the exception being handled (logger and trace) and swallows any failure of
// that logging.
#define EXCEPTION_LOG_SWALLOW_EXCEPTIONS(logger, ns, cls, fn)                                                \
    do                                                                                                       \
    {                                                                                                        \
        try                                                                                                  \
        {                                                                                                    \
            ::Velmo::Support::Impl::LogCurrentException((logger), __FILE__, (ns), (cls), (fn), __LINE__);    \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            ::Velmo::Support::velmo_trace_error(                                                             \
                __PRETTY_FUNCTION__, __FILE__, __LINE__, "%s",                                               \
                "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");                                \
        }                                                                                                    \
    } while (0)
