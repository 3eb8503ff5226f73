#pragma once
// Base class of a driver's environment, one per ODBC environment handle: a small locked property store and
// the factory of connections. The driver's environment supplies CreateConnection.

#include "DSI/DSIPropertyMap.h"
#include "DSI/IDSIObject.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/Security/ICredentials.h"

#include <cstdint>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::DSI
{
class IConnection;
class IDriver;

enum DSIEnvPropertyKey : std::int32_t
{
    DSI_ENV_OUTPUT_NTS = 1,             // U32 1 (SQL_ATTR_OUTPUT_NTS); cannot be switched off
    DSI_ENV_MAX_DRIVER_CONNECTIONS = 2, // U16 0 (SQL_MAX_DRIVER_CONNECTIONS)
    DSI_ENV_ODBC_VERSION = 3,           // I32 3 (SQL_ATTR_ODBC_VERSION); 2 selects ODBC 2 behaviour
    DSI_ENV_CLIENT_INTERFACE = 4,       // U16, set by the ODBC layer to DSI_CLIENT_ODBC; absent before
    DSI_ENV_APPLICATION_KEY = 5,        // W "" (SQL_ATTR_APPLICATION_KEY)
    DSI_ENV_PRIVATE_DRIVER_LOCATION = 6 // W "" (SQL_ATTR_PRIVATE_DRIVER_LOCATION)
};

// Values of DSI_ENV_CLIENT_INTERFACE, always an unsigned 16-bit value.
enum DSIClientInterface : std::uint16_t
{
    DSI_CLIENT_ODBC = 0,
    DSI_CLIENT_JDBC = 1,
    DSI_CLIENT_OLEDB = 3
};

class DSIEnvironment : public IDSIObject
{
  public:
    // Stores the defaults of keys 1, 2, 3, 5 and 6. The driver is not owned and outlives the environment.
    explicit DSIEnvironment(IDriver* in_driver);
    ~DSIEnvironment() override;

    DSIEnvironment(const DSIEnvironment&) = delete;
    DSIEnvironment& operator=(const DSIEnvironment&) = delete;

    SharedPtr<DSIMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void SetWarningListener(Support::IWarningListener* in_listener) override;

    // With the current user's local credentials (used when driver property 20 is 1); the base refuses with
    // DSIException "FuncNotSupported". The credentials are borrowed: the ODBC connection owns them and keeps
    // them until after the DSI connection is destroyed.
    virtual AutoPtr<IConnection> CreateConnection(Support::ICredentials* in_credentials);
    virtual AutoPtr<IConnection> CreateConnection() = 0;

    // The driver's log.
    virtual Support::ILogger* GetLog();

    virtual IDriver* GetParentDriver();

    // The stored value, valid until the key is set again; an unknown key throws "DSIEnvPropNotFound".
    virtual AttributeData* GetProperty(std::int32_t in_key);

    // Stores the value. DSI_ENV_OUTPUT_NTS, once present, only accepts non-zero values, which change nothing;
    // 0 throws ErrorException "EnvAttrOutputNtsNotSupported" (HYC00).
    virtual void SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value);

  private:
    Support::CriticalSection m_lock;
    DSIPropertyMap m_properties;
    Support::IWarningListener* m_warningListener = nullptr;
    IDriver* m_driver;
};
} // namespace Velmo::DSI
