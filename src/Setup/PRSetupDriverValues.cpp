#include "Setup/PRSetupDriverValues.h"

#include "DriverSupport/Product/DSProductHelper.h"

namespace Velmo::Ravori::SetupValues
{
using DriverSupport::DSProductHelper;
using Support::velmo_wstring;

namespace
{
DriverSupport::DSEncryptionOptions DefaultEncryptionOptions()
{
    return DriverSupport::DSEncryptionOptions("_", "_", "_", nullptr, nullptr, 32,
                                              DriverSupport::DS_ENCRYPTION_MODE_DATA_PROTECTION, false, true);
}

DriverSupport::DSUidPwdSettingKeys MakeKeys(const char* in_user, const char* in_password,
                                            const char* in_encrypted, bool in_userRequired,
                                            bool in_passwordRequired)
{
    DriverSupport::DSUidPwdSettingKeys keys{DefaultEncryptionOptions(), velmo_wstring(in_user),
                                            velmo_wstring(in_password), velmo_wstring(in_encrypted),
                                            velmo_wstring()};
    keys.m_userRequired = in_userRequired;
    keys.m_passwordRequired = in_passwordRequired;
    return keys;
}

bool ProductPropertyIs(const char* in_key, const char* in_value)
{
    return velmo_wstring(in_value) == DSProductHelper::GetProductProperty(velmo_wstring(in_key));
}
} // namespace

const DriverSupport::DSUidPwdSettingKeys& GetPasswordKeys()
{
    static const DriverSupport::DSUidPwdSettingKeys keys = MakeKeys("UID", "PWD", "EncryptedPWD", true, true);
    return keys;
}

const DriverSupport::DSUidPwdSettingKeys& GetAccessTokenKeys()
{
    static const DriverSupport::DSUidPwdSettingKeys keys =
        MakeKeys("UID", "AccessToken", "EncryptedAccessToken", true, true);
    return keys;
}

const DriverSupport::DSUidPwdSettingKeys& GetClientKeyPasswordKeys()
{
    static const DriverSupport::DSUidPwdSettingKeys keys =
        MakeKeys("ClientPrivateKey", "ClientPrivateKeyPWD", "EncryptedClientPrivateKeyPWD", true, false);
    return keys;
}

const DriverSupport::DSHttpProxySettingKeys& GetProxyKeys()
{
    static const DriverSupport::DSHttpProxySettingKeys keys = []
    {
        return DriverSupport::DSHttpProxySettingKeys{
            MakeKeys("ProxyUID", "ProxyPWD", "ProxyEncryptedPWD", false, false), velmo_wstring("UseProxy"),
            velmo_wstring("ProxyHost"), velmo_wstring("ProxyPort"), velmo_wstring("ProxyIgnoreList")};
    }();
    return keys;
}

const DriverSupport::DSSSLConfigurationSettings& GetSSLConfigurationSettings()
{
    static const DriverSupport::DSSSLConfigurationSettings settings = []
    {
        DriverSupport::DSSSLConfigurationSettings ssl;
        ssl.m_passwordSettings = &GetClientKeyPasswordKeys();
        ssl.m_isClientKeySupported = true;
        return ssl;
    }();
    return settings;
}

const DriverSupport::DSKeySet& GetDSNExcludedKeys()
{
    static const DriverSupport::DSKeySet keys({velmo_wstring("PWD")}, Support::CaseInsensitiveWStringLess(1));
    return keys;
}

bool GetDefaultAutoIPD()
{
    return !ProductPropertyIs("default-auto-ipd", "0");
}

bool GetDefaultUseUnicodeCharacterTypes()
{
    return !ProductPropertyIs("default-use-unicode-character-types", "0");
}

bool GetDefaultAllowMetadataFromMultipleCatalogs()
{
    return !ProductPropertyIs("default-allow-metadata-from-multiple-catalogs", "0");
}

bool GetMuteServerWarnings()
{
    return ProductPropertyIs("mute-server-warnings", "1");
}

bool GetRemoveTypeNameParameters()
{
    return ProductPropertyIs("remove-type-name-parameters", "1");
}

bool GetDefaultUseProxy()
{
    return ProductPropertyIs("default-use-proxy", "1");
}

bool IsTurkishOrAzeriLocale()
{
    return velmo_wstring::IsTurkishLocale();
}
} // namespace Velmo::Ravori::SetupValues
