#pragma once
// The key and IV of driver identity files, derived from the pass phrase and salt the build was configured
// with (cmake/IdentityFile.cmake).

#include <cstddef>

namespace Velmo::DriverSupport
{
inline constexpr std::size_t IDENTITY_FILE_KEY_LENGTH = 32;
inline constexpr std::size_t IDENTITY_FILE_IV_LENGTH = 16;

// AES-256-CBC key and IV through EVP_BytesToKey (SHA-1, count 5); false when OpenSSL fails.
bool DeriveIdentityFileKey(unsigned char (&out_key)[IDENTITY_FILE_KEY_LENGTH],
                           unsigned char (&out_iv)[IDENTITY_FILE_IV_LENGTH]);
} // namespace Velmo::DriverSupport
