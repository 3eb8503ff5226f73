#pragma once
// How a secret value is stored as text (DSEncryptionUtils): the markers that frame it, the method, and the
// key and salt of the AES method.

#include <cstdint>
#include <string>
#include <utility>

namespace Velmo::DriverSupport
{
enum DSEncryptionMode : std::int32_t
{
    // AES-256-CTR under a key and salt given by the caller.
    DS_ENCRYPTION_MODE_AES = 0,
    // The system's data protection, for the current user or for every user of the machine (DSProtectedData).
    DS_ENCRYPTION_MODE_DATA_PROTECTION = 1
};

class DSEncryptionOptions
{
  public:
    // The key and the salt (8 bytes) stay the caller's and must outlive every copy of the options; a null
    // key forces the key length to 0.
    DSEncryptionOptions(std::string in_dataProtectionPrefix, std::string in_dataProtectionSuffix,
                        std::string in_openSslPrefix, const unsigned char* in_key,
                        const unsigned char* in_salt, std::uint16_t in_keyLength, std::int32_t in_mode,
                        bool in_useOpenSslPrefix, bool in_isSaltRequired)
        : m_dataProtectionPrefix(std::move(in_dataProtectionPrefix)),
          m_dataProtectionSuffix(std::move(in_dataProtectionSuffix)),
          m_openSslPrefix(std::move(in_openSslPrefix)), m_key(in_key), m_salt(in_salt),
          m_keyLength((nullptr == in_key) ? std::uint16_t{0} : in_keyLength), m_mode(in_mode),
          m_useOpenSslPrefix(in_useOpenSslPrefix), m_isSaltRequired(in_isSaltRequired)
    {
    }

    // Put in front of a data-protection value (may be empty).
    const std::string& GetDataProtectionPrefix() const noexcept { return m_dataProtectionPrefix; }
    // Put at the end of a data-protection value protected for every user of the machine (may be empty).
    const std::string& GetDataProtectionSuffix() const noexcept { return m_dataProtectionSuffix; }
    // Put in front of an AES value when GetUseOpenSslPrefix.
    const std::string& GetOpenSslPrefix() const noexcept { return m_openSslPrefix; }
    const unsigned char* GetKey() const noexcept { return m_key; }
    const unsigned char* GetSalt() const noexcept { return m_salt; }
    std::uint16_t GetKeyLength() const noexcept { return m_keyLength; }
    // DS_ENCRYPTION_MODE_DATA_PROTECTION (1); any other value means AES.
    std::int32_t GetMode() const noexcept { return m_mode; }
    bool IsDataProtectionMode() const noexcept { return DS_ENCRYPTION_MODE_DATA_PROTECTION == m_mode; }
    bool GetUseOpenSslPrefix() const noexcept { return m_useOpenSslPrefix; }
    bool IsSaltRequired() const noexcept { return m_isSaltRequired; }

  private:
    std::string m_dataProtectionPrefix;
    std::string m_dataProtectionSuffix;
    std::string m_openSslPrefix;
    const unsigned char* m_key;
    const unsigned char* m_salt;
    std::uint16_t m_keyLength;
    std::int32_t m_mode;
    bool m_useOpenSslPrefix;
    bool m_isSaltRequired;
};
} // namespace Velmo::DriverSupport
