#pragma once
// Base class of the process's driver object. It keeps the driver properties with their defaults (some from
// the driver-wide settings), the lazily created driver log ("driver.log") and the message source. A driver
// subclass supplies CreateEnvironment and changes defaults with SetProperty in its constructor.

#include "DSI/DSIPropertyMap.h"
#include "DSI/IDriver.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Velmo::DSI
{
class DSIDriver : public IDriver
{
  public:
    // Makes the message source (vendor prefix on), then stores the default properties.
    DSIDriver();
    ~DSIDriver() override;

    Support::ILogger* GetDriverLog() override;
    Support::ThreadPool::ThreadCallback GetThreadEventCallback() override;
    Support::ModuleHandle GetModuleHandle() override;
    SharedPtr<DSIMessageSource> GetMessageSource() override;
    AttributeData* GetProperty(std::int32_t in_key) override;
    bool IsShutDown() override;
    void ShutDown() override;
    void SetModuleHandle(Support::ModuleHandle in_moduleHandle) override;
    AutoPtr<SharedSingletonFactory> CreateSharedSingletonFactory() override;
    AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;
    const velmo_wstring& GetModuleDirectory() override;

    // Stores the value, replacing and deleting an earlier one. The data chunk sizes (keys 8 and 9) must be
    // positive and the retrieve-for-length limit (key 7) not negative; another value throws
    // InvalidArgumentException and is deleted.
    void SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value);

    // Stores "MM.mm.BBBB" (major, minor, build; the revision is not shown) under key 5; a text of another
    // length than 10 is fatal.
    void SetDefaultDriverVersion(std::int32_t in_major, std::int32_t in_minor, std::int32_t in_revision,
                                 std::int32_t in_build);

    // True when the executable's path ends in the name of a program that must see no asynchronous execution
    // (QV.EXE, QLIKSENSE.EXE, QLIKSENSEBROWSER.EXE, MSQRY32.EXE, MSQUERY32.EXE, QVCONNECT32.EXE, any case).
    static bool IsHostWithoutAsyncSupport(const velmo_wstring& in_executablePath);

  protected:
    void SetDefaultPropertyValues();

  private:
    AutoPtr<Support::ILogger> m_driverLog;
    SharedPtr<DSIMessageSource> m_messageSource;
    Support::ModuleHandle m_moduleHandle = nullptr;
    DSIPropertyMap m_properties;
    Support::CriticalSection m_driverLock;
    bool m_isShutDown = false;
    velmo_wstring m_moduleDirectory;
};
} // namespace Velmo::DSI
