#include "Setup/PRSetupDriverValues.h"

#include "Core/PRSettingsReader.h"
#include "Core/PRUtils.h"

#include <string>

namespace Velmo::Ravori::SetupValues
{
using Support::velmo_wstring;

velmo_wstring AuthenticationTypeName(PRAuthenticationType in_type)
{
    return velmo_wstring(std::u16string(GetAuthenticationTypeName(in_type)));
}

const DriverSupport::DSUidPwdSettingKeys& GetPasswordKeys()
{
    return PRConstants::GetPasswordKeys();
}

const DriverSupport::DSUidPwdSettingKeys& GetAccessTokenKeys()
{
    return PRConstants::GetAccessTokenKeys();
}

const DriverSupport::DSUidPwdSettingKeys& GetClientKeyPasswordKeys()
{
    return PRConstants::GetPrivateKeyPasswordKeys();
}

const DriverSupport::DSHttpProxySettingKeys& GetProxyKeys()
{
    return PRConstants::GetProxyKeys();
}

const DriverSupport::DSSSLConfigurationSettings& GetSSLConfigurationSettings()
{
    static const DriverSupport::DSSSLConfigurationSettings settings = []
    {
        DriverSupport::DSSSLConfigurationSettings ssl;
        ssl.m_passwordSettings = &PRConstants::GetPrivateKeyPasswordKeys();
        ssl.m_isClientKeySupported = PRConstants::GetSslKeys().m_twoWaySupported;
        return ssl;
    }();
    return settings;
}

const DriverSupport::DSKeySet& GetDSNExcludedKeys()
{
    static const DriverSupport::DSKeySet keys(PRConstants::GetDsnConfigurationKeys().begin(),
                                              PRConstants::GetDsnConfigurationKeys().end(),
                                              Support::CaseInsensitiveWStringLess(1));
    return keys;
}

bool GetDefaultAutoIPD()
{
    return PRUtils::GetDefaultAutoIPD();
}

bool GetDefaultUseUnicodeCharacterTypes()
{
    return PRUtils::GetDefaultUseUnicodeCharacterTypes();
}

bool GetDefaultAllowMetadataFromMultipleCatalogs()
{
    return PRUtils::GetDefaultAllowMetadataFromMultipleCatalogs();
}

bool GetMuteServerWarnings()
{
    return PRUtils::GetDefaultMuteServerWarnings();
}

bool GetRemoveTypeNameParameters()
{
    return PRUtils::GetDefaultRemoveTypeNameParameters();
}

bool GetDefaultUseProxy()
{
    return PRUtils::GetDefaultUseProxy();
}

bool IsTurkishOrAzeriLocale()
{
    return PRSettingsReader::IsTurkishOrAzeriLocale();
}
} // namespace Velmo::Ravori::SetupValues
