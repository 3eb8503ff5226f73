#include "DSI/DSIDriverSingleton.h"

#include "DSI/DSIDriverProperties.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Tools/Abort.h"

#include <atomic>

namespace Velmo::DSI
{
namespace
{
std::atomic<IDriver*> s_driver{nullptr};
std::atomic<std::int32_t> s_maximumRetrieveDataForLength{0};
std::atomic<std::int32_t> s_maximumPushParamDataChunkSize{0};
std::atomic<std::int32_t> s_maximumRetrieveDataChunkSize{0};

// Reads one limit; a negative value (or a chunk size of 0, which would never move data on) is fatal.
std::int32_t CheckedLimit(IDriver& in_driver, std::int32_t in_key, const char* in_name,
                          bool in_mustBePositive)
{
    const std::int32_t value = in_driver.GetProperty(in_key)->GetInt32Value();
    if (value < 0)
        VELMO_FATAL("DSI_DRIVER_MAXIMUM_%s was %d, must be non-negative.", in_name, value);
    if (in_mustBePositive && (0 == value))
        VELMO_FATAL("DSI_DRIVER_MAXIMUM_%s was %d, must be positive.", in_name, value);
    return value;
}
} // namespace

IDriver* DSIDriverSingleton::GetInstance() noexcept
{
    return s_driver.load(std::memory_order_acquire);
}

void DSIDriverSingleton::SetInstance(IDriver* in_driver, Support::ModuleHandle in_moduleHandle)
{
    s_driver.store(in_driver, std::memory_order_release);
    if (nullptr == in_driver)
        return;
    in_driver->SetModuleHandle(in_moduleHandle);
    s_maximumRetrieveDataChunkSize = CheckedLimit(*in_driver, DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE,
                                                  "RETRIEVE_DATA_CHUNK_SIZE", true);
    s_maximumPushParamDataChunkSize = CheckedLimit(*in_driver, DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                                                   "PUSH_PARAM_DATA_CHUNK_SIZE", true);
    s_maximumRetrieveDataForLength = CheckedLimit(*in_driver, DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH,
                                                  "RETRIEVE_DATA_FOR_LENGTH", false);
}

Support::ILogger* DSIDriverSingleton::GetDriverLog() noexcept
{
    IDriver* driver = GetInstance();
    if (nullptr == driver)
        return nullptr;
    try
    {
        return driver->GetDriverLog();
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return nullptr;
    }
}

std::int32_t DSIDriverSingleton::GetMaximumRetrieveDataForLength() noexcept
{
    return s_maximumRetrieveDataForLength;
}

std::int32_t DSIDriverSingleton::GetMaximumPushParamDataChunkSize() noexcept
{
    return s_maximumPushParamDataChunkSize;
}

std::int32_t DSIDriverSingleton::GetMaximumRetrieveDataChunkSize() noexcept
{
    return s_maximumRetrieveDataChunkSize;
}
} // namespace Velmo::DSI
