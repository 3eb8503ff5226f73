#pragma once
// Which connection settings the TLS, credential and proxy readers of DSConnectionUtils read: a driver names
// its keys in these records, so one reader serves several pairs (user and password, user and access token,
// client private key and its password, proxy user and password).

#include "DriverSupport/Core/DSEncryptionOptions.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <string>

namespace Velmo::DriverSupport
{
// A name and a secret that may be stored plain or encrypted.
struct DSUidPwdSettingKeys
{
    // How the encrypted form is decrypted.
    DSEncryptionOptions m_encryptionOptions;
    Support::velmo_wstring m_userKey;
    Support::velmo_wstring m_passwordKey;
    Support::velmo_wstring m_encryptedPasswordKey;
    // Put in front of every key; null for none.
    Support::velmo_wstring m_keyPrefix;
    // Keys (with that record's own prefix) tried when these are absent; may be null.
    const DSUidPwdSettingKeys* m_alternative = nullptr;
    bool m_userRequired = false;
    bool m_passwordRequired = false;

    // m_keyPrefix followed by the key.
    Support::velmo_wstring Prefixed(const Support::velmo_wstring& in_key) const;
};

// A proxy: its credentials, its switch, host, port and ignore list.
struct DSHttpProxySettingKeys : DSUidPwdSettingKeys
{
    Support::velmo_wstring m_switchKey;
    Support::velmo_wstring m_hostKey;
    Support::velmo_wstring m_portKey;
    Support::velmo_wstring m_ignoreListKey;
    bool m_switchDefault = false;
};

// The TLS keys of a connection.
struct DSSslSettingKeys
{
    // The client private key and its password; null when the driver has none.
    const DSUidPwdSettingKeys* m_clientKeyKeys = nullptr;
    // Put in front of every key; null for none.
    Support::velmo_wstring m_keyPrefix;
    // When set, every key but "SSL" is also tried as this prefix followed by the key.
    Support::velmo_wstring m_alternativePrefix;
    // "TwoWaySSL" and its keys are read and reported.
    bool m_twoWaySupported = false;
    bool m_allowDetailedSslErrorMessagesDefault = false;
    bool m_useWincryptDefault = true;
};

// A name and its secret as read, both UTF-8.
struct DSUidPwdSettings
{
    std::string m_user;
    std::string m_password;
};
} // namespace Velmo::DriverSupport
