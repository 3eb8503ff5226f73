#pragma once
// The installed DSI driver of the process and the three data limits checked when it is installed.
// Installation and removal happen under SharedSingletonManager's lock; reads take no lock.

#include "DSI/IDriver.h"

#include <cstdint>

namespace Velmo::DSI
{
class DSIDriverSingleton
{
  public:
    // The installed driver, or null.
    static IDriver* GetInstance() noexcept;

    // Installs the driver (not owned; null removes it), gives it the module handle and caches the limits of
    // properties 9, 8 and 7. A negative limit, or a chunk size of 0, is fatal.
    static void SetInstance(IDriver* in_driver, Support::ModuleHandle in_moduleHandle);

    // The installed driver's log, or null when there is no driver or its log cannot be made. Never throws.
    static Support::ILogger* GetDriverLog() noexcept;

    static std::int32_t GetMaximumRetrieveDataForLength() noexcept;
    static std::int32_t GetMaximumPushParamDataChunkSize() noexcept;
    static std::int32_t GetMaximumRetrieveDataChunkSize() noexcept;
};
} // namespace Velmo::DSI
