#pragma once
// Base class of a driver's connection. It owns the connection properties (about 190 typed values with their
// defaults), the connection's own type and conversion services made through the driver's shared-singleton
// factory, and answers the conversion switches from its properties. A driver's connection supplies
// CreateStatement, Disconnect, Connect (one of its two forms) and DoReset.

#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Velmo::DSI
{
class DSIConnection : public IConnection, public Support::IConversionSettings
{
  public:
    // A null environment is fatal. With in_setDefaults the property defaults are stored; then the
    // connection's services are made through the driver's factory.
    DSIConnection(DSIEnvironment* in_environment, bool in_setDefaults = true);
    ~DSIConnection() override;

    DSIConnection(const DSIConnection&) = delete;
    DSIConnection& operator=(const DSIConnection&) = delete;

    // IDSIObject
    SharedPtr<DSIMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override;
    void SetWarningListener(Support::IWarningListener* in_listener) override;

    // IConnection, with the defaults of the base.
    const DSIStandardSettingNames& GetStandardSettingNames() override;
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    void CopyProperties(DSIPropertyMap& out_properties) override;
    // Calls the map form with the request's settings.
    void Connect(ConnectionSettingsRequest& in_request) override;
    // Throws: a driver overrides one of the two forms.
    void Connect(const DSIConnSettingRequestMap& in_settings) override;
    bool IsCustomProperty(std::int32_t in_key) override;
    AttributeData* GetCustomProperty(std::int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;
    void SetCustomProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) override;
    velmo_wstring GetDataSourceName() override;
    std::string GetLocale() override;
    Support::ILogger* GetLog() override;
    DSIMetadataFilterFactory* GetMetadataFilterFactory() override;
    DSIEnvironment* GetParentEnvironment() override;
    ConnectionValueRef GetProperty(std::int32_t in_key) override;
    void SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value) override;
    // Access mode and autocommit accept 0 and 1 only; any other key any value.
    bool IsValueSupported(std::int32_t in_key, const AttributeData& in_value) override;
    AutoPtr<AttributeData> GetNearestSupportedValue(std::int32_t in_key,
                                                    const AttributeData& in_value) override;
    // Made on first use, under the connection's lock, with the range factories of
    // GetBulkRangeFactoryCreators.
    DSISqlToCBulkConverterFactory* GetBulkConverterFactory() override;
    Support::SqlConverterFactory* GetConverterFactory() override;
    Support::SqlDataFactory* GetDataFactory() override;
    Support::SqlDataTypeUtilities* GetDataTypeUtilities() override;
    Support::SqlTypeMetadataFactory* GetTypeMetadataFactory() override;
    Support::SqlCDataTypeUtilities* GetCDataTypeUtilities() override;
    // On the first call gives the factory the application encoding of DSI_CONN_APP_CHAR_ENCODING.
    Support::SqlCTypeMetadataFactory* GetCTypeMetadataFactory() override;
    Support::TypeConversionInfo* GetTypeConversionInfo() override;
    Support::SqlCDataPool* GetCDataPool() override;
    Support::IConversionSettings* GetConversionSettings() override;
    std::int32_t GetCustomDescriptorFieldType(std::int16_t in_fieldIdentifier) override;
    bool IsCustomDescriptorField(std::int16_t in_sqlType, std::int16_t in_fieldIdentifier) override;
    // "UID" and "PWD" in any case.
    bool IsSensitiveAttribute(const velmo_wstring& in_name) override;
    bool IsCredentialSetting(const velmo_wstring& in_name) override;
    void SetConnectCallInfo(bool in_isPromptAllowed, std::intptr_t in_parentWindow) override;
    // False: there is no prompt dialog here. A driver that has one answers for itself.
    bool CanPromptDialog(const DSIConnSettingRequestMap& in_settings) override;
    // Runs the map form on a copy of the request's settings and writes them back when it answers true.
    bool PromptDialog(DSIConnSettingResponseMap& io_response, ConnectionSettingsRequest& io_request,
                      std::intptr_t in_parentWindow, bool in_isRequiredOnly) override;
    // Throws: a driver that prompts overrides it.
    bool PromptDialog(DSIConnSettingResponseMap& io_response, DSIConnSettingRequestMap& io_settings,
                      std::intptr_t in_parentWindow, bool in_isRequiredOnly) override;
    void UpdateConnectionSettings(ConnectionSettingsRequest& in_request,
                                  DSIConnSettingResponseMap& out_response) override;
    // Throws: a driver overrides one of the two forms.
    void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                  DSIConnSettingResponseMap& out_response) override;
    void AdjustOutputConnectionSettings(DSIConnSettingRequestMap& io_settings) override;
    void NotifyCancel() override;
    void NotifyCancelCleared() override;
    // Restores the defaults (the current catalog unchecked), forgets the resolved locale and application
    // encoding, then runs DoReset. Re-entering is fatal.
    void Reset() override;
    // The text unchanged.
    void ToNativeSQL(const velmo_wstring& in_sqlText, velmo_wstring& out_nativeSqlText) override;
    void SetTransactionEventsListener(ITransactionEvents* in_listener) override;
    ITransactionEvents* GetTransactionEventsListener() override;
    void SetUserData(std::intptr_t in_userData) override;
    DSISettingEntries& GetSettingEntries() override;

    // IConversionSettings: connection properties 179, 183, 180, 181 and 182, each true when it holds 1.
    bool IsKeepNumStringLeadingZero() override;
    bool IsTruncateNumStringZero() override;
    bool IsPadLeadingIntervalField() override;
    bool IsKeepTimestampStringFractionZero() override;
    bool IsKeepTimeStringFractionZero() override;

    // A new filter factory for this connection, owned by the caller; GetMetadataFilterFactory keeps the
    // first one.
    virtual AutoPtr<DSIMetadataFilterFactory> CreateMetadataFilterFactory();

    // Whether the driver accepts the catalog as the current one; yes.
    virtual bool IsValidCurrentCatalog(const velmo_wstring& in_catalog);

    bool GetConnectCallFlag() const noexcept { return m_connectCallFlag; }
    std::intptr_t GetConnectCallValue() const noexcept { return m_connectCallValue; }
    std::intptr_t GetUserData() const noexcept { return m_userData; }

    // Helpers of a driver's UpdateConnectionSettings: true when the setting is given (an empty value counts
    // with in_isEmptyAllowed); otherwise a required (optional) entry offering "?" is added to the response
    // (an entry already there is kept) and the answer is false.
    static bool VerifyRequiredSetting(const velmo_wstring& in_name,
                                      const DSIConnSettingRequestMap& in_settings,
                                      DSIConnSettingResponseMap& io_response, bool in_isEmptyAllowed);
    static bool VerifyOptionalSetting(const velmo_wstring& in_name,
                                      const DSIConnSettingRequestMap& in_settings,
                                      DSIConnSettingResponseMap& io_response, bool in_isEmptyAllowed);

    // The value of the setting, found with the map's own name order; null when absent.
    static const Variant* FindSetting(const velmo_wstring& in_name,
                                      const DSIConnSettingRequestMap& in_settings);

    // Stores every default of the connection properties.
    void SetDefaultPropertyValues();

  protected:
    // The driver's part of Reset.
    virtual void DoReset() = 0;

    // The makers of the column-wise range factories: by default those over the registered converter cells.
    virtual BulkRangeFactoryCreators GetBulkRangeFactoryCreators();

    // The settings of the last connect, filled by the driver's Connect.
    DSIConnSettingRequestMap m_settings;

  private:
    static bool VerifySetting(const velmo_wstring& in_name, const DSIConnSettingRequestMap& in_settings,
                              DSIConnSettingResponseMap& io_response, bool in_isEmptyAllowed,
                              DSIConnectionSetting::Kind in_kind);
    bool IsPropertyOne(std::int32_t in_key);

    // The statements of one connection run side by side, and a statement's answer may set a property (the
    // catalog of a USE) while another thread reads one; every call reads properties, and threads that share
    // the connection read the same ones. So a read writes no memory and a value read stays valid while the
    // connection exists: every value is kept by the connection until it is destroyed, a replaced one too (a
    // reader may still use it), and handed out unowned. A value equal to one the key had is that kept value
    // again, so a key keeps each of its distinct values once: settings that go back and forth (a catalog,
    // autocommit, a reset's defaults) keep only their distinct values, however often they are set. A known
    // key's current value is published in its slot and read with one acquire load; other keys' under the
    // lock. Values are kept and published under m_propertiesLock.

    // A kept value and, for a text whose characters are all ASCII, that text's bytes made once when it was
    // kept, so that a read into an ANSI buffer copies them (ConnectionValueRef::GetAscii).
    struct KeptValue
    {
        std::unique_ptr<const AttributeData> m_value;
        std::string m_ascii;
        bool m_isAscii = false;

        ConnectionValueRef GetRef() const noexcept
        {
            return ConnectionValueRef(m_value.get(), m_isAscii ? &m_ascii : nullptr);
        }
    };

    // The kept value equal to io_value for the key, else io_value itself, which is then kept (io_value is
    // left empty). Under m_propertiesLock.
    const KeptValue* Keep(std::int32_t in_key, std::unique_ptr<const AttributeData>& io_value);

    // The current value of each known key; null when never set.
    std::array<std::atomic<const KeptValue*>, DSIConnProperties::KEY_COUNT> m_slots{};
    std::mutex m_propertiesLock;
    // Every value kept for the connection's life, by key: the distinct values each key has had (a
    // multimap's elements stay where they are).
    std::multimap<std::int32_t, KeptValue> m_keptValues;
    // The current values of the keys without a slot.
    std::map<std::int32_t, const KeptValue*> m_otherValues;
    DSIEnvironment* m_environment;
    std::intptr_t m_userData = 0;
    std::string m_locale;
    bool m_isLocaleResolved = false;
    DSISettingEntries m_settingEntries;
    AutoPtr<DSISqlToCBulkConverterFactory> m_bulkConverterFactory;
    bool m_connectCallFlag = false;
    std::intptr_t m_connectCallValue = 0;
    Support::IWarningListener* m_warningListener = nullptr;
    ITransactionEvents* m_transactionEventsListener = nullptr;
    Support::CriticalSection m_lock;
    AutoPtr<Support::SqlConverterFactory> m_converterFactory;
    AutoPtr<Support::SqlDataFactory> m_dataFactory;
    AutoPtr<Support::SqlDataTypeUtilities> m_dataTypeUtilities;
    AutoPtr<Support::SqlTypeMetadataFactory> m_typeMetadataFactory;
    AutoPtr<Support::SqlCDataTypeUtilities> m_cDataTypeUtilities;
    AutoPtr<Support::SqlCTypeMetadataFactory> m_cTypeMetadataFactory;
    AutoPtr<Support::SqlCDataPool> m_cDataPool;
    AutoPtr<Support::TypeConversionInfo> m_typeConversionInfo;
    AutoPtr<DSIMetadataFilterFactory> m_metadataFilterFactory;
    bool m_isBeingReset = false;
    bool m_isAppEncodingApplied = false;
};
} // namespace Velmo::DSI
