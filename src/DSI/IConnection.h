#pragma once
// The interface through which the ODBC connection object drives a driver's connection. DSIConnection
// implements most of it; a driver's connection supplies the connect, disconnect, statement creation and
// reset. Values handed to a Set operation become the connection's; values returned by a Get operation stay
// the connection's unless the operation returns an owning pointer.

#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIPropertyMap.h"
#include "DSI/IDSIObject.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::Support
{
class IConversionSettings;
class ILogger;
class SqlCDataPool;
class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;
class TypeConversionInfo;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class DSIEnvironment;
class DSIMetadataFilterFactory;
class DSISqlToCBulkConverterFactory;
class IStatement;
class ITransactionEvents;

// Roles of connection settings that the ODBC layer looks for under the names the connection gives them.
enum DSISettingRole : std::int32_t
{
    DSI_SETTING_ROLE_LOCALE = 0,
    // The default query timeout of the connection's statements.
    DSI_SETTING_ROLE_QUERY_TIMEOUT = 1
};

using DSIStandardSettingNames = std::map<std::int32_t, velmo_wstring>;

// Setting entries a driver may keep per setting name: pairs of a text and a number.
using DSISettingEntries = std::map<velmo_wstring, std::vector<std::pair<velmo_wstring, std::int32_t>>>;

// AttributeData type code answered for a descriptor field the connection does not know.
inline constexpr std::int32_t DSI_UNKNOWN_CUSTOM_FIELD = -1;

class IConnection : public IDSIObject
{
  public:
    ~IConnection() override;

    // Role -> the setting's name; the DSI base knows only DSI_SETTING_ROLE_LOCALE ("LOCALE").
    virtual const DSIStandardSettingNames& GetStandardSettingNames() = 0;

    virtual void BeginTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // The application ended a transaction this connection reported lost (ITransactionEvents::NotifyLost):
    // what the connection held back since the loss may go on.
    virtual void EndLostTransaction() {}

    // Empties the caller's map, then fills it with a copy of every property.
    virtual void CopyProperties(DSIPropertyMap& out_properties) = 0;

    // Connects with the settings of the request; throws on failure.
    virtual void Connect(ConnectionSettingsRequest& in_request) = 0;
    virtual void Connect(const DSIConnSettingRequestMap& in_settings) = 0;
    virtual void Disconnect() = 0;

    // A new statement owned by the caller.
    virtual AutoPtr<IStatement> CreateStatement() = 0;

    // Driver-specific connection attributes.
    virtual bool IsCustomProperty(std::int32_t in_key) = 0;
    virtual AttributeData* GetCustomProperty(std::int32_t in_key) = 0;
    virtual Support::AttributeType GetCustomPropertyType(std::int32_t in_key) = 0;
    virtual void SetCustomProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) = 0;

    // The value of the "DSN" setting, or empty.
    virtual velmo_wstring GetDataSourceName() = 0;

    // The connection's locale: its locale setting once connected, else the driver-wide "DriverLocale".
    virtual std::string GetLocale() = 0;

    virtual Support::ILogger* GetLog() = 0;

    // Owned by the connection.
    virtual DSIMetadataFilterFactory* GetMetadataFilterFactory() = 0;

    virtual DSIEnvironment* GetParentEnvironment() = 0;

    // The current value of a connection property (DSIConnProperties.h); an unknown key throws DSIException
    // "DSIConnPropNotFound" with the key's name. A value is never changed in place: SetProperty replaces it
    // whole, and the one handed out here stays as it is while the connection exists (ConnectionValueRef).
    virtual ConnectionValueRef GetProperty(std::int32_t in_key) = 0;
    // Stores the value; the current catalog is first offered to the driver, which may refuse it with
    // InvalidCatalogException "InvalidCurrentCatalog" (3D000).
    virtual void SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) = 0;

    // Whether the value is allowed for the property; if not, GetNearestSupportedValue may offer a substitute
    // (owned by the caller; null for none), which the ODBC layer stores with the warning 01S02.
    virtual bool IsValueSupported(std::int32_t in_key, const AttributeData& in_value) = 0;
    virtual AutoPtr<AttributeData> GetNearestSupportedValue(std::int32_t in_key,
                                                            const AttributeData& in_value) = 0;

    // The connection's type and conversion services, owned by the connection.
    virtual DSISqlToCBulkConverterFactory* GetBulkConverterFactory() = 0;
    virtual Support::SqlConverterFactory* GetConverterFactory() = 0;
    virtual Support::SqlDataFactory* GetDataFactory() = 0;
    virtual Support::SqlDataTypeUtilities* GetDataTypeUtilities() = 0;
    virtual Support::SqlTypeMetadataFactory* GetTypeMetadataFactory() = 0;
    virtual Support::SqlCDataTypeUtilities* GetCDataTypeUtilities() = 0;
    virtual Support::SqlCTypeMetadataFactory* GetCTypeMetadataFactory() = 0;
    virtual Support::TypeConversionInfo* GetTypeConversionInfo() = 0;
    virtual Support::SqlCDataPool* GetCDataPool() = 0;
    // The conversion switches of the connection's values.
    virtual Support::IConversionSettings* GetConversionSettings() = 0;

    // Driver-defined descriptor fields: the AttributeData type code of a field (DSI_UNKNOWN_CUSTOM_FIELD when
    // unknown), and whether values of a SQL type have that field.
    virtual std::int32_t GetCustomDescriptorFieldType(std::int16_t in_fieldIdentifier) = 0;
    virtual bool IsCustomDescriptorField(std::int16_t in_sqlType, std::int16_t in_fieldIdentifier) = 0;

    // Values of such settings are never written to logs ("*****").
    virtual bool IsSensitiveAttribute(const velmo_wstring& in_name) = 0;
    // Whether the setting is a credential (user name or password).
    virtual bool IsCredentialSetting(const velmo_wstring& in_name) = 0;

    // Prompting for settings. Before each connect the ODBC layer tells whether prompting is allowed and the
    // parent window; CanPromptDialog says whether a dialog can be shown for these settings; PromptDialog
    // shows it with the settings still missing (required only, or required and optional) and answers false
    // when the user cancelled.
    virtual void SetConnectCallInfo(bool in_isPromptAllowed, std::intptr_t in_parentWindow) = 0;
    virtual bool CanPromptDialog(const DSIConnSettingRequestMap& in_settings) = 0;
    virtual bool PromptDialog(DSIConnSettingResponseMap& io_response, ConnectionSettingsRequest& io_request,
                              std::intptr_t in_parentWindow, bool in_isRequiredOnly) = 0;
    virtual bool PromptDialog(DSIConnSettingResponseMap& io_response, DSIConnSettingRequestMap& io_settings,
                              std::intptr_t in_parentWindow, bool in_isRequiredOnly) = 0;

    // Fills the response with the settings still required, offered or settled by the driver.
    virtual void UpdateConnectionSettings(ConnectionSettingsRequest& in_request,
                                          DSIConnSettingResponseMap& out_response) = 0;
    virtual void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                          DSIConnSettingResponseMap& out_response) = 0;

    // May adjust the settings as the application wrote them before the output connection string is built.
    virtual void AdjustOutputConnectionSettings(DSIConnSettingRequestMap& io_settings) = 0;

    // SQLCancelHandle on the connection; and the start of a section that must not be cancelled.
    virtual void NotifyCancel() = 0;
    virtual void NotifyCancelCleared() = 0;

    // Back to the defaults, for SQL_ATTR_RESET_CONNECTION.
    virtual void Reset() = 0;

    // The text in the data source's native SQL.
    virtual void ToNativeSQL(const velmo_wstring& in_sqlText, velmo_wstring& out_nativeSqlText) = 0;

    // Told when the data source begins or ends a transaction on its own; not owned, null for none.
    virtual void SetTransactionEventsListener(ITransactionEvents* in_listener) = 0;
    virtual ITransactionEvents* GetTransactionEventsListener() = 0;

    // A value the driver may use freely.
    virtual void SetUserData(std::intptr_t in_userData) = 0;

    // Per-setting entries for the driver's use, owned by the connection.
    virtual DSISettingEntries& GetSettingEntries() = 0;
};
} // namespace Velmo::DSI
