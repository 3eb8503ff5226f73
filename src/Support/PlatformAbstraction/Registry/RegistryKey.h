#pragma once
// What Registry::OpenKey gives: the values of one key as they stood when it was opened.

#include "Support/PlatformAbstraction/Registry/RegistryValue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Velmo::Support
{
// EnumValue's result past the last value.
inline constexpr int REGISTRY_NO_MORE_ITEMS = -1;

class RegistryKey
{
  public:
    RegistryKey() = default;

    // The key path as it was asked for, normalized (no leading or trailing backslash).
    const std::string& GetPath() const noexcept { return m_path; }

    // Values and unreadable value lines, in file order.
    std::size_t GetEntryCount() const noexcept { return m_entries.size(); }

    // 0 and the value at in_index; REGISTRY_NO_MORE_ITEMS past the end; EILSEQ for a value line of the key
    // that could not be read (out_value is then left unchanged).
    int EnumValue(std::size_t in_index, RegistryValue& out_value) const;

    // The value of that name (names compared without regard to case), or null.
    const RegistryValue* FindValue(const std::string& in_name) const;

    // Longest value name in UTF-16 code units and largest value data in bytes (0 and 0 for no values).
    void QueryInfo(std::size_t& out_maxNameLength, std::size_t& out_maxDataSize) const;

  private:
    friend class Registry;

    struct Entry
    {
        // False for a line that could not be read.
        bool m_isValid;
        RegistryValue m_value;
    };

    std::string m_path;
    std::vector<Entry> m_entries;
};
} // namespace Velmo::Support
