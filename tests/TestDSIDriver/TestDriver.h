#pragma once
// The test DSI driver's driver, environment and connection. See TestDSIDriverControl.h for how tests steer
// them.

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIEnvironment.h"
#include "TestDSIDriver/TestCustomDescriptorFields.h"

#include <cstdint>
#include <string>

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
    // The recording handler with the switch EventHandler=1, else none.
    DSI::DriverEventHandler GetEventHandler() override;
    // Type services with the test converters (TestConverters.h).
    AutoPtr<DSI::SharedSingletonFactory> CreateSharedSingletonFactory() override;
    // The semantics steered by the driver switches (TestSemantics.h).
    AutoPtr<DSI::ODBCSemantics> CreateODBCSemantics() override;

  private:
    void ApplyDriverPropertySwitches();

    std::string m_credentialKind;
    bool m_hasEventHandler;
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
    // The settings the keys Require, Optional and Processed name; Unknown posts 01S00
    // (TestConnectionSettings.cpp).
    void UpdateConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                  DSI::DSIConnSettingResponseMap& out_response) override;
    using DSIConnection::UpdateConnectionSettings;
    // CanPrompt=1 offers the dialog; the dialog takes the settings of PromptAnswer, or is cancelled without
    // it.
    bool CanPromptDialog(const DSI::DSIConnSettingRequestMap& in_settings) override;
    bool PromptDialog(DSI::DSIConnSettingResponseMap& io_response, DSI::ConnectionSettingsRequest& io_request,
                      std::intptr_t in_parentWindow, bool in_isRequiredOnly) override;
    using DSIConnection::PromptDialog;
    // Role 1, the statements' default query timeout, is the setting "QueryTimeout".
    const DSI::DSIStandardSettingNames& GetStandardSettingNames() override;

    // Recorded in the call log; FailBegin=<n> fails the next n begins, FailCommit=1 every commit.
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    void SetBeginFailures(std::int32_t in_count) { m_beginFailures = in_count; }
    void SetCommitFailing(bool in_isFailing) { m_isCommitFailing = in_isFailing; }
    // Result sets of this connection's scripted queries offer column-wise delivery in segments of this many
    // rows (0: they refuse it), in the pairs layout or the strided one.
    void SetBulkSegments(std::uint32_t in_rows, bool in_isStrided)
    {
        m_bulkSegmentRows = in_rows;
        m_isBulkStrided = in_isStrided;
    }
    std::uint32_t GetBulkSegmentRows() const { return m_bulkSegmentRows; }
    bool IsBulkStrided() const { return m_isBulkStrided; }

    // A packet size above 1000 is replaced by 1000.
    bool IsValueSupported(std::int32_t in_key, const Support::AttributeData& in_value) override;
    AutoPtr<Support::AttributeData> GetNearestSupportedValue(std::int32_t in_key,
                                                             const Support::AttributeData& in_value) override;

    Support::ICredentials* GetCredentials() const { return m_credentials; }

  protected:
    // Without the second range factory (types 61 to 80) when the driver switch "BulkHighRange" is "0", so
    // that a test can bind a column that has no column-wise converter.
    DSI::BulkRangeFactoryCreators GetBulkRangeFactoryCreators() override;
    void DoReset() override;

  private:
    Support::ICredentials* m_credentials;
    DSI::DSIStandardSettingNames m_standardSettingNames;
    std::int32_t m_beginFailures = 0;
    std::uint32_t m_bulkSegmentRows = 0;
    bool m_isBulkStrided = false;
    bool m_isCommitFailing = false;
};

// The settings as a log text, sensitive values (as the connection says) hidden.
std::string DescribeSettings(DSI::IConnection& in_connection,
                             const DSI::DSIConnSettingRequestMap& in_settings);

// A value of the stored value's type, parsed from text (decimal for integers).
AutoPtr<Support::AttributeData> ParsePropertyValue(const Support::AttributeData& in_current,
                                                   const std::string& in_text);
} // namespace Velmo::TestDSIDriver
