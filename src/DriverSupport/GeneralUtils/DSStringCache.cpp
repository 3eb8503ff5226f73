#include "DriverSupport/GeneralUtils/DSStringCache.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <cstdarg>
#include <cstdio>

namespace Velmo::DriverSupport
{
namespace
{
constexpr const char* NS = "Velmo::DriverSupport";

// printf-style text into out_text; false (after a trace line) when memory runs out.
bool VFormat(const char* in_format, va_list in_args, std::string& out_text) noexcept
{
    va_list probeArgs;
    va_copy(probeArgs, in_args);
    const int length = std::vsnprintf(nullptr, 0, in_format, probeArgs);
    va_end(probeArgs);
    if (length <= 0)
        return true;
    try
    {
        out_text.resize(static_cast<std::size_t>(length));
    }
    catch (...)
    {
        Support::velmo_trace_error(__PRETTY_FUNCTION__, __FILE__, __LINE__, "%s",
                                   "Out of memory while logging a cache error.");
        return false;
    }
    std::vsnprintf(out_text.data(), out_text.size() + 1, in_format, in_args);
    return true;
}

const std::string& MaskText()
{
    static const std::string mask("*****");
    return mask;
}
} // namespace

DSStringCache::DSStringCache(Support::ILogger* in_log, bool in_maskKeys, bool in_maskValues,
                             bool in_logDestruction)
    : m_log(in_log), m_maskKeys(in_maskKeys), m_maskValues(in_maskValues), m_logDestruction(in_logDestruction)
{
    ENTRANCE_LOG(m_log, NS, "DSStringCache", "DSStringCache");
}

DSStringCache::~DSStringCache()
{
    LogDestruction("DSStringCache");
}

const std::string& DSStringCache::GetKeyStrForLoggingOrErrMsg(const std::string& in_key) const
{
    return m_maskKeys ? MaskText() : in_key;
}

const std::string& DSStringCache::GetValStrForLoggingOrErrMsg(const std::string& in_value) const
{
    return m_maskValues ? MaskText() : in_value;
}

void DSStringCache::LogDestruction(const char* in_className) const
{
    if (m_logDestruction)
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, NS, in_className, in_className);
}

void DSStringCache::LogCaughtError(Support::ILogger* in_log, const char* in_className,
                                   const char* in_functionName, bool in_periodAfterDetail,
                                   const char* in_format, ...) noexcept
{
    if (!Support::Impl::IsLogOrTr4ceEnabled(in_log, Support::LOG_TRACE))
        return;

    std::string circumstance;
    va_list args;
    va_start(args, in_format);
    const bool isFormatted = VFormat(in_format, args, circumstance);
    va_end(args);
    if (!isFormatted)
        return;

    try
    {
        throw;
    }
    catch (const Support::ErrorException& e)
    {
        TRACE_LOG(in_log, NS, in_className, in_functionName, "An error %s Error detail: %s%s",
                  circumstance.c_str(), e.what(), in_periodAfterDetail ? "." : "");
    }
    catch (...)
    {
        TRACE_LOG(in_log, NS, in_className, in_functionName, "An unknown error %s", circumstance.c_str());
    }
}

void DSStringCache::LogGetValueError(const char* in_className, const std::string& in_key) const noexcept
{
    LogCaughtError(m_log, in_className, "GetValue", false,
                   "had occurred while attempting to get the value with key %s from the cache.",
                   GetKeyStrForLoggingOrErrMsg(in_key).c_str());
}

void DSStringCache::LogSetValueError(const char* in_className, const std::string& in_key,
                                     const std::string& in_value, std::uint64_t in_expiry) const noexcept
{
    LogCaughtError(
        m_log, in_className, "SetValue", false,
        "had occurred while attempting to set the value %s with key %s and expiry %llu to the cache.",
        GetValStrForLoggingOrErrMsg(in_value).c_str(), GetKeyStrForLoggingOrErrMsg(in_key).c_str(),
        static_cast<unsigned long long>(in_expiry));
}
} // namespace Velmo::DriverSupport
