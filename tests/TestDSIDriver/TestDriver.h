#pragma once
// The test DSI driver's driver, environment and connection. See TestDSIDriverControl.h for how tests steer
// them.

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIEnvironment.h"
#include "TestDSIDriver/TestCustomDescriptorFields.h"

namespace Velmo::TestDSIDriver
{
using Support::AutoPtr;

class TestDriver : public DSI::DSIDriver
{
  public:
    // Applies the driver switches.
    TestDriver();
    ~TestDriver() override;

    AutoPtr<DSI::DSIEnvironment> CreateEnvironment() override;
    AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;
    // Type services with the test converters (TestConverters.h).
    AutoPtr<DSI::SharedSingletonFactory> CreateSharedSingletonFactory() override;

  private:
    void ApplyDriverPropertySwitches();

    std::string m_credentialKind;
};

class TestEnvironment : public DSI::DSIEnvironment
{
  public:
    explicit TestEnvironment(DSI::IDriver* in_driver);

    AutoPtr<DSI::IConnection> CreateConnection() override;
    // The credentials are borrowed; the connection logs whether it had them.
    AutoPtr<DSI::IConnection> CreateConnection(Support::ICredentials* in_credentials) override;
};

class TestConnection : public TestCustomFieldConnection
{
  public:
    TestConnection(DSI::DSIEnvironment* in_environment, Support::ICredentials* in_credentials);
    ~TestConnection() override;

    // Records the settings (sensitive values hidden) and applies the connection keys.
    void Connect(const DSI::DSIConnSettingRequestMap& in_settings) override;
    using DSIConnection::Connect;
    void Disconnect() override;
    // Statements are not part of this driver yet: refused with "FuncNotSupported".
    AutoPtr<DSI::IStatement> CreateStatement() override;
    // No setting is required.
    void UpdateConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& out_response) override;
    using DSIConnection::UpdateConnectionSettings;

    Support::ICredentials* GetCredentials() const { return m_credentials; }

    // The test column-wise converters (TestConverters.h).
    DSI::DSISqlToCBulkConverterFactory* GetBulkConverterFactory() override;

  protected:
    void DoReset() override;

  private:
    Support::ICredentials* m_credentials;
    AutoPtr<DSI::DSISqlToCBulkConverterFactory> m_bulkConverterFactory;
};
} // namespace Velmo::TestDSIDriver
