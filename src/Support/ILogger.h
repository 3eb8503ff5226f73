#pragma once
// The one logging interface of the system. Implementations check the level themselves before writing.

#include "Support/LogLevel.h"

#include <string>

namespace Velmo::Support
{
class ErrorException;

class ILogger
{
  public:
    virtual ~ILogger() = default;

    virtual const std::string& GetLocale() = 0;

    virtual LogLevel GetLogLevel() = 0;

    virtual void LogDebug(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_messageFormat, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_messageFormat, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogError(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const ErrorException& in_exception) = 0;

    virtual void LogFatal(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_messageFormat, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogFunctionEntrance(const char* in_namespace, const char* in_className,
                                     const char* in_functionName) = 0;

    virtual void LogInfo(const char* in_namespace, const char* in_className, const char* in_functionName,
                         const char* in_messageFormat, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                          const char* in_messageFormat, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void LogWarning(const char* in_namespace, const char* in_className, const char* in_functionName,
                            const char* in_messageFormat, ...) __attribute__((format(printf, 5, 6))) = 0;

    virtual void SetLocale(const std::string& in_locale) = 0;

    virtual void SetLogLevel(LogLevel in_logLevel) = 0;
};
} // namespace Velmo::Support
