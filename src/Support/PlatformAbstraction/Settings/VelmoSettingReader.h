#pragma once
// Driver-wide settings for the whole process. They are loaded once, at the first question, from the INI file
// of the driver (section named by the configuration; a relative file name is looked for in the driver
// library's directory) or, when that file cannot be opened, from the registry key
// SOFTWARE\<branding>\<section> of the current user, else of the machine; then they are answered from a cache
// until Clear. The source is fixed by the first read: the start-up must set the INI file name, branding and
// module handle before anything reads a setting. Keys and values are UTF-8; an absent key reads as the empty
// string. Every operation holds one re-entrant process-wide lock for its whole duration.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/Settings/ISettingListener.h"
#include "Support/PlatformAbstraction/Settings/ModuleHandle.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>

namespace Velmo::Support
{
// Environment variable that replaces "ANSIENCODING" when it exists, even empty.
inline constexpr const char* SETTING_APP_ANSI_ENCODING_VARIABLE = "VELMO_APP_ANSI_ENCODING";

inline constexpr const char* SETTING_ANSI_ENCODING = "ANSIENCODING";
inline constexpr const char* SETTING_DRIVER_MANAGER_ENCODING = "DRIVERMANAGERENCODING";
inline constexpr const char* SETTING_DRIVER_LOCALE = "DriverLocale";
inline constexpr const char* SETTING_ENABLE_ODBC_HANDLE_VALIDATION = "EnableODBCHandleValidation";
inline constexpr const char* SETTING_ENCRYPT_SWAP_FILE = "EncryptSwapFile";
inline constexpr const char* SETTING_ERROR_MESSAGES_PATH = "ERRORMESSAGESPATH";
inline constexpr const char* SETTING_LOG_FILE_COUNT = "LogFileCount";
inline constexpr const char* SETTING_LOG_FILE_SIZE = "LogFileSize";
inline constexpr const char* SETTING_LOG_LEVEL = "LogLevel";
inline constexpr const char* SETTING_LOG_NAMESPACE = "LogNamespace";
inline constexpr const char* SETTING_LOG_PATH = "LogPath";
inline constexpr const char* SETTING_LOG_TYPE = "LogType";
inline constexpr const char* SETTING_MEMORY_MANAGER_STRATEGY = "MemoryManagerStrategy";
inline constexpr const char* SETTING_MEMORY_MANAGER_MEMORY_LIMIT = "MemoryManagerMemoryLimit";
inline constexpr const char* SETTING_MEMORY_MANAGER_THRESHOLD_PERCENT = "MemoryManagerThresholdPercent";
inline constexpr const char* SETTING_MEMORY_MANAGER_SWAP_DISK_LIMIT = "MemoryManagerSwapDiskLimit";
inline constexpr const char* SETTING_SWAP_FILE_PATH = "SWAPFILEPATH";
inline constexpr const char* SETTING_TRACE_TO_STDERR = "TRACETOSTDERR";
inline constexpr const char* SETTING_USE_LOG_PREFIX = "UseLogPrefix";
inline constexpr const char* SETTING_DISABLE_OPTIMIZED_ENCODING_CONVERTER =
    "DisableOptimizedEncodingConverter";

inline constexpr const char* DEFAULT_DRIVER_LOCALE = "en-US";

class VelmoSettingReader
{
  public:
    // The value of the key; the empty string when no source defines it (the miss is cached too). An empty key
    // is fatal. A malformed INI file or unreadable registry key throws and leaves the settings unloaded.
    static std::string ReadSetting(const std::string& in_key);

    // The application (ANSI) encoding: "VELMO_APP_ANSI_ENCODING" when set, else "ANSIENCODING"; ENC_INVALID
    // when empty. "UTF-16" and "UTF-32" give the little-endian forms; any other name goes through the
    // encoding table. An unknown name throws StartupInitException.
    static EncodingType GetAppCharEncoding();
    // "DRIVERMANAGERENCODING": exactly "UTF-8", "UTF-16" or "UTF-32" (little-endian); UTF-16LE when empty.
    // Anything else throws StartupInitException.
    static EncodingType GetDriverManagerEncoding();

    // "DriverLocale", else "en-US" (also when reading fails).
    static std::string GetDriverLocale();
    static bool GetEnableODBCHandleValidation();
    // "ERRORMESSAGESPATH": an absolute value as it is, a relative one below in_defaultDirectory, none gives
    // in_defaultDirectory; always with a trailing separator.
    static std::string GetErrorMessagesPath(const std::string& in_defaultDirectory);
    // "LogPath", else "."; with a trailing separator.
    static std::string GetLogPath();
    // "SWAPFILEPATH", else $TMPDIR, else /tmp; with a trailing separator.
    static std::string GetSwapFilePath();
    // True only for exactly "1".
    static bool GetTraceToStdErr();
    // True for "true" in any letter case or "1".
    static bool GetUseLogPrefix();

    // Raw values.
    static std::string GetEncryptSwapFile();
    static std::string GetLogFileCount();
    static std::string GetLogFileSize();
    static std::string GetLogLevel();
    static std::string GetLogNamespace();
    static std::string GetLogType();
    static std::string GetMemoryManagerStrategy();
    static std::string GetMemoryManagerMemoryLimit();
    static std::string GetMemoryManagerThresholdPercent();
    static std::string GetMemoryManagerSwapDiskLimit();

    // Set-up by the start-up. Once loaded, a new name, branding, section or handle takes effect only after
    // Clear. SetConfiguration also makes this reader the source of velmo_wstring's application encoding.
    static void SetConfiguration(const velmo_wstring& in_iniFileName, const velmo_wstring& in_branding,
                                 const velmo_wstring& in_sectionName);
    static void SetIniFileName(const velmo_wstring& in_iniFileName);
    static velmo_wstring GetIniFileName();
    static void SetBranding(const velmo_wstring& in_branding);
    static void SetModuleHandle(ModuleHandle in_moduleHandle);

    // KeyComparatorKind 0, 1 or 2 (else fatal). Throws std::runtime_error, changing nothing, when the new
    // order would merge cached keys.
    static void OverrideKeyComparator(std::int32_t in_kind);

    // Registering the same pair twice, or unregistering an unknown pair, is fatal. Not owned.
    static void RegisterListener(ISettingListener* in_listener, const std::string& in_key);
    static void UnregisterListener(ISettingListener* in_listener, const std::string& in_key);

    // Back to the state at load: nothing loaded, no names, the module handle of this library, the built-in
    // listener only; velmo_wstring no longer asks this reader for the application encoding.
    static void Clear();

    // True once the settings have been loaded (until Clear).
    static bool IsLoaded();

    // Empty stays empty; otherwise the path ends with exactly one '/' more than it had unless it ends in '/'.
    static std::string EnsureTrailingSeparator(const std::string& in_path);

  private:
    struct State;
    static State& GetState();

    static std::string Internal_ReadSetting(State& io_state, const std::string& in_key);
    static void Internal_Load(State& io_state);
    static void Internal_SetSetting(State& io_state, const std::string& in_name, const std::string& in_value);
    static void Internal_RegisterListener(State& io_state, ISettingListener* in_listener,
                                          const std::string& in_key);
    static void Internal_UnregisterListener(State& io_state, ISettingListener* in_listener,
                                            const std::string& in_key);
    static void Internal_OverrideKeyComparator(State& io_state, std::int32_t in_kind);
    static void Internal_Clear(State& io_state);
    // Reads a setting for an encoding getter: a failure is traced and gives the empty string.
    static std::string ReadSettingNoThrow(State& io_state, const std::string& in_key);
    static void TraceIfLoaded(const State& in_state, const char* in_operation);
};
} // namespace Velmo::Support
