#include "DriverSupport/Core/DSEncryptionUtils.h"

#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSOpenSSLUtils.h"
#include "DriverSupport/Core/DSProtectedData.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/NarrowStringUtils.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Tools/Trace.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <climits>
#include <stdexcept>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr int CTR_KEY_DERIVATION_COUNT = 5;

// Stored text comes from users (connection strings, DSN entries, cache files): odd length and stray
// characters are errors of the DSI type utilities, never a stop of the process.
std::string HexStringToBinary(const std::string& in_hexText)
{
    const std::uint32_t count = VELMO_NUMERIC_CAST(std::uint32_t, in_hexText.size());
    std::string bytes(count / 2, '\0');
    DSI::DSITypeUtilities::HexStringToBinary(in_hexText.data(), count,
                                             reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

std::string BinaryToHexString(const unsigned char* in_bytes, std::size_t in_count)
{
    std::string hexText(2 * in_count, '\0');
    if (0 == in_count)
        return hexText;
    DSI::DSITypeUtilities::BinaryToHexString(in_bytes, VELMO_NUMERIC_CAST(std::uint32_t, in_count),
                                             hexText.data());
    return hexText;
}

bool EndsWith(const std::string& in_text, const std::string& in_suffix)
{
    return (in_text.size() >= in_suffix.size()) &&
           (0 == in_text.compare(in_text.size() - in_suffix.size(), in_suffix.size(), in_suffix));
}

// The texts that name the failing call in "DSOpenSSLError", for each direction.
struct CtrCallTexts
{
    const char* m_keyMissing;
    const char* m_saltMissing;
    const char* m_init;
    const char* m_update;
    const char* m_final;
};

constexpr CtrCallTexts ENCRYPT_TEXTS = {"DSOpenSSLEncryptKeyMissingErr", "DSOpenSSLEncryptSaltMissingErr",
                                        "EVP_EncryptInit_ex2(out_eCtx, EVP_aes_256_ctr(), key, iv, NULL)",
                                        "EVP_EncryptUpdate( en.Get(), &encryptedText[0], &len, "
                                        "reinterpret_cast<const unsigned char*>(&in_plainText[0]), "
                                        "static_cast<int>(plainTextLen))",
                                        "EVP_EncryptFinal_ex(en.Get(), &encryptedText[0] + len, &f_len)"};

constexpr CtrCallTexts DECRYPT_TEXTS = {
    "DSOpenSSLDecryptKeyMissingErr", "DSOpenSSLDecryptSaltMissingErr",
    "EVP_DecryptInit_ex2(out_dCtx, EVP_aes_256_ctr(), key, iv, NULL)",
    "EVP_DecryptUpdate( de.Get(), &decryptedText[0], &len, "
    "reinterpret_cast<const unsigned char*>(&in_encryptedText[0]), static_cast<int>(encryptedTextLen))",
    "EVP_DecryptFinal_ex(de.Get(), &decryptedText[0] + len, &f_len)"};

// Counter mode is its own inverse: one routine serves both directions.
void RunAesCtr(bool in_encrypt, const std::string& in_input, std::string& out_output,
               const unsigned char* in_key, const unsigned char* in_salt, std::uint16_t in_keyLength,
               bool in_isSaltRequired)
{
    const CtrCallTexts& texts = in_encrypt ? ENCRYPT_TEXTS : DECRYPT_TEXTS;
    out_output.clear();
    if (in_input.empty())
        return;
    if (nullptr == in_key)
        VELMO_THROW(DSError(texts.m_keyMissing));
    if ((nullptr == in_salt) && in_isSaltRequired)
        VELMO_THROW(DSError(texts.m_saltMissing));
    if (in_input.size() > static_cast<std::size_t>(INT_MAX) - 16)
        VELMO_THROW(std::length_error("Value too long to encrypt"));

    CipherContextPtr context = NewCipherContext();
    unsigned char key[32];
    unsigned char iv[16];
    ERR_clear_error();
    if (0 == EVP_BytesToKey(EVP_aes_256_ctr(), EVP_sha256(), in_salt, in_key, in_keyLength,
                            CTR_KEY_DERIVATION_COUNT, key, iv))
    {
        VELMO_THROW(
            OpenSslCallError("EVP_BytesToKey(EVP_aes_256_ctr(), EVP_sha256(), salt, key, keyLength, 5, "
                             "key, iv)"));
    }

    EVP_CIPHER_CTX_reset(context.get());
    ERR_clear_error();
    const int initialized = in_encrypt
                                ? EVP_EncryptInit_ex2(context.get(), EVP_aes_256_ctr(), key, iv, nullptr)
                                : EVP_DecryptInit_ex2(context.get(), EVP_aes_256_ctr(), key, iv, nullptr);
    OPENSSL_cleanse(key, sizeof(key));
    if (1 != initialized)
        VELMO_THROW(OpenSslCallError(texts.m_init));

    std::string output(in_input.size() + 16, '\0');
    unsigned char* const out = reinterpret_cast<unsigned char*>(output.data());
    const unsigned char* const in = reinterpret_cast<const unsigned char*>(in_input.data());
    const int inLength = static_cast<int>(in_input.size());
    int length = 0;
    ERR_clear_error();
    if (1 != (in_encrypt ? EVP_EncryptUpdate(context.get(), out, &length, in, inLength)
                         : EVP_DecryptUpdate(context.get(), out, &length, in, inLength)))
        VELMO_THROW(OpenSslCallError(texts.m_update));
    int finalLength = 0;
    ERR_clear_error();
    if (1 != (in_encrypt ? EVP_EncryptFinal_ex(context.get(), out + length, &finalLength)
                         : EVP_DecryptFinal_ex(context.get(), out + length, &finalLength)))
        VELMO_THROW(OpenSslCallError(texts.m_final));
    output.resize(static_cast<std::size_t>(length + finalLength));
    out_output = std::move(output);
}

std::string UnprotectText(const std::string& in_hexText, DSProtectionScope in_scope)
{
    const std::string blob = HexStringToBinary(in_hexText);
    return DSProtectedData::Unprotect(std::vector<unsigned char>(blob.begin(), blob.end()), in_scope);
}
} // namespace

void DSEncryptionUtils::EncryptValue(std::string& out_encryptedText, const DSEncryptionOptions& in_options,
                                     const std::string& in_plainText, bool in_forAllUsers)
{
    out_encryptedText.clear();
    if (in_plainText.empty())
        return;

    if (in_options.IsDataProtectionMode())
    {
        const std::vector<unsigned char> blob =
            DSProtectedData::Protect(in_plainText, in_forAllUsers ? DS_PROTECTION_SCOPE_LOCAL_MACHINE
                                                                  : DS_PROTECTION_SCOPE_CURRENT_USER);
        out_encryptedText =
            in_options.GetDataProtectionPrefix() + BinaryToHexString(blob.data(), blob.size());
        if (in_forAllUsers)
            out_encryptedText += in_options.GetDataProtectionSuffix();
        return;
    }

    std::string cipherText;
    EncryptWithOpenSSL(in_plainText, cipherText, in_options.GetKey(), in_options.GetSalt(),
                       in_options.GetKeyLength(), in_options.IsSaltRequired());
    const std::string hexText =
        BinaryToHexString(reinterpret_cast<const unsigned char*>(cipherText.data()), cipherText.size());
    out_encryptedText =
        in_options.GetUseOpenSslPrefix() ? (in_options.GetOpenSslPrefix() + hexText) : hexText;
}

bool DSEncryptionUtils::DecryptValue(std::string& out_plainText, const DSEncryptionOptions& in_options,
                                     const std::string& in_encryptedText)
{
    out_plainText.clear();
    if (in_encryptedText.empty())
        return false;

    const std::string& dataProtectionPrefix = in_options.GetDataProtectionPrefix();
    if (in_options.IsDataProtectionMode() &&
        Support::StartsWithIgnoreCase(in_encryptedText, dataProtectionPrefix))
    {
        std::string hexText = in_encryptedText.substr(dataProtectionPrefix.size());
        const std::string& suffix = in_options.GetDataProtectionSuffix();
        if (!suffix.empty())
        {
            const bool forAllUsers = EndsWith(hexText, suffix);
            if (forAllUsers)
                hexText.resize(hexText.size() - suffix.size());
            out_plainText = UnprotectText(hexText, forAllUsers ? DS_PROTECTION_SCOPE_LOCAL_MACHINE
                                                               : DS_PROTECTION_SCOPE_CURRENT_USER);
            return forAllUsers;
        }
        // Without a suffix the text doesn't tell the scope: the user's key first, then the machine's.
        try
        {
            out_plainText = UnprotectText(hexText, DS_PROTECTION_SCOPE_CURRENT_USER);
        }
        catch (const Support::ErrorException& userError)
        {
            if (userError.GetComponentId() != DS_ERROR)
                VELMO_RETHROW();
            try
            {
                out_plainText = UnprotectText(hexText, DS_PROTECTION_SCOPE_LOCAL_MACHINE);
            }
            catch (const Support::ErrorException&)
            {
                VELMO_THROW(Support::ErrorException(userError));
            }
        }
        return false;
    }

    if (in_options.GetUseOpenSslPrefix())
    {
        const std::string& openSslPrefix = in_options.GetOpenSslPrefix();
        if (!Support::StartsWithIgnoreCase(in_encryptedText, openSslPrefix))
        {
            out_plainText = HexStringToBinary(in_encryptedText);
            return false;
        }
        DecryptWithOpenSSL(HexStringToBinary(in_encryptedText.substr(openSslPrefix.size())), out_plainText,
                           in_options.GetKey(), in_options.GetSalt(), in_options.GetKeyLength(),
                           in_options.IsSaltRequired());
        return false;
    }

    DecryptWithOpenSSL(HexStringToBinary(in_encryptedText), out_plainText, in_options.GetKey(),
                       in_options.GetSalt(), in_options.GetKeyLength(), in_options.IsSaltRequired());
    return false;
}

void DSEncryptionUtils::EncryptWithOpenSSL(const std::string& in_plainText, std::string& out_encryptedText,
                                           const unsigned char* in_key, const unsigned char* in_salt,
                                           std::uint16_t in_keyLength, bool in_isSaltRequired)
{
    RunAesCtr(true, in_plainText, out_encryptedText, in_key, in_salt, in_keyLength, in_isSaltRequired);
}

void DSEncryptionUtils::DecryptWithOpenSSL(const std::string& in_encryptedText, std::string& out_plainText,
                                           const unsigned char* in_key, const unsigned char* in_salt,
                                           std::uint16_t in_keyLength, bool in_isSaltRequired)
{
    RunAesCtr(false, in_encryptedText, out_plainText, in_key, in_salt, in_keyLength, in_isSaltRequired);
}
} // namespace Velmo::DriverSupport
