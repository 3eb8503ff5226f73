#pragma once
// Answers the text and native error code of a message key for a component in a locale: knows which message
// file serves which component, owns one reader per file and locale, caches every message it parses, and
// builds a fallback text (native error code -1) when a message cannot be had. Never throws for a missing
// message.

#include "DSI/DSIMessageCache.h"
#include "DSI/DSIXmlMessageReader.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velmo::DSI
{
class DSIMessageManager
{
  public:
    // The locale of the SDK's own files at start-up, and the one used for any locale that is not a plain
    // language tag.
    static constexpr const char DEFAULT_LOCALE[] = "en-US";

    // Registers the SDK's components (1, 2, 3 "ODBCMessages"; 4 "SQLEngineMessages"; 5 "CSCommonMessages";
    // 7 "ServerMessages"; 11 "OLEDBMessages") and creates their readers for "en-US"; opens nothing.
    explicit DSIMessageManager(bool in_useVendorPrefix);
    ~DSIMessageManager();

    DSIMessageManager(const DSIMessageManager&) = delete;
    DSIMessageManager& operator=(const DSIMessageManager&) = delete;

    // The message, or a fallback text with native error code -1 that says why there is none. A locale that
    // is not a language tag (letters and digits in dash-separated parts, such as "pt-BR") reads as "en-US",
    // so no locale text can reach a file path.
    void GetErrorMessage(const std::string& in_locale, const velmo_wstring& in_key,
                         std::int32_t in_componentId, velmo_wstring& out_text,
                         std::int32_t& out_nativeErrorCode, const std::vector<velmo_wstring>* in_parameters);

    // Serves the components from the base name; a component already registered throws DSIException
    // "DuplicateComponentErr" (IDs before it stay registered). An empty base name is fatal.
    void RegisterMessages(const velmo_wstring& in_baseName, const std::vector<std::int32_t>& in_componentIds);

    // "[" + name + "]"; a new prefix empties the cache when the prefix is in use.
    void SetVendorName(const velmo_wstring& in_vendorName);

    // Empties cache and readers and starts again for "en-US"; registrations and vendor prefix stay.
    void Reset();

    // "['p1', 'p2']"; "[]" for none.
    static velmo_wstring FormatParameterList(const std::vector<velmo_wstring>& in_parameters);

    // True for letters and digits in non-empty parts separated by single dashes.
    static bool IsLanguageTag(const std::string& in_locale);

  private:
    using ReaderMap = std::map<velmo_wstring, AutoPtr<DSIXmlMessageReader>>;

    void FindMessage(const std::string& in_locale, const velmo_wstring& in_key,
                     const std::vector<velmo_wstring>* in_parameters, std::int32_t in_componentId,
                     velmo_wstring& out_text, std::int32_t& out_nativeErrorCode);
    void LoadSdkMessageFiles(const std::string& in_locale);
    ReaderMap& GetLocaleReaders(const std::string& in_locale);
    void BuildFallbackMessage(const velmo_wstring& in_key, const std::vector<velmo_wstring>* in_parameters,
                              std::int32_t in_componentId, const velmo_wstring& in_reason,
                              velmo_wstring& out_text, std::int32_t& out_nativeErrorCode) const;
    const velmo_wstring* GetActivePrefix() const;

    std::map<std::string, ReaderMap> m_localeReaders;
    std::map<std::int32_t, velmo_wstring> m_componentsToFileMap;
    DSIMessageCache m_cache;
    std::set<std::string> m_loadedLocales;
    Support::CriticalSection m_lock;
    velmo_wstring m_vendorPrefix;
    const bool m_useVendorPrefix;
};
} // namespace Velmo::DSI
