#pragma once
// Secret values (passwords, tokens) as storable text and back. The text is the upper-case hexadecimal of the
// protected bytes, framed by the markers of the options:
//     data protection, current user      prefix + hex
//     data protection, every user        prefix + hex + suffix
//     AES, with the OpenSSL prefix       OpenSSL prefix + hex
//     AES, without it                    hex
// An empty value is stored as an empty text. Data protection is DSProtectedData; AES is AES-256-CTR under a
// key and IV derived from the caller's key and salt, so the same value always gives the same text.

#include "DriverSupport/Core/DSEncryptionOptions.h"

#include <cstdint>
#include <string>

namespace Velmo::DriverSupport
{
class DSEncryptionUtils
{
  public:
    // The stored text of a value; in_forAllUsers protects it for every user of the machine (data protection
    // mode only). Throws "DSEncryptError" or the AES errors.
    static void EncryptValue(std::string& out_encryptedText, const DSEncryptionOptions& in_options,
                             const std::string& in_plainText, bool in_forAllUsers);

    // The value of a stored text; true when it carried the all-users suffix. Text of odd length or with a
    // character that is not a hexadecimal digit fails with the DSI hex errors; a value that can't be opened
    // fails with "DSDecryptError" or the AES errors.
    static bool DecryptValue(std::string& out_plainText, const DSEncryptionOptions& in_options,
                             const std::string& in_encryptedText);

    // The AES-256-CTR step. A null key throws "DSOpenSSLEncryptKeyMissingErr" /
    // "DSOpenSSLDecryptKeyMissingErr"; a null salt while in_isSaltRequired throws
    // "DSOpenSSLEncryptSaltMissingErr" / "DSOpenSSLDecryptSaltMissingErr"; a failing OpenSSL call throws
    // "DSOpenSSLError".
    static void EncryptWithOpenSSL(const std::string& in_plainText, std::string& out_encryptedText,
                                   const unsigned char* in_key, const unsigned char* in_salt,
                                   std::uint16_t in_keyLength, bool in_isSaltRequired);
    static void DecryptWithOpenSSL(const std::string& in_encryptedText, std::string& out_plainText,
                                   const unsigned char* in_key, const unsigned char* in_salt,
                                   std::uint16_t in_keyLength, bool in_isSaltRequired);
};
} // namespace Velmo::DriverSupport
