#include "Support/PlatformAbstraction/Registry/RegistryKey.h"

#include "Support/PlatformAbstraction/Registry/Registry.h"

#include <algorithm>
#include <cerrno>

namespace Velmo::Support
{
int RegistryKey::EnumValue(std::size_t in_index, RegistryValue& out_value) const
{
    if (in_index >= m_entries.size())
        return REGISTRY_NO_MORE_ITEMS;
    const Entry& entry = m_entries[in_index];
    if (!entry.m_isValid)
        return EILSEQ;
    out_value = entry.m_value;
    return 0;
}

const RegistryValue* RegistryKey::FindValue(const std::string& in_name) const
{
    for (const Entry& entry : m_entries)
    {
        if (entry.m_isValid && Registry::AreNamesEqual(entry.m_value.GetName(), in_name))
            return &entry.m_value;
    }
    return nullptr;
}

void RegistryKey::QueryInfo(std::size_t& out_maxNameLength, std::size_t& out_maxDataSize) const
{
    out_maxNameLength = 0;
    out_maxDataSize = 0;
    for (const Entry& entry : m_entries)
    {
        if (!entry.m_isValid)
            continue;
        const std::string& name = entry.m_value.GetName();
        const std::size_t nameLength =
            name.empty() ? 0
                         : static_cast<std::size_t>(
                               velmo_wstring::FromUTF8(name.data(), static_cast<std::int32_t>(name.size()))
                                   .GetLength());
        out_maxNameLength = std::max(out_maxNameLength, nameLength);
        out_maxDataSize = std::max(out_maxDataSize, entry.m_value.GetData().size());
    }
}
} // namespace Velmo::Support
