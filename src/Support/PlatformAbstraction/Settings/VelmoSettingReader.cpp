#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/StartupInitException.h"
#include "Support/LibraryStatic.h"
#include "Support/NarrowStringUtils.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Settings/ConfigurationMap.h"
#include "Support/PlatformAbstraction/Settings/IniFileConfigurationReader.h"
#include "Support/PlatformAbstraction/Settings/KeyComparator.h"
#include "Support/PlatformAbstraction/Settings/RegistryConfigurationReader.h"
#include "Support/PlatformAbstraction/Settings/VelmoOptimizedEncoderListener.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/Variant.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace Velmo::Support
{
namespace
{
using SettingCache = std::map<std::string, std::string, KeyComparator>;
using ListenerMap = std::map<std::string, std::vector<ISettingListener*>, KeyComparator>;

constexpr char16_t REGISTRY_SOFTWARE_PREFIX[] = u"SOFTWARE\\";
constexpr char DEFAULT_TEMP_DIRECTORY[] = "/tmp";
constexpr char DEFAULT_LOG_PATH[] = ".";

// Its address stands for this library: the default module handle.
const char s_moduleAnchor = 0;

velmo_wstring Utf8ToWString(const std::string& in_text)
{
    if (in_text.size() > static_cast<std::size_t>(INT32_MAX))
        VELMO_THROW(std::length_error("Setting text too long"));
    return velmo_wstring::FromUTF8(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}

bool IsTrueByVariantRules(const std::string& in_value)
{
    return Variant(Utf8ToWString(in_value)).GetBoolValue();
}
} // namespace

struct VelmoSettingReader::State
{
    State() { Internal_Clear(*this); }

    // Made before the rest and kept until the unload, like the state itself.
    CriticalSection m_lock;
    std::int32_t m_keyComparatorKind = KEY_COMPARATOR_ASCII_CASE_INSENSITIVE;
    SettingCache m_cache{KeyComparator::ForKind(KEY_COMPARATOR_ASCII_CASE_INSENSITIVE)};
    velmo_wstring m_iniFileName;
    velmo_wstring m_branding;
    ModuleHandle m_moduleHandle = nullptr;
    velmo_wstring m_sectionName;
    ListenerMap m_listeners{KeyComparator::ForKind(KEY_COMPARATOR_ASCII_CASE_INSENSITIVE)};
    bool m_isLoaded = false;
    // Set while the settings load: a listener that reads a setting then gets what is cached so far instead of
    // starting the load again (and again).
    bool m_isLoading = false;
    std::string m_defaultDriverLocale;
    VelmoOptimizedEncoderListener m_encoderListener;
};

VelmoSettingReader::State& VelmoSettingReader::GetState()
{
    // Kept until the unload: the unload handling still reads settings while static objects are destroyed.
    static constinit LibraryStatic<State> s_state;
    return s_state.Get();
}

// ---- Reading

std::string VelmoSettingReader::ReadSetting(const std::string& in_key)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    return Internal_ReadSetting(state, in_key);
}

std::string VelmoSettingReader::Internal_ReadSetting(State& io_state, const std::string& in_valueName)
{
    VELMO_ASSERT(!in_valueName.empty());
    if (!io_state.m_isLoaded && !io_state.m_isLoading)
        Internal_Load(io_state);

    const SettingCache::const_iterator found = io_state.m_cache.find(in_valueName);
    if (io_state.m_cache.end() != found)
        return found->second;
    // Remember the miss.
    Internal_SetSetting(io_state, in_valueName, std::string());
    return std::string();
}

void VelmoSettingReader::Internal_Load(State& io_state)
{
    struct LoadingFlag
    {
        bool& m_flag;
        explicit LoadingFlag(bool& io_flag) : m_flag(io_flag) { m_flag = true; }
        ~LoadingFlag() { m_flag = false; }
    } loading(io_state.m_isLoading);

    ConfigurationMap settings(
        CaseInsensitiveWStringLess((KEY_COMPARATOR_CASE_FOLDED == io_state.m_keyComparatorKind) ? 1 : 0));

    IniFileConfigurationReader iniReader(false, io_state.m_moduleHandle);
    bool isFromRegistry = false;
    if (!iniReader.LoadConfiguration(settings, io_state.m_iniFileName, &io_state.m_sectionName))
    {
        const velmo_wstring keyPath = velmo_wstring(REGISTRY_SOFTWARE_PREFIX) + io_state.m_branding;
        RegistryConfigurationReader registryReader(false);
        registryReader.LoadConfiguration(settings, velmo_wstring::GetEmptyString(), keyPath,
                                         &io_state.m_sectionName, false);
        isFromRegistry = true;
    }

    for (const auto& [key, value] : settings)
    {
        const std::string name = key.GetAsUTF8();
        if (name.empty())
        {
            VELMO_TRACE(1, "Config setting with empty name returned from %s, with value \"%s\"",
                        isFromRegistry ? "registry" : "INI file", value.GetStringValue().c_str());
            continue;
        }
        Internal_SetSetting(io_state, name, value.GetStringValue());
    }
    io_state.m_isLoaded = true;
}

void VelmoSettingReader::Internal_SetSetting(State& io_state, const std::string& in_name,
                                             const std::string& in_value)
{
    VELMO_ASSERT(!in_name.empty());
    const SettingCache::iterator entry = io_state.m_cache.try_emplace(in_name).first;
    if (entry->second == in_value)
        return;

    const ListenerMap::const_iterator registered = io_state.m_listeners.find(in_name);
    if (io_state.m_listeners.end() != registered)
    {
        // Listeners run under the lock and may register or unregister listeners: walk a copy.
        const std::vector<ISettingListener*> listeners = registered->second;
        const std::string oldValue = entry->second;
        for (auto vecIt = listeners.begin(); vecIt != listeners.end(); ++vecIt)
        {
            VELMO_ASSERT(*vecIt);
            (*vecIt)->OnSettingChanged(in_name, oldValue, in_value);
        }
    }
    entry->second = in_value;
}

std::string VelmoSettingReader::ReadSettingNoThrow(State& io_state, const std::string& in_key)
{
    try
    {
        return Internal_ReadSetting(io_state, in_key);
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return std::string();
    }
}

// ---- Typed getters

EncodingType VelmoSettingReader::GetAppCharEncoding()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);

    std::string text;
    if (char* const variable = velmo_getenv(SETTING_APP_ANSI_ENCODING_VARIABLE))
    {
        text = variable;
        std::free(variable);
    }
    else
    {
        text = ReadSettingNoThrow(state, SETTING_ANSI_ENCODING);
    }

    if (text.empty())
    {
        Platform::LogToStdErr("VelmoSettingReader::GetAppCharEncoding(): Failed to read setting.");
        return ENC_INVALID;
    }
    if ("UTF-16" == text)
    {
        Platform::LogToStdErr("VelmoSettingReader::GetAppCharEncoding(): UTF-16LE");
        return ENC_UTF16_LE;
    }
    if ("UTF-32" == text)
    {
        Platform::LogToStdErr("VelmoSettingReader::GetAppCharEncoding(): UTF-32LE");
        return ENC_UTF32_LE;
    }

    EncodingType encoding = ENC_INVALID;
    try
    {
        encoding = ICUUtils::GetEncodingEnum(text.c_str());
    }
    catch (const ErrorException&)
    {
        encoding = ENC_INVALID;
    }
    if (ENC_INVALID == encoding)
    {
        const std::string message = FormatString(
            "VelmoSettingReader::GetAppCharEncoding(): \"%s\" is not a legal encoding.", text.c_str());
        Platform::LogToStdErr(message);
        VELMO_THROW(StartupInitException(Utf8ToWString(message)));
    }
    Platform::LogToStdErr(std::string("VelmoSettingReader::GetAppCharEncoding(): ") +
                          ICUUtils::GetEncoding(encoding));
    return encoding;
}

EncodingType VelmoSettingReader::GetDriverManagerEncoding()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);

    const std::string text = ReadSettingNoThrow(state, SETTING_DRIVER_MANAGER_ENCODING);
    if (text.empty())
    {
        Platform::LogToStdErr(
            "VelmoSettingReader::GetDriverManagerEncoding(): DriverManagerEncoding setting not "
            "loaded, using default: UTF-16_LE.");
        return ENC_UTF16_LE;
    }
    if ("UTF-8" == text)
    {
        Platform::LogToStdErr("VelmoSettingReader::GetDriverManagerEncoding(): UTF-8");
        return ENC_UTF8;
    }
    if ("UTF-16" == text)
    {
        Platform::LogToStdErr("VelmoSettingReader::GetDriverManagerEncoding(): UTF-16LE");
        return ENC_UTF16_LE;
    }
    if ("UTF-32" == text)
    {
        Platform::LogToStdErr("VelmoSettingReader::GetDriverManagerEncoding(): UTF-32LE");
        return ENC_UTF32_LE;
    }
    const std::string message = FormatString(
        "VelmoSettingReader::GetDriverManagerEncoding(): \"%s\" is not a legal encoding.", text.c_str());
    Platform::LogToStdErr(message);
    VELMO_THROW(StartupInitException(Utf8ToWString(message)));
}

std::string VelmoSettingReader::GetDriverLocale()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    try
    {
        std::string locale = Internal_ReadSetting(state, SETTING_DRIVER_LOCALE);
        if (!locale.empty())
            return locale;
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    return state.m_defaultDriverLocale;
}

bool VelmoSettingReader::GetEnableODBCHandleValidation()
{
    return IsTrueByVariantRules(ReadSetting(SETTING_ENABLE_ODBC_HANDLE_VALIDATION));
}

std::string VelmoSettingReader::GetErrorMessagesPath(const std::string& in_defaultDirectory)
{
    const std::string value = ReadSetting(SETTING_ERROR_MESSAGES_PATH);
    if (value.empty())
        return EnsureTrailingSeparator(in_defaultDirectory);
    if (IsRelativePath(value))
        return EnsureTrailingSeparator(EnsureTrailingSeparator(in_defaultDirectory) + value);
    return EnsureTrailingSeparator(value);
}

std::string VelmoSettingReader::GetLogPath()
{
    const std::string value = ReadSetting(SETTING_LOG_PATH);
    return EnsureTrailingSeparator(value.empty() ? std::string(DEFAULT_LOG_PATH) : value);
}

std::string VelmoSettingReader::GetSwapFilePath()
{
    std::string value = ReadSetting(SETTING_SWAP_FILE_PATH);
    if (value.empty())
    {
        if (char* const variable = velmo_getenv("TMPDIR"))
        {
            value = variable;
            std::free(variable);
        }
        if (value.empty())
            value = DEFAULT_TEMP_DIRECTORY;
    }
    return EnsureTrailingSeparator(value);
}

bool VelmoSettingReader::GetTraceToStdErr()
{
    return "1" == ReadSetting(SETTING_TRACE_TO_STDERR);
}

bool VelmoSettingReader::GetUseLogPrefix()
{
    const std::string value = ReadSetting(SETTING_USE_LOG_PREFIX);
    return ("1" == value) || EqualsIgnoreCase(value, "true");
}

std::string VelmoSettingReader::GetEncryptSwapFile()
{
    return ReadSetting(SETTING_ENCRYPT_SWAP_FILE);
}

std::string VelmoSettingReader::GetLogFileCount()
{
    return ReadSetting(SETTING_LOG_FILE_COUNT);
}

std::string VelmoSettingReader::GetLogFileSize()
{
    return ReadSetting(SETTING_LOG_FILE_SIZE);
}

std::string VelmoSettingReader::GetLogLevel()
{
    return ReadSetting(SETTING_LOG_LEVEL);
}

std::string VelmoSettingReader::GetLogNamespace()
{
    return ReadSetting(SETTING_LOG_NAMESPACE);
}

std::string VelmoSettingReader::GetLogType()
{
    return ReadSetting(SETTING_LOG_TYPE);
}

std::string VelmoSettingReader::GetMemoryManagerStrategy()
{
    return ReadSetting(SETTING_MEMORY_MANAGER_STRATEGY);
}

std::string VelmoSettingReader::GetMemoryManagerMemoryLimit()
{
    return ReadSetting(SETTING_MEMORY_MANAGER_MEMORY_LIMIT);
}

std::string VelmoSettingReader::GetMemoryManagerThresholdPercent()
{
    return ReadSetting(SETTING_MEMORY_MANAGER_THRESHOLD_PERCENT);
}

std::string VelmoSettingReader::GetMemoryManagerSwapDiskLimit()
{
    return ReadSetting(SETTING_MEMORY_MANAGER_SWAP_DISK_LIMIT);
}

std::string VelmoSettingReader::EnsureTrailingSeparator(const std::string& in_path)
{
    if (in_path.empty() || ('/' == in_path.back()))
        return in_path;
    return in_path + '/';
}

// ---- Set-up

void VelmoSettingReader::TraceIfLoaded(const State& in_state, const char* in_operation)
{
    if (in_state.m_isLoaded)
    {
        VELMO_TRACE(
            1, "VelmoSettingReader::%s(): settings already loaded; the change takes effect after Clear()",
            in_operation);
    }
}

void VelmoSettingReader::SetConfiguration(const velmo_wstring& in_iniFileName,
                                          const velmo_wstring& in_branding,
                                          const velmo_wstring& in_sectionName)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    TraceIfLoaded(state, "SetConfiguration");
    state.m_iniFileName = in_iniFileName;
    state.m_branding = in_branding;
    state.m_sectionName = in_sectionName;
    WStringConverterRegistry::SetAppCharEncodingSource(&VelmoSettingReader::GetAppCharEncoding);
}

void VelmoSettingReader::SetIniFileName(const velmo_wstring& in_iniFileName)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    TraceIfLoaded(state, "SetIniFileName");
    state.m_iniFileName = in_iniFileName;
}

velmo_wstring VelmoSettingReader::GetIniFileName()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    return state.m_iniFileName;
}

void VelmoSettingReader::SetBranding(const velmo_wstring& in_branding)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    TraceIfLoaded(state, "SetBranding");
    state.m_branding = in_branding;
}

void VelmoSettingReader::SetModuleHandle(ModuleHandle in_moduleHandle)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    TraceIfLoaded(state, "SetModuleHandle");
    state.m_moduleHandle = in_moduleHandle;
}

bool VelmoSettingReader::IsLoaded()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    return state.m_isLoaded;
}

// ---- Key order and listeners

void VelmoSettingReader::OverrideKeyComparator(std::int32_t in_kind)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    Internal_OverrideKeyComparator(state, in_kind);
}

void VelmoSettingReader::Internal_OverrideKeyComparator(State& io_state, std::int32_t in_kind)
{
    if (in_kind == io_state.m_keyComparatorKind)
        return;
    const KeyComparator comparator = KeyComparator::ForKind(in_kind);

    // The first of a group of keys that the new order treats as one wins.
    SettingCache cache(io_state.m_cache.begin(), io_state.m_cache.end(), comparator);
    ListenerMap listeners(io_state.m_listeners.begin(), io_state.m_listeners.end(), comparator);
    if (cache.size() < io_state.m_cache.size())
        VELMO_THROW(std::runtime_error("Overriding key comparator merged existing settings!"));
    if (listeners.size() < io_state.m_listeners.size())
        VELMO_FATAL("Should never happen.");

    io_state.m_cache.swap(cache);
    io_state.m_listeners.swap(listeners);
    io_state.m_keyComparatorKind = in_kind;
}

void VelmoSettingReader::RegisterListener(ISettingListener* in_listener, const std::string& in_key)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    Internal_RegisterListener(state, in_listener, in_key);
}

void VelmoSettingReader::Internal_RegisterListener(State& io_state, ISettingListener* in_listener,
                                                   const std::string& in_key)
{
    std::vector<ISettingListener*>& listeners = io_state.m_listeners[in_key];
    if (listeners.end() != std::find(listeners.begin(), listeners.end(), in_listener))
        VELMO_FATAL("Attempted to register same <Listener, Key> combination twice.");
    listeners.push_back(in_listener);
}

void VelmoSettingReader::UnregisterListener(ISettingListener* in_listener, const std::string& in_key)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    Internal_UnregisterListener(state, in_listener, in_key);
}

void VelmoSettingReader::Internal_UnregisterListener(State& io_state, ISettingListener* in_listener,
                                                     const std::string& in_key)
{
    const ListenerMap::iterator entry = io_state.m_listeners.find(in_key);
    if (io_state.m_listeners.end() == entry)
        VELMO_FATAL(
            "Attempted to unregister <Listener, Key> combination which wasn't registered. (No listeners on "
            "that key)");
    std::vector<ISettingListener*>& listeners = entry->second;
    const auto found = std::find(listeners.begin(), listeners.end(), in_listener);
    if (listeners.end() == found)
        VELMO_FATAL("Attempted to unregister <Listener, Key> combination which wasn't registered.");
    *found = listeners.back();
    listeners.pop_back();
}

// ---- Reset

void VelmoSettingReader::Clear()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_lock);
    Internal_Clear(state);
}

void VelmoSettingReader::Internal_Clear(State& io_state)
{
    io_state.m_keyComparatorKind = KEY_COMPARATOR_ASCII_CASE_INSENSITIVE;
    io_state.m_cache = SettingCache(KeyComparator::ForKind(KEY_COMPARATOR_ASCII_CASE_INSENSITIVE));
    io_state.m_isLoaded = false;
    io_state.m_isLoading = false;
    io_state.m_iniFileName = velmo_wstring::GetEmptyString();
    io_state.m_branding = velmo_wstring::GetEmptyString();
    io_state.m_sectionName = velmo_wstring::GetEmptyString();
    io_state.m_moduleHandle = &s_moduleAnchor;
    io_state.m_defaultDriverLocale = DEFAULT_DRIVER_LOCALE;
    io_state.m_listeners = ListenerMap(KeyComparator::ForKind(KEY_COMPARATOR_ASCII_CASE_INSENSITIVE));
    Internal_RegisterListener(io_state, &io_state.m_encoderListener,
                              SETTING_DISABLE_OPTIMIZED_ENCODING_CONVERTER);
    // Until the start-up configures the reader again, velmo_wstring must not latch an unconfigured source.
    WStringConverterRegistry::SetAppCharEncodingSource(nullptr);
}
} // namespace Velmo::Support
