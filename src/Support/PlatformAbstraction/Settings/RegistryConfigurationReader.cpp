#include "Support/PlatformAbstraction/Settings/RegistryConfigurationReader.h"

#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Trace.h"

#include <bit>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Velmo::Support
{
namespace
{
constexpr char16_t ROOT_LOCAL_MACHINE[] = u"HKEY_LOCAL_MACHINE";
constexpr char16_t ROOT_CURRENT_USER[] = u"HKEY_CURRENT_USER";
constexpr char16_t DRIVER_VALUE_NAME[] = u"DRIVER";
constexpr char16_t KEY_SEPARATOR[] = u"\\";

velmo_wstring NameFromUtf8(const std::string& in_name)
{
    if (in_name.size() > static_cast<std::size_t>(INT32_MAX))
        VELMO_THROW(std::length_error("Registry value name too long"));
    return velmo_wstring::FromUTF8(in_name.data(), static_cast<std::int32_t>(in_name.size()));
}
} // namespace

RegistryConfigurationReader::RegistryConfigurationReader(bool in_caseSensitiveNames)
    : m_caseSensitiveNames(in_caseSensitiveNames)
{
}

RegistryConfigurationReader::~RegistryConfigurationReader() = default;

void RegistryConfigurationReader::LoadConfiguration(ConfigurationMap& io_map, const velmo_wstring& in_root,
                                                    const velmo_wstring& in_keyPath,
                                                    const velmo_wstring* in_subKey,
                                                    bool in_includeDriverValue)
{
    velmo_wstring path = in_keyPath;
    if (nullptr != in_subKey)
    {
        path += velmo_wstring(KEY_SEPARATOR);
        path += *in_subKey;
    }

    RegistryKey key;
    if (!OpenRegKey(in_root, path, key))
        return;
    try
    {
        RegKeyValuesToMap(key, m_caseSensitiveNames, io_map, in_includeDriverValue);
    }
    catch (...)
    {
        VELMO_RETHROW();
    }
}

bool RegistryConfigurationReader::OpenRegKey(const velmo_wstring& in_root, const velmo_wstring& in_path,
                                             RegistryKey& out_key)
{
    RegistryHive hive = REGISTRY_HIVE_CURRENT_USER;
    if (in_root == velmo_wstring(ROOT_LOCAL_MACHINE))
    {
        hive = REGISTRY_HIVE_LOCAL_MACHINE;
    }
    else if (!in_root.IsEmpty() && (in_root != velmo_wstring(ROOT_CURRENT_USER)))
    {
        VELMO_TRACE(1, "Unhandled root: \"%s\"", in_root.GetAsUTF8().c_str());
        VELMO_THROW(
            std::runtime_error("Invalid root passed to RegistryConfigurationReader::LoadConfiguration()."));
    }

    if (DoOpenRegKey(hive, in_path, out_key))
        return true;
    return (REGISTRY_HIVE_LOCAL_MACHINE != hive) &&
           DoOpenRegKey(REGISTRY_HIVE_LOCAL_MACHINE, in_path, out_key);
}

bool RegistryConfigurationReader::DoOpenRegKey(RegistryHive in_hive, const velmo_wstring& in_path,
                                               RegistryKey& out_key)
{
    const std::string path = in_path.GetAsUTF8();
    const int error = Registry::OpenKey(in_hive, path, out_key);
    if (0 != error)
    {
        VELMO_TRACE(1, "RegOpenKeyExW(\"%s\") failed: %s", path.c_str(),
                    GetErrorText(error).GetAsUTF8().c_str());
        return false;
    }
    return true;
}

void RegistryConfigurationReader::RegKeyValuesToMap(const RegistryKey& in_key, bool in_caseSensitiveNames,
                                                    ConfigurationMap& io_map, bool in_includeDriverValue)
{
    const velmo_wstring driverName(DRIVER_VALUE_NAME);
    for (std::size_t index = 0;; ++index)
    {
        RegistryValue value;
        const int result = in_key.EnumValue(index, value);
        if (REGISTRY_NO_MORE_ITEMS == result)
            break;
        if (0 != result)
        {
            VELMO_TRACE(1, "RegEnumValueW() failed: %s", GetErrorText(result).GetAsUTF8().c_str());
            VELMO_THROW(std::runtime_error(
                "RegistryConfigurationReader::LoadConfiguration() failed: RegEnumValueW() failed."));
        }

        const velmo_wstring name = NameFromUtf8(value.GetName());
        if (!in_includeDriverValue && name.IsEqual(driverName, false))
        {
            VELMO_TRACE(2, "Skipping \"%s\"", value.GetName().c_str());
            continue;
        }
        RegValueToVariant(value.GetType(), value.GetData().data(), value.GetData().size(), name,
                          in_caseSensitiveNames, io_map);
    }
}

void RegistryConfigurationReader::RegValueToVariant(std::uint32_t in_type, const unsigned char* in_data,
                                                    std::size_t in_dataSize, const velmo_wstring& in_name,
                                                    bool in_caseSensitiveNames, ConfigurationMap& io_map)
{
    velmo_wstring name = in_name;
    if (!in_caseSensitiveNames)
        name.ToUpper();
    const std::string nameText = name.GetAsUTF8();
    // Registry numbers are little-endian, as this platform's are.
    static_assert(std::endian::native == std::endian::little);

    switch (in_type)
    {
    case REGISTRY_TYPE_SZ:
    {
        velmo_wstring text(velmo_wstring::GetEmptyString());
        if (in_dataSize >= 2)
        {
            std::u16string units(in_dataSize / 2, u'\0');
            std::memcpy(units.data(), in_data, units.size() * sizeof(char16_t));
            if (u'\0' == units.back())
                units.pop_back();
            text = velmo_wstring(units);
        }
        VELMO_TRACE(2, "\"%s\" -> \"%s\"", nameText.c_str(), text.GetAsUTF8().c_str());
        io_map.insert_or_assign(std::move(name), Variant(std::move(text)));
        return;
    }
    case REGISTRY_TYPE_DWORD:
        if (sizeof(std::uint32_t) == in_dataSize)
        {
            std::uint32_t number = 0;
            std::memcpy(&number, in_data, sizeof(number));
            VELMO_TRACE(2, "\"%s\" -> %u", nameText.c_str(), number);
            io_map.insert_or_assign(std::move(name), Variant(static_cast<unsigned int>(number)));
            return;
        }
        break;
    case REGISTRY_TYPE_QWORD:
        if (sizeof(std::uint64_t) == in_dataSize)
        {
            std::uint64_t number = 0;
            std::memcpy(&number, in_data, sizeof(number));
            VELMO_TRACE(2, "\"%s\" -> %llu", nameText.c_str(), static_cast<unsigned long long>(number));
            io_map.insert_or_assign(std::move(name), Variant(number));
            return;
        }
        break;
    default:
        break;
    }
    VELMO_TRACE(1, "\"%s\" has type %u, not handled currently, skipping.", nameText.c_str(),
                static_cast<unsigned>(in_type));
}
} // namespace Velmo::Support
