#include "Support/PlatformAbstraction/WStringConverterRegistry.h"

#include "Tools/Trace.h"

#include <atomic>

namespace Velmo::Support
{
namespace
{
std::atomic<IWStringConverter*> s_converter{nullptr};
std::atomic<WStringConverterRegistry::AppCharEncodingSource> s_appCharEncodingSource{nullptr};
std::atomic<WStringConverterRegistry::StdErrLogger> s_stdErrLogger{nullptr};
} // namespace

void WStringConverterRegistry::SetConverter(IWStringConverter* in_converter) noexcept
{
    s_converter.store(in_converter, std::memory_order_release);
}

IWStringConverter* WStringConverterRegistry::GetConverter() noexcept
{
    return s_converter.load(std::memory_order_acquire);
}

void WStringConverterRegistry::SetAppCharEncodingSource(AppCharEncodingSource in_source) noexcept
{
    s_appCharEncodingSource.store(in_source, std::memory_order_release);
}

EncodingType WStringConverterRegistry::GetConfiguredAppCharEncoding()
{
    const AppCharEncodingSource source = s_appCharEncodingSource.load(std::memory_order_acquire);
    return (nullptr == source) ? ENC_INVALID : source();
}

void WStringConverterRegistry::SetStdErrLogger(StdErrLogger in_logger) noexcept
{
    s_stdErrLogger.store(in_logger, std::memory_order_release);
}

void WStringConverterRegistry::LogToStdErr(const std::string& in_message)
{
    const StdErrLogger logger = s_stdErrLogger.load(std::memory_order_acquire);
    if (nullptr != logger)
        logger(in_message);
    else
        VELMO_TRACE(1, "%s", in_message.c_str());
}
} // namespace Velmo::Support
