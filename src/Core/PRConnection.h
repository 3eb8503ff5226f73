#pragma once
// The Trino connection. It holds the connection's settings record and the locks the record borrows. The
// connect to a server is not part of this driver yet: a connect fails with "PRConnectNotAvailable" (HY000)
// and never reports success.

#include "Core/PRConnectionSettings.h"
#include "DriverSupport/Core/DSCommonConnection.h"

#include <mutex>

namespace Velmo::Ravori
{
class PRConnection : public DriverSupport::DSCommonConnection
{
  public:
    // The credentials are borrowed (may be null).
    PRConnection(DSI::DSIEnvironment* in_environment, Support::ICredentials* in_credentials);
    ~PRConnection() override;

    void Disconnect() override;
    // Statements need a connected server: refused.
    Support::AutoPtr<DSI::IStatement> CreateStatement() override;

    void HandleConnect(const DSI::DSIConnSettingRequestMap& in_settings) override;
    void HandleDoReset() override;
    void HandleUpdateConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                        DSI::DSIConnSettingResponseMap& io_response) override;

    // A Trino connection keeps its transactions: IgnoreTransactions is neither read nor offered, only logged.
    void ReadIgnoreTransactions(const DSI::DSIConnSettingRequestMap& in_settings,
                                const DriverSupport::DSConnSettingProperties& in_properties) override;
    void VerifyIgnoreTransactions(const DSI::DSIConnSettingRequestMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& io_response) override;

    const PRConnectionSettings& GetSettings() const noexcept { return m_settings; }

  private:
    std::mutex m_capabilitiesLock;
    std::mutex m_settingsLock;
    PRConnectionSettings m_settings;
};
} // namespace Velmo::Ravori
