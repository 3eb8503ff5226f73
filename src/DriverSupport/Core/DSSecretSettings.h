#pragma once
// The one answer to "does this setting hold a secret?", shared by the settings log (values masked), the
// ConfigValToTest hook (refused) and the connection's sensitive-attribute question: the five default
// sensitive names, and every name that contains PWD, PASSWORD, TOKEN, SECRET or CREDENTIAL (AccessToken,
// EncryptedPWD, ProxyPassword, ExtraCredentials, ClientSecret, ...). Names compare without case and without
// locale (ASCII letters only), so a Turkish default locale changes nothing.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <array>
#include <string>
#include <string_view>

namespace Velmo::DriverSupport
{
class DSSecretSettings
{
  public:
    // The sensitive setting names of the settings log and of the connection base.
    static constexpr std::array<std::string_view, 5> DEFAULT_SENSITIVE_KEYS = {
        "PWD", "PASSWORD", "ProxyPWD", "ClientPrivateKeyPWD", "KerberosPassword"};

    // Any name that contains one of these (without case) holds a secret.
    static constexpr std::array<std::string_view, 5> SECRET_NAME_PARTS = {"PWD", "PASSWORD", "TOKEN",
                                                                          "SECRET", "CREDENTIAL"};

    // For a UTF-8 setting name.
    static bool IsSecretSetting(std::string_view in_name);
    static bool IsSecretSetting(const std::string& in_name)
    {
        return IsSecretSetting(std::string_view(in_name));
    }
    static bool IsSecretSetting(const char* in_name) { return IsSecretSetting(std::string_view(in_name)); }
    // A null name holds no secret.
    static bool IsSecretSetting(const Support::velmo_wstring& in_name);
};
} // namespace Velmo::DriverSupport
