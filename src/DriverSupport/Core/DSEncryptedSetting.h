#pragma once
// A secret setting that may be given plain (for example "PWD") or encrypted under a key of its own (for
// example "EncryptedPWD"); DSConnectionUtils::ReadEncryptedConfigSetting fills in its value.

#include "DriverSupport/Core/DSEncryptionOptions.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <string>
#include <utility>

namespace Velmo::DriverSupport
{
struct DSEncryptedSetting
{
    DSEncryptedSetting(DSEncryptionOptions in_options, Support::velmo_wstring in_plainKey,
                       Support::velmo_wstring in_companionKey, Support::velmo_wstring in_encryptedKey,
                       bool in_isRequired)
        : m_options(std::move(in_options)), m_plainKey(std::move(in_plainKey)),
          m_companionKey(std::move(in_companionKey)), m_encryptedKey(std::move(in_encryptedKey)),
          m_isRequired(in_isRequired)
    {
    }

    // How the encrypted form is framed and protected.
    DSEncryptionOptions m_options;
    Support::velmo_wstring m_plainKey;
    // A key that belongs with the setting in the set-up dialogs (the user name beside a password); the
    // readers don't use it.
    Support::velmo_wstring m_companionKey;
    Support::velmo_wstring m_encryptedKey;
    // The value read, UTF-8.
    std::string m_value;
    // Whether the plain key is required when no encrypted value is given.
    bool m_isRequired;
};
} // namespace Velmo::DriverSupport
