#pragma once
// Brings the process-wide services up and down with a count: the first Initialize starts the platform layer
// and the settings reader, has the library's driver factory build the DSI driver and installs it, then
// installs the thread pool, the security services, the type and conversion factories and the C data pool;
// the last Uninitialize takes everything down again. The ODBC driver object and the DSN set-up bracket their
// work with the pair.

#include "DSI/IDriver.h"

#include <cstdint>

namespace Velmo::DSI
{
// The library's driver factory, defined by the driver (or by a test): a new DSI driver owned by the caller,
// never null; out_moduleHandle receives the library's handle.
AutoPtr<IDriver> CreateDSIDriver(Support::ModuleHandle& out_moduleHandle);

class SharedSingletonManager
{
  public:
    // The driver role; the server role (1) configures the settings reader for the server.
    static constexpr std::int32_t DRIVER_TYPE_DRIVER = 2;

    // Counted start-up; only the first call builds. When the first call fails, everything it installed is
    // taken down again and the count returns to 0 before the exception passes on, so a later call builds
    // anew.
    static void Initialize(std::int32_t in_driverType);

    // Counted shut-down; the last call shuts the driver down and releases every shared singleton. An
    // unmatched call is fatal.
    static void Uninitialize();

    // Calls of Initialize not yet matched by Uninitialize.
    static std::uint32_t GetInitCount();

  private:
    static void Build(std::int32_t in_driverType);
    static void TearDown();
    static void LogVersionsAndLocation(IDriver& in_driver);
};
} // namespace Velmo::DSI
