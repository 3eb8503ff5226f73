#pragma once
// The DSI driver: the one data-source driver object of the process. It answers the driver-wide properties and
// the five conversion switches, owns the driver log and the message source, and creates the environments and
// the factories from which every connection gets its type services. The process-wide instance is installed
// in DSIDriverSingleton by SharedSingletonManager.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Settings/ModuleHandle.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"

#include <cstdint>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::DSI
{
using Support::AttributeData;
using Support::AutoPtr;
using Support::SharedPtr;
using Support::velmo_wstring;

class DSIEnvironment;
class DSIMessageSource;
class DSITypeDescriptorSource;
class ODBCSemantics;
class SharedSingletonFactory;

// Told by the ODBC layer when a call starts on an environment (event 2, the DSI environment), a connection or
// descriptor (3, the DSI connection) or a statement (4, the DSI statement), and when that call ends (5, its
// SQL_API code). Object arguments arrive as their address. Called from any thread at once.
using DriverEventHandler = void (*)(std::int32_t in_eventCode, std::intptr_t in_argument);

class IDriver : public Support::IConversionSettings
{
  public:
    IDriver() = default;
    IDriver(const IDriver&) = delete;
    IDriver& operator=(const IDriver&) = delete;

    // Removes the temporary directory, when one was set and is empty.
    ~IDriver() override;

    // Driver properties 17, 27, 21, 25 and 26, each true when it holds 1.
    bool IsKeepNumStringLeadingZero() override;
    bool IsTruncateNumStringZero() override;
    bool IsPadLeadingIntervalField() override;
    bool IsKeepTimestampStringFractionZero() override;
    bool IsKeepTimeStringFractionZero() override;

    // A new environment owned by the caller.
    virtual AutoPtr<DSIEnvironment> CreateEnvironment() = 0;

    // The driver's log, owned by the driver.
    virtual Support::ILogger* GetDriverLog() = 0;

    // Given to the thread pool: each pooled thread calls it when it starts and ends; null for none.
    virtual Support::ThreadPool::ThreadCallback GetThreadEventCallback() = 0;

    virtual Support::ModuleHandle GetModuleHandle() = 0;

    // A shared reference to the driver's message source.
    virtual SharedPtr<DSIMessageSource> GetMessageSource() = 0;

    // The stored value of a driver property (see DSIDriverProperties.h), owned by the driver; an unknown key
    // throws DSIException "DSIDriverPropNotFound".
    virtual AttributeData* GetProperty(std::int32_t in_key) = 0;

    virtual bool IsShutDown() = 0;
    virtual void ShutDown() = 0;

    // Records the library's handle and directory.
    virtual void SetModuleHandle(Support::ModuleHandle in_moduleHandle) = 0;

    // The factory of the type and conversion services, owned by the caller.
    virtual AutoPtr<SharedSingletonFactory> CreateSharedSingletonFactory() = 0;

    // A credential factory bound to the driver log, owned by the caller.
    virtual AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() = 0;

    // The library's directory with a trailing '/'.
    virtual const velmo_wstring& GetModuleDirectory() = 0;

    // The driver's hooks on ODBC behaviour; the default object changes nothing.
    virtual AutoPtr<ODBCSemantics> CreateODBCSemantics();

    // The source of type descriptors bound to this driver.
    virtual AutoPtr<DSITypeDescriptorSource> CreateTypeDescriptorSource();

    virtual velmo_wstring GetTempDirectory();

    // The function-start and function-end handler of the ODBC layer, read once when it starts; none here.
    virtual DriverEventHandler GetEventHandler();

  protected:
    // Empty unless a driver sets it; removed (when empty) with the driver.
    velmo_wstring m_tempDirectory;
};
} // namespace Velmo::DSI
