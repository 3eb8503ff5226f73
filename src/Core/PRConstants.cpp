#include "Core/PRConstants.h"

#include "Support/LibraryStatic.h"

namespace Velmo::Ravori
{
using DriverSupport::DSEncryptionOptions;
using DriverSupport::DSHttpProxySettingKeys;
using DriverSupport::DSSslSettingKeys;
using DriverSupport::DSUidPwdSettingKeys;
using Support::velmo_wstring;

namespace
{
// A key length is given, but without a key the options keep none.
constexpr std::uint16_t KEY_LENGTH = 32;

// The two flags are whether the user and the secret are required (DSConnectionUtils reads them so).
DSUidPwdSettingKeys MakeKeys(const char16_t* in_user, const char16_t* in_password,
                             const char16_t* in_encryptedPassword, bool in_isUserRequired,
                             bool in_isPasswordRequired)
{
    return DSUidPwdSettingKeys{PRConstants::GetEncryptionOptions(),
                               velmo_wstring(in_user),
                               velmo_wstring(in_password),
                               velmo_wstring(in_encryptedPassword),
                               velmo_wstring(),
                               nullptr,
                               in_isUserRequired,
                               in_isPasswordRequired};
}

struct Tables
{
    DSUidPwdSettingKeys m_passwordKeys = MakeKeys(u"UID", u"PWD", u"EncryptedPWD", true, true);
    DSUidPwdSettingKeys m_accessTokenKeys =
        MakeKeys(u"UID", u"AccessToken", u"EncryptedAccessToken", true, true);
    DSUidPwdSettingKeys m_privateKeyKeys =
        MakeKeys(u"ClientPrivateKey", u"ClientPrivateKeyPWD", u"EncryptedClientPrivateKeyPWD", true, false);
    DSHttpProxySettingKeys m_proxyKeys{MakeKeys(u"ProxyUID", u"ProxyPWD", u"ProxyEncryptedPWD", false, false),
                                       velmo_wstring(u"UseProxy"),
                                       velmo_wstring(u"ProxyHost"),
                                       velmo_wstring(u"ProxyPort"),
                                       velmo_wstring(u"ProxyIgnoreList"),
                                       false};
    DSSslSettingKeys m_sslKeys;
    std::vector<velmo_wstring> m_dsnKeys{velmo_wstring(u"PWD")};

    Tables()
    {
        m_sslKeys.m_clientKeyKeys = &m_privateKeyKeys;
        m_sslKeys.m_twoWaySupported = true;
        // The Trino connection reads "AllowSSlNewErrorMessage" with default true, "UseWincrypt" with false.
        m_sslKeys.m_allowDetailedSslErrorMessagesDefault = true;
        m_sslKeys.m_useWincryptDefault = false;
    }
};

struct Locks
{
    std::mutex m_connectionLogLock;
    std::uint32_t m_connectionLogNumber = 0;
    std::mutex m_accessTokenCacheReadLock;
    std::mutex m_tokenFileCacheLock;
};

// The options are made first: the key sets copy them.
DSEncryptionOptions* MakeOptions()
{
    return new DSEncryptionOptions("_", "_", "_", nullptr, nullptr, KEY_LENGTH,
                                   DriverSupport::DS_ENCRYPTION_MODE_DATA_PROTECTION, false, true);
}

constinit Support::LibraryStatic<DSEncryptionOptions> s_options(&MakeOptions);
constinit Support::LibraryStatic<Tables> s_tables;
constinit Support::LibraryStatic<Locks> s_locks;
} // namespace

std::u16string_view GetAuthenticationTypeName(std::int32_t in_authType) noexcept
{
    if ((in_authType < 0) || (static_cast<std::size_t>(in_authType) >= AUTHENTICATION_TYPE_NAMES.size()))
        return AUTHENTICATION_TYPE_NAMES[PR_AUTH_NONE];
    return AUTHENTICATION_TYPE_NAMES[static_cast<std::size_t>(in_authType)];
}

const DSEncryptionOptions& PRConstants::GetEncryptionOptions()
{
    return s_options.Get();
}

const DSUidPwdSettingKeys& PRConstants::GetPasswordKeys()
{
    return s_tables.Get().m_passwordKeys;
}

const DSUidPwdSettingKeys& PRConstants::GetAccessTokenKeys()
{
    return s_tables.Get().m_accessTokenKeys;
}

const DSUidPwdSettingKeys& PRConstants::GetPrivateKeyPasswordKeys()
{
    return s_tables.Get().m_privateKeyKeys;
}

const DSHttpProxySettingKeys& PRConstants::GetProxyKeys()
{
    return s_tables.Get().m_proxyKeys;
}

const DSSslSettingKeys& PRConstants::GetSslKeys()
{
    return s_tables.Get().m_sslKeys;
}

const std::vector<velmo_wstring>& PRConstants::GetDsnConfigurationKeys()
{
    return s_tables.Get().m_dsnKeys;
}

std::uint32_t PRConstants::TakeConnectionLogNumber()
{
    Locks& locks = s_locks.Get();
    std::lock_guard<std::mutex> lock(locks.m_connectionLogLock);
    return locks.m_connectionLogNumber++;
}

std::mutex& PRConstants::GetAccessTokenCacheReadLock()
{
    return s_locks.Get().m_accessTokenCacheReadLock;
}

std::mutex& PRConstants::GetTokenFileCacheLock()
{
    return s_locks.Get().m_tokenFileCacheLock;
}
} // namespace Velmo::Ravori
