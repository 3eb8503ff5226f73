#include "Support/PlatformAbstraction/Registry/RegistryValue.h"

#include <utility>

namespace Velmo::Support
{
namespace
{
template <typename TNumber> std::vector<unsigned char> ToLittleEndian(TNumber in_value)
{
    std::vector<unsigned char> data(sizeof(TNumber));
    for (std::size_t index = 0; index < sizeof(TNumber); ++index)
        data[index] = static_cast<unsigned char>((in_value >> (8 * index)) & 0xFF);
    return data;
}

template <typename TNumber> TNumber FromLittleEndian(const std::vector<unsigned char>& in_data)
{
    TNumber value = 0;
    for (std::size_t index = 0; index < sizeof(TNumber); ++index)
        value |= static_cast<TNumber>(in_data[index]) << (8 * index);
    return value;
}
} // namespace

RegistryValue::RegistryValue(std::string in_name, std::uint32_t in_type, std::vector<unsigned char> in_data)
    : m_name(std::move(in_name)), m_type(in_type), m_data(std::move(in_data))
{
}

RegistryValue RegistryValue::MakeString(std::string in_name, const velmo_wstring& in_text,
                                        std::uint32_t in_type)
{
    const std::u16string units = in_text.GetAsU16String();
    std::vector<unsigned char> data;
    data.reserve((units.size() + 1) * 2);
    for (const char16_t unit : units)
    {
        data.push_back(static_cast<unsigned char>(unit & 0xFF));
        data.push_back(static_cast<unsigned char>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return RegistryValue(std::move(in_name), in_type, std::move(data));
}

RegistryValue RegistryValue::MakeDWord(std::string in_name, std::uint32_t in_value)
{
    return RegistryValue(std::move(in_name), REGISTRY_TYPE_DWORD, ToLittleEndian(in_value));
}

RegistryValue RegistryValue::MakeQWord(std::string in_name, std::uint64_t in_value)
{
    return RegistryValue(std::move(in_name), REGISTRY_TYPE_QWORD, ToLittleEndian(in_value));
}

std::optional<velmo_wstring> RegistryValue::GetString() const
{
    if ((REGISTRY_TYPE_SZ != m_type) && (REGISTRY_TYPE_EXPAND_SZ != m_type))
        return std::nullopt;
    std::u16string units;
    units.reserve(m_data.size() / 2);
    for (std::size_t index = 0; (index + 1) < m_data.size(); index += 2)
        units.push_back(static_cast<char16_t>(m_data[index] | (m_data[index + 1] << 8)));
    if (!units.empty() && (u'\0' == units.back()))
        units.pop_back();
    return velmo_wstring(units);
}

std::optional<std::uint32_t> RegistryValue::GetDWord() const
{
    if ((REGISTRY_TYPE_DWORD != m_type) || (sizeof(std::uint32_t) != m_data.size()))
        return std::nullopt;
    return FromLittleEndian<std::uint32_t>(m_data);
}

std::optional<std::uint64_t> RegistryValue::GetQWord() const
{
    if ((REGISTRY_TYPE_QWORD != m_type) || (sizeof(std::uint64_t) != m_data.size()))
        return std::nullopt;
    return FromLittleEndian<std::uint64_t>(m_data);
}
} // namespace Velmo::Support
