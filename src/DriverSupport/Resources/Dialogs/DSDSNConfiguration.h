#pragma once
// The model of one data source while it is set up: its settings as an ordered map of texts whose keys compare
// without regard to case, loaded from the installer's attribute list and the stored section (or from a
// prompting connection's settings), completed with the driver's defaults and stored back through the
// installer, with the driver's logging values in the machine's registry key of the driver. A product derives
// from it, lists its defaults and fills the hooks.
//
// Stored form: the section named by the data source holds every key but the excluded keys, the logging keys
// and "DSN"; a plain secret is never stored (its encrypted key is, see DSEncryptedConfiguration). The logging
// values go to SOFTWARE\<vendor>\<driver>\Driver: "LogLevel", "LogPath", "LogFileCount" and "LogFileSize" (in
// bytes).

#include "Support/CaseInsensitiveWStringLess.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Velmo::DriverSupport
{
using DSSettingsMap =
    std::map<Support::velmo_wstring, Support::velmo_wstring, Support::CaseInsensitiveWStringLess>;
using DSKeySet = std::set<Support::velmo_wstring, Support::CaseInsensitiveWStringLess>;
// Canonical key -> older spellings, in the order they are tried.
using DSKeyAliases = std::map<Support::velmo_wstring, std::vector<Support::velmo_wstring>,
                              Support::CaseInsensitiveWStringLess>;
using DSDefaultProperties = std::vector<std::pair<Support::velmo_wstring, Support::velmo_wstring>>;

// The request types (configuration modes) of a model.
enum DSRequestType : std::int32_t
{
    DS_REQUEST_CONNECTION_DIALOG = 0,
    DS_REQUEST_ADD_DSN = 1,
    DS_REQUEST_CONFIG_DSN = 2,
    DS_REQUEST_REMOVE_DSN = 3
};

class DSDSNConfiguration
{
  public:
    // in_excludedKeys and in_keyAliases stay the caller's (null: none); in_isTurkishLocale selects the
    // locale-neutral key comparison.
    DSDSNConfiguration(const Support::velmo_wstring& in_driverName, Support::ILogger* in_log,
                       std::int32_t in_requestType, bool in_promptFlag, const DSKeySet* in_excludedKeys,
                       const DSKeyAliases* in_keyAliases, bool in_isTurkishLocale);
    virtual ~DSDSNConfiguration();

    DSDSNConfiguration(const DSDSNConfiguration&) = delete;
    DSDSNConfiguration& operator=(const DSDSNConfiguration&) = delete;

    // ---- Loading and saving
    // A data source for the set-up entry: the attribute text (pairs each ended by a NUL), then the stored
    // section (attribute keys win), aliases, defaults, InitializeAfterDSNLoad.
    void Load(const Support::velmo_wstring& in_attributes);
    // A connection's settings: defaults, then the settings over them, aliases,
    // InitializeAfterConnSettingsLoad.
    void Load(const Support::ConnectionSettingMap& in_settings, bool in_isConnectionDialog);
    void LoadDefaults();
    void LoadConnSettingDefaults();
    void LoadLoggingProperties();
    void LoadSettings(const Support::ConnectionSettingMap& in_settings);
    void ParseDSNAttribute(const Support::velmo_wstring& in_attributes);

    // Stores the section and the driver-wide logging values. A refused registration of the data source
    // throws code 4 and writes nothing.
    void Save();
    void SaveLoggingProperties();
    void SetDriverRegistryValue(const Support::velmo_wstring& in_key, const Support::velmo_wstring& in_value);

    // The model into a connection's settings (plain secrets included: they stay in the process).
    void UpdateConnectionSettings(Support::ConnectionSettingMap& io_settings);
    Support::velmo_wstring GetConnectionString() const;

    // ---- Accessors
    const Support::velmo_wstring& Get(const Support::velmo_wstring& in_key) const;
    void Set(const Support::velmo_wstring& in_key, const Support::velmo_wstring& in_value);
    bool Has(const Support::velmo_wstring& in_key) const;
    void Remove(const Support::velmo_wstring& in_key);

    const Support::velmo_wstring& GetDSN() const;
    virtual void SetDSN(const Support::velmo_wstring& in_name);
    const Support::velmo_wstring& GetDescription() const;
    void SetDescription(const Support::velmo_wstring& in_text);
    const Support::velmo_wstring& GetLogLevel() const;
    const Support::velmo_wstring& GetLogPath() const;
    const Support::velmo_wstring& GetLogFileCount() const;
    const Support::velmo_wstring& GetLogFileSize() const;
    void SetLogLevel(const Support::velmo_wstring& in_value);
    void SetLogPath(const Support::velmo_wstring& in_value);
    // A non-empty value must be a decimal number that fits in 32 bits (code 8).
    void SetLogFileCount(const Support::velmo_wstring& in_value);
    // A non-empty value must be a decimal number of at most 4096 (code 9).
    void SetLogFileSize(const Support::velmo_wstring& in_value);

    std::int32_t GetRequestType() const noexcept { return m_requestType; }
    bool IsTurkishLocale() const noexcept { return m_isTurkishLocale; }
    bool IsDSNSetup() const noexcept { return !m_isConnectionDialog; }
    bool GetPromptFlag() const noexcept { return m_promptFlag; }
    const Support::velmo_wstring& GetDriverName() const noexcept { return m_driverName; }
    Support::ILogger* GetLog() const noexcept { return m_log; }

    // The settings, for the option parts that work on them.
    DSSettingsMap& GetSettings() noexcept { return m_settings; }
    const DSSettingsMap& GetSettings() const noexcept { return m_settings; }

    // The value an excluded key had in the stored section at the last load; false when it had none.
    bool GetStoredExcludedValue(const Support::velmo_wstring& in_key,
                                Support::velmo_wstring& out_value) const;

    // Keys of plain secrets, never written to a section.
    static const DSKeySet& GetPlainSecretKeys();

    // Whether two data source names are the same name for this model.
    bool AreKeysEqual(const Support::velmo_wstring& in_left, const Support::velmo_wstring& in_right) const;

    // The product's (key, default) pairs, in order.
    virtual DSDefaultProperties GetDefaultDriverProperties() = 0;

  protected:
    // ---- Hooks, in the order the loads and saves run them
    virtual void FinalizeBeforeSave() {}
    virtual void InitializeAfterConnSettingsLoad(const Support::ConnectionSettingMap&) {}
    virtual void InitializeAfterDSNLoad(const Support::velmo_wstring&) {}
    virtual void FinalizeAfterConnSettingsUpdate(Support::ConnectionSettingMap&) {}
    virtual void FinalizeAfterSave() {}

  private:
    void MergeKeyAliases();
    bool IsExcluded(const Support::velmo_wstring& in_key) const;
    std::int32_t DriverWideSelector() const;

    DSSettingsMap m_settings;
    const DSKeySet* m_excludedKeys;
    bool m_isTurkishLocale;
    const DSKeyAliases* m_keyAliases;
    Support::velmo_wstring m_driverName;
    Support::ILogger* m_log;
    std::int32_t m_requestType;
    bool m_isConnectionDialog = false;
    bool m_promptFlag;
    DSSettingsMap m_storedExcludedValues;
};
} // namespace Velmo::DriverSupport
