#pragma once
// Reads the values of one registry key (Registry layer) into a ConfigurationMap.

#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "Support/PlatformAbstraction/Settings/ConfigurationMap.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
class RegistryConfigurationReader
{
  public:
    // Without in_caseSensitiveNames value names are upper-cased before they are stored.
    explicit RegistryConfigurationReader(bool in_caseSensitiveNames);
    virtual ~RegistryConfigurationReader();

    // Adds the values of in_keyPath (followed by a backslash and *in_subKey when given) under the root named
    // "HKEY_LOCAL_MACHINE", or "HKEY_CURRENT_USER" / empty (the current user's key, else the machine's) to
    // io_map. A missing key adds nothing. Values named DRIVER are skipped unless in_includeDriverValue. An
    // unknown root throws std::runtime_error; a key whose values cannot be read throws.
    void LoadConfiguration(ConfigurationMap& io_map, const velmo_wstring& in_root,
                           const velmo_wstring& in_keyPath, const velmo_wstring* in_subKey,
                           bool in_includeDriverValue);

    // Opens the key under the named root (falling back to the machine's key); false when none opened.
    static bool OpenRegKey(const velmo_wstring& in_root, const velmo_wstring& in_path, RegistryKey& out_key);
    static bool DoOpenRegKey(RegistryHive in_hive, const velmo_wstring& in_path, RegistryKey& out_key);

    static void RegKeyValuesToMap(const RegistryKey& in_key, bool in_caseSensitiveNames,
                                  ConfigurationMap& io_map, bool in_includeDriverValue);

    // Stores one value by its type: text, 32-bit or 64-bit number; other types are skipped.
    static void RegValueToVariant(std::uint32_t in_type, const unsigned char* in_data,
                                  std::size_t in_dataSize, const velmo_wstring& in_name,
                                  bool in_caseSensitiveNames, ConfigurationMap& io_map);

  private:
    bool m_caseSensitiveNames;
};
} // namespace Velmo::Support
