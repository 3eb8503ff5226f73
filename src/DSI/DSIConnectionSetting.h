#pragma once
// The connection-settings exchange between the ODBC layer and a driver's connection: the request that
// presents the merged connection string, DSN and odbc.ini settings, and the response in which the driver
// names the settings it still requires, offers, or has settled.

#include "Support/AutoPtr.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Variant.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Velmo::DSI
{
using Support::AutoPtr;
using Support::Variant;
using Support::velmo_wstring;

// Setting name -> value, names compared without regard to case.
using DSIConnSettingRequestMap = Support::ConnectionSettingMap;

// What the driver says about one setting in its response.
class DSIConnectionSetting
{
  public:
    enum Kind : std::int32_t
    {
        SETTING_OPTIONAL = 0,
        SETTING_REQUIRED = 1,
        // The driver settled the value itself; it carries exactly that one value.
        SETTING_PROCESSED = 2
    };

    explicit DSIConnectionSetting(Kind in_kind = SETTING_OPTIONAL, velmo_wstring in_label = velmo_wstring(),
                                  bool in_isEmptyValueAllowed = true);
    virtual ~DSIConnectionSetting();

    Kind GetKind() const noexcept { return m_kind; }
    void SetKind(Kind in_kind) noexcept { m_kind = in_kind; }
    bool IsOptional() const noexcept { return SETTING_OPTIONAL == m_kind; }
    bool IsRequired() const noexcept { return SETTING_REQUIRED == m_kind; }
    bool IsProcessed() const noexcept { return SETTING_PROCESSED == m_kind; }

    // Shown after the name in a browse result ("NAME:Label=?"); empty for none.
    const velmo_wstring& GetLabel() const noexcept { return m_label; }
    void SetLabel(const velmo_wstring& in_label) { m_label = in_label; }

    // The values offered; a single "?" means any value.
    const std::vector<Variant>& GetValues() const noexcept { return m_values; }
    // Appends the value; a processed setting keeps only the last one, and a null value is not added to it.
    void AddValue(const Variant& in_value);
    void ClearValues() { m_values.clear(); }

    // Whether an empty value counts as given.
    bool IsEmptyValueAllowed() const noexcept { return m_isEmptyValueAllowed; }
    void SetEmptyValueAllowed(bool in_isAllowed) noexcept { m_isEmptyValueAllowed = in_isAllowed; }

  private:
    Kind m_kind;
    velmo_wstring m_label;
    std::vector<Variant> m_values;
    bool m_isEmptyValueAllowed;
};

// Setting name -> the driver's description of it, owned by the map.
using DSIConnSettingResponseMap =
    std::map<velmo_wstring, AutoPtr<DSIConnectionSetting>, Support::CaseInsensitiveWStringLess>;

// The settings of one connect attempt as the driver sees them. The settings map belongs to whoever built the
// request (the ODBC layer's connection settings); the request records which names the user gave.
class ConnectionSettingsRequest
{
  public:
    using NameSet = std::set<velmo_wstring, Support::CaseInsensitiveWStringLess>;

    // in_odbcSectionSettings (not owned) may be null: GetOdbcSectionSettings then refuses.
    explicit ConnectionSettingsRequest(DSIConnSettingRequestMap& io_settings,
                                       const DSIConnSettingRequestMap* in_odbcSectionSettings = nullptr);
    ConnectionSettingsRequest(DSIConnSettingRequestMap& io_settings,
                              const DSIConnSettingRequestMap* in_odbcSectionSettings,
                              NameSet in_userSpecifiedNames);
    virtual ~ConnectionSettingsRequest();

    ConnectionSettingsRequest(const ConnectionSettingsRequest&) = delete;
    ConnectionSettingsRequest& operator=(const ConnectionSettingsRequest&) = delete;

    // False when the name already holds exactly this value; otherwise stores it and marks the name as given
    // by the user.
    virtual bool SetSetting(const velmo_wstring& in_name, const Variant& in_value);

    virtual DSIConnSettingRequestMap& GetSettings();

    // The entries of the "ODBC" section of the data-source store; without them DSIException
    // "FuncNotSupported".
    virtual const DSIConnSettingRequestMap& GetOdbcSectionSettings();

    virtual bool IsUserSpecified(const velmo_wstring& in_name);

    // Erases the name from the settings and from the user-given names.
    virtual void RemoveSetting(const velmo_wstring& in_name);

  private:
    DSIConnSettingRequestMap& m_settings;
    const DSIConnSettingRequestMap* m_odbcSectionSettings;
    NameSet m_userSpecifiedNames;
};
} // namespace Velmo::DSI
