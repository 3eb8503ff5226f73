#include "DSI/DSIConnectionSetting.h"

#include "DSI/DSIException.h"

namespace Velmo::DSI
{
DSIConnectionSetting::DSIConnectionSetting(Kind in_kind, velmo_wstring in_label, bool in_isEmptyValueAllowed)
    : m_kind(in_kind), m_label(std::move(in_label)), m_isEmptyValueAllowed(in_isEmptyValueAllowed)
{
}

DSIConnectionSetting::~DSIConnectionSetting() = default;

void DSIConnectionSetting::AddValue(const Variant& in_value)
{
    if (IsProcessed())
    {
        if (in_value.GetWStringValue().IsNull())
            return;
        m_values.clear();
    }
    m_values.push_back(in_value);
}

ConnectionSettingsRequest::ConnectionSettingsRequest(DSIConnSettingRequestMap& io_settings,
                                                     const DSIConnSettingRequestMap* in_odbcSectionSettings)
    : ConnectionSettingsRequest(io_settings, in_odbcSectionSettings, NameSet(io_settings.key_comp()))
{
}

ConnectionSettingsRequest::ConnectionSettingsRequest(DSIConnSettingRequestMap& io_settings,
                                                     const DSIConnSettingRequestMap* in_odbcSectionSettings,
                                                     NameSet in_userSpecifiedNames)
    : m_settings(io_settings), m_odbcSectionSettings(in_odbcSectionSettings),
      m_userSpecifiedNames(std::move(in_userSpecifiedNames))
{
}

ConnectionSettingsRequest::~ConnectionSettingsRequest() = default;

bool ConnectionSettingsRequest::SetSetting(const velmo_wstring& in_name, const Variant& in_value)
{
    const auto found = m_settings.find(in_name);
    if ((m_settings.end() != found) && (found->second.GetWStringValue() == in_value.GetWStringValue()))
        return false;
    m_settings.insert_or_assign(in_name, in_value);
    m_userSpecifiedNames.insert(in_name);
    return true;
}

DSIConnSettingRequestMap& ConnectionSettingsRequest::GetSettings()
{
    return m_settings;
}

const DSIConnSettingRequestMap& ConnectionSettingsRequest::GetOdbcSectionSettings()
{
    if (nullptr == m_odbcSectionSettings)
        ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
    return *m_odbcSectionSettings;
}

bool ConnectionSettingsRequest::IsUserSpecified(const velmo_wstring& in_name)
{
    return m_userSpecifiedNames.end() != m_userSpecifiedNames.find(in_name);
}

void ConnectionSettingsRequest::RemoveSetting(const velmo_wstring& in_name)
{
    if (0 != m_settings.erase(in_name))
        m_userSpecifiedNames.erase(in_name);
}
} // namespace Velmo::DSI
