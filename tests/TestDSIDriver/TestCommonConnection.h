#pragma once
// The test driver's connection on the driver-support connection base (driver switch CommonConnection=1): the
// base's connect steps (file DSN settings, name-length limits, ignored transactions, the connection's own
// log) run before HandleConnect, which records the settings it received in the call log and applies the
// ConnectionProperty.<key> settings (TestConnectionKeys.h), for example the transaction support it reports.
// Its statements are the test driver's (TestStatement.h).

#include "DriverSupport/Core/DSCommonConnection.h"
#include "DriverSupport/Core/DSLogger.h"

namespace Velmo::TestDSIDriver
{
class TestCommonConnection : public DriverSupport::DSCommonConnection
{
  public:
    explicit TestCommonConnection(DSI::DSIEnvironment* in_environment);
    ~TestCommonConnection() override;

    void Disconnect() override;
    Support::AutoPtr<DSI::IStatement> CreateStatement() override;

    // Recorded in the call log as they reach the connection; the base then ignores them or refuses them.
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    // The connection log, made at the first connect that asks for it.
    DriverSupport::DSLogger* GetConnectionLogger() override;
    Support::ILogger* GetLog() override;

    void HandleConnect(const DSI::DSIConnSettingRequestMap& in_settings) override;
    void HandleDoReset() override;
    void HandleUpdateConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                        DSI::DSIConnSettingResponseMap& io_response) override;

  private:
    Support::AutoPtr<DriverSupport::DSLogger> m_logger;
};
} // namespace Velmo::TestDSIDriver
