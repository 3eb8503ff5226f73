#pragma once
// The connection base of a driver on the driver-support library. It turns Connect, DoReset and
// UpdateConnectionSettings into the steps every driver shares (connection logger, settings taken from a file
// DSN, the ConfigValToTest hook, identifier length limits, transactions that may be ignored) and hands over
// to the driver's HandleConnect, HandleDoReset and HandleUpdateConnectionSettings.
//
// Connect, in order: the connection logger takes the connection's own settings; the setting properties are
// made; the file DSN's listed settings are merged in; the ConfigValToTest hook; the four maximum name
// lengths; IgnoreTransactions; HandleConnect; the name lengths become connection properties. Every step but
// the hook is virtual, so a driver's override takes its place in this order.

#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSConnSettingProperties.h"
#include "Support/AutoPtr.h"

namespace Velmo::DriverSupport
{
class DSLogger;

using DSI::DSIConnSettingRequestMap;
using DSI::DSIConnSettingResponseMap;

class DSCommonConnection : public DSI::DSIConnection
{
  public:
    explicit DSCommonConnection(DSI::DSIEnvironment* in_environment);
    ~DSCommonConnection() override;

    // Without ignored transactions, the DSI error "function not supported"; with them, nothing.
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;

    // The connect sequence above on the request's settings. Failures pass to the caller.
    void Connect(DSI::ConnectionSettingsRequest& in_request) override;

    // True for every setting that holds a secret (DSSecretSettings), then the DSI answer ("UID", "PWD").
    bool IsSensitiveAttribute(const Support::velmo_wstring& in_name) override;

    // Offers the five settings of this class as optional, then HandleUpdateConnectionSettings.
    void UpdateConnectionSettings(DSI::ConnectionSettingsRequest& in_request,
                                  DSIConnSettingResponseMap& out_response) override;
    using DSI::DSIConnection::UpdateConnectionSettings;

    virtual bool AreTransactionsIgnored();

    // Where this connect's settings are read; a new record, empty and with all flags clear.
    virtual Support::AutoPtr<DSConnSettingProperties>
    DSConnectionSettingProperties(const DSIConnSettingRequestMap& in_settings);

    // The logger that the connection's own settings reconfigure at connect; none here.
    virtual DSLogger* GetConnectionLogger();

    virtual void HandleConnect(const DSIConnSettingRequestMap& in_settings) = 0;
    virtual void HandleDoReset() = 0;
    virtual void HandleUpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                DSIConnSettingResponseMap& io_response) = 0;

    // "IgnoreTransactions" as a boolean; absent: the flag stays.
    virtual void ReadIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                        const DSConnSettingProperties& in_properties);

    // "MaxCatalogNameLen", "MaxColumnNameLen", "MaxSchemaNameLen", "MaxTableNameLen": kept when the text is
    // an unsigned 16-bit number, else an error line and the limit stays.
    virtual void ReadMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                       const DSConnSettingProperties& in_properties);
    virtual void ReadMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                      const DSConnSettingProperties& in_properties);
    virtual void ReadMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                      const DSConnSettingProperties& in_properties);
    virtual void ReadMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                     const DSConnSettingProperties& in_properties);

    // The settings named by "ConfigsFromFileDSN" (a comma-separated list) taken from the "ODBC" section of
    // the file that "FILEDSN" (else "FILEDSNPATH") names, a relative path from the application's working
    // directory. Answers io_mergeMap, holding the settings with the file's values over them, when the file
    // gave at least one listed setting; otherwise in_settings.
    virtual const DSIConnSettingRequestMap&
    ReadSettingsValuesFromFileDSN(const DSIConnSettingRequestMap& in_settings,
                                  const DSConnSettingProperties& in_properties,
                                  DSIConnSettingRequestMap& io_mergeMap);

    // The maximum name lengths read so far become the connection's properties.
    virtual void SetIdentiferMaxNameLenProperies();

    // Each offers its setting as optional, empty values accepted.
    virtual void VerifyIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                          DSIConnSettingResponseMap& io_response);
    virtual void VerifyMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                         DSIConnSettingResponseMap& io_response);
    virtual void VerifyMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                        DSIConnSettingResponseMap& io_response);
    virtual void VerifyMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                        DSIConnSettingResponseMap& io_response);
    virtual void VerifyMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                       DSIConnSettingResponseMap& io_response);

  protected:
    // HandleDoReset, then the maximum name lengths again.
    void DoReset() override;

  private:
    enum NameKind
    {
        CATALOG_NAME,
        SCHEMA_NAME,
        TABLE_NAME,
        COLUMN_NAME,
        NAME_KIND_COUNT
    };

    void ReadMaxNameLen(NameKind in_kind, const DSIConnSettingRequestMap& in_settings,
                        const DSConnSettingProperties& in_properties);

    // The ConfigValToTest hook: ends the connect whenever it names a setting.
    void TestConfigValue(const DSIConnSettingRequestMap& in_settings,
                         const DSConnSettingProperties& in_properties);

    // Texts of the maximum name lengths that passed validation, null until read; by NameKind.
    Support::velmo_wstring m_maxNameLengths[NAME_KIND_COUNT];
    bool m_ignoreTransactions = false;
};
} // namespace Velmo::DriverSupport
