#pragma once
// This platform's data protection, standing where Windows has CryptProtectData: AES-256-GCM under a random
// 32-byte key of the current user or of the machine. A protected blob is
//     version byte (1) | 12-byte random nonce | cipher text | 16-byte tag
// and its authenticated data names the scope ("user" or "machine"), so a blob opens only in the scope it was
// protected for.
//
// The user's key lives in the user's registry folder ($XDG_CONFIG_HOME/Velmo, folder 0700, file 0600) and is
// created on the first protection. The machine's key lives in the machine's registry folder (/etc/Velmo,
// owned by root, 0644) and is created only by a process running as root. A key file is used only when it is
// a regular file of the right owner, with no group or other write permission, holding exactly 32 bytes.

#include <string>
#include <vector>

namespace Velmo::DriverSupport
{
enum DSProtectionScope
{
    DS_PROTECTION_SCOPE_CURRENT_USER,
    DS_PROTECTION_SCOPE_LOCAL_MACHINE
};

class DSProtectedData
{
  public:
    // The blob of the bytes for the scope. Throws "DSEncryptError" (with the reason) when no key can be had:
    // the user's key can't be created, or the machine has no key and this process can't create one.
    static std::vector<unsigned char> Protect(const std::string& in_plainBytes, DSProtectionScope in_scope);

    // The bytes of a blob protected for the scope. Throws "DSDecryptError" (with the reason) when the scope
    // has no usable key or the blob is damaged, of another scope, or of another key.
    static std::string Unprotect(const std::vector<unsigned char>& in_blob, DSProtectionScope in_scope);

    // Where the scope's key file is; empty when the user's folder can't be found.
    static std::string GetKeyFilePath(DSProtectionScope in_scope);
};
} // namespace Velmo::DriverSupport
