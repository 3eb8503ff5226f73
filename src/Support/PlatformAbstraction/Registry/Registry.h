#pragma once
// The registry of this platform: one INI-format file per hive, a section per key named by the key's Windows
// path (for example SOFTWARE\Velmo\Quintaris ODBC Driver\Driver), one line per typed value:
//     [SOFTWARE\Velmo\Quintaris ODBC Driver\Driver]
//     LogLevel=6                    text (also "text" in double quotes, with \\ \" \n \r \t \xHH escapes)
//     LogFileCount=dword:10         32-bit number (decimal, or hexadecimal after 0x)
//     SwapDiskLimit=qword:4096      64-bit number
//     Other=hex(2):25,00,00,00      any type (its number in hexadecimal) as raw bytes; hex: alone is binary
// Lines starting with ';' or '#' are comments. Names and paths are compared without regard to case; a name
// that needs it is written in double quotes ("" is the key's default value).
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/Velmo/registry.ini (default ~/.config), HKEY_LOCAL_MACHINE in
// /etc/Velmo/registry.ini, or in the absolute folder that $VELMO_MACHINE_REGISTRY_DIR names (so that tests
// run through the Driver Manager never write the real machine hive). Writers replace the file atomically
// under a lock file; readers never lock.

#include "Support/PlatformAbstraction/Registry/RegistryKey.h"
#include "Support/PlatformAbstraction/Registry/RegistryValue.h"

#include <cstdint>
#include <string>

namespace Velmo::Support
{
enum RegistryHive : std::int32_t
{
    REGISTRY_HIVE_CURRENT_USER = 0,
    REGISTRY_HIVE_LOCAL_MACHINE = 1
};

inline constexpr char REGISTRY_VENDOR_FOLDER[] = "Velmo";
inline constexpr char REGISTRY_FILE_NAME[] = "registry.ini";
inline constexpr char REGISTRY_MACHINE_FOLDER_VARIABLE[] = "VELMO_MACHINE_REGISTRY_DIR";

// Every operation returns 0 or an errno value.
class Registry
{
  public:
    // The key's values; ENOENT when neither the key nor a key below it exists (or there is no hive file).
    static int OpenKey(RegistryHive in_hive, const std::string& in_path, RegistryKey& out_key);

    // Creates the key (and the hive's file and folder) when absent.
    static int CreateKey(RegistryHive in_hive, const std::string& in_path);

    // Creates the key when absent and adds the value, or replaces the value of the same name.
    static int SetValue(RegistryHive in_hive, const std::string& in_path, const RegistryValue& in_value);

    // ENOENT when the key or the value is absent.
    static int DeleteValue(RegistryHive in_hive, const std::string& in_path, const std::string& in_name);

    // Removes the key and every key below it; ENOENT when there is none.
    static int DeleteKey(RegistryHive in_hive, const std::string& in_path);

    // Folders that hold the hive files instead of the standard ones (tests use temporary folders); an empty
    // text keeps the standard folder of that hive.
    static void SetHiveDirectories(const std::string& in_currentUserDirectory,
                                   const std::string& in_localMachineDirectory);
    static void ResetHiveDirectories();

    // The folder of the hive's file (no trailing '/'); empty when the user's home cannot be found.
    static std::string GetHiveDirectory(RegistryHive in_hive);
    static std::string GetHiveFilePath(RegistryHive in_hive);

    // Backslash-separated with no leading, trailing or doubled backslash.
    static std::string NormalizeKeyPath(const std::string& in_path);

    // Key and value names (UTF-8) compared as the registry compares them: without regard to case.
    static bool AreNamesEqual(const std::string& in_left, const std::string& in_right);

    // Creates the hive's folder and its missing parents (0700 for the user's hive, 0755 for the machine's);
    // an existing folder is left as it is. Other files of the hive (the data protection keys) live there too.
    static int CreateHiveDirectory(RegistryHive in_hive);

    // Permission bits of a newly written hive file: 0600 for the user's hive, 0644 for the machine's, which
    // every user of the machine must be able to read. A rewritten file keeps its bits.
    static unsigned GetNewFileMode(RegistryHive in_hive) noexcept;
};
} // namespace Velmo::Support
