#pragma once
// One named, typed value of a registry key, with its data laid out as the Windows registry lays it out: text
// as UTF-16LE code units ending in a NUL unit, numbers little-endian.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::Support
{
// Value types, numbered as the Windows registry numbers them.
enum RegistryValueType : std::uint32_t
{
    REGISTRY_TYPE_NONE = 0,
    REGISTRY_TYPE_SZ = 1,
    REGISTRY_TYPE_EXPAND_SZ = 2,
    REGISTRY_TYPE_BINARY = 3,
    REGISTRY_TYPE_DWORD = 4,
    REGISTRY_TYPE_MULTI_SZ = 7,
    REGISTRY_TYPE_QWORD = 11
};

class RegistryValue
{
  public:
    // Empty name, REGISTRY_TYPE_NONE, no data.
    RegistryValue() = default;
    // Any type with raw data. The name is UTF-8; the empty name is the key's default value.
    RegistryValue(std::string in_name, std::uint32_t in_type, std::vector<unsigned char> in_data);

    // Text stored as UTF-16LE with a terminating NUL unit (a null string stores the NUL alone).
    static RegistryValue MakeString(std::string in_name, const velmo_wstring& in_text,
                                    std::uint32_t in_type = REGISTRY_TYPE_SZ);
    static RegistryValue MakeDWord(std::string in_name, std::uint32_t in_value);
    static RegistryValue MakeQWord(std::string in_name, std::uint64_t in_value);

    const std::string& GetName() const noexcept { return m_name; }
    std::uint32_t GetType() const noexcept { return m_type; }
    const std::vector<unsigned char>& GetData() const noexcept { return m_data; }

    // The text of a REGISTRY_TYPE_SZ or REGISTRY_TYPE_EXPAND_SZ value without its terminating NUL; nothing
    // for other types.
    std::optional<velmo_wstring> GetString() const;
    // The number of a value of that type with data of the right size; nothing otherwise.
    std::optional<std::uint32_t> GetDWord() const;
    std::optional<std::uint64_t> GetQWord() const;

    // Same name (exactly), type and data.
    bool operator==(const RegistryValue& in_other) const = default;

  private:
    std::string m_name;
    std::uint32_t m_type = REGISTRY_TYPE_NONE;
    std::vector<unsigned char> m_data;
};
} // namespace Velmo::Support
