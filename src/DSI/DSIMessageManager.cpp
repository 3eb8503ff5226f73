#include "DSI/DSIMessageManager.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Tools/Abort.h"

#include <array>
#include <cctype>

namespace Velmo::DSI
{
using Support::CriticalSectionLock;
using Support::NumberConverter;

namespace
{
struct SdkComponent
{
    std::int32_t m_componentId;
    const char16_t* m_baseName;
};

constexpr std::array<SdkComponent, 7> SDK_COMPONENTS = {{{1, u"ODBCMessages"},
                                                         {2, u"ODBCMessages"},
                                                         {3, u"ODBCMessages"},
                                                         {4, u"SQLEngineMessages"},
                                                         {5, u"CSCommonMessages"},
                                                         {7, u"ServerMessages"},
                                                         {11, u"OLEDBMessages"}}};

// In the order their readers are created.
constexpr std::array<const char16_t*, 5> SDK_BASE_NAMES = {
    {u"ODBCMessages", u"SQLEngineMessages", u"CSCommonMessages", u"ServerMessages", u"OLEDBMessages"}};

bool IsSdkComponent(std::int32_t in_componentId)
{
    return ((1 <= in_componentId) && (in_componentId <= 7)) || (11 == in_componentId);
}
} // namespace

DSIMessageManager::DSIMessageManager(bool in_useVendorPrefix) : m_useVendorPrefix(in_useVendorPrefix)
{
    for (const SdkComponent& component : SDK_COMPONENTS)
        m_componentsToFileMap.emplace(component.m_componentId, velmo_wstring(component.m_baseName));
    LoadSdkMessageFiles(DEFAULT_LOCALE);
}

DSIMessageManager::~DSIMessageManager() = default;

bool DSIMessageManager::IsLanguageTag(const std::string& in_locale)
{
    if (in_locale.empty())
        return false;
    bool isPartEmpty = true;
    for (const char c : in_locale)
    {
        if ('-' == c)
        {
            if (isPartEmpty)
                return false;
            isPartEmpty = true;
        }
        else if (std::isalnum(static_cast<unsigned char>(c)))
        {
            isPartEmpty = false;
        }
        else
        {
            return false;
        }
    }
    return !isPartEmpty;
}

void DSIMessageManager::GetErrorMessage(const std::string& in_locale, const velmo_wstring& in_key,
                                        std::int32_t in_componentId, velmo_wstring& out_text,
                                        std::int32_t& out_nativeErrorCode,
                                        const std::vector<velmo_wstring>* in_parameters)
{
    const std::string locale = IsLanguageTag(in_locale) ? in_locale : std::string(DEFAULT_LOCALE);
    if (m_cache.FindCachedMessage(locale, in_key, in_componentId, out_text, out_nativeErrorCode))
        return;

    try
    {
        // The first read of the settings loads them, which may report a new message-file path and reset this
        // manager: let that happen before any reader is in use, and without holding the manager's lock.
        Support::VelmoSettingReader::ReadSetting(Support::SETTING_ERROR_MESSAGES_PATH);
        FindMessage(locale, in_key, in_parameters, in_componentId, out_text, out_nativeErrorCode);
    }
    catch (...)
    {
        velmo_wstring reason;
        try
        {
            IDriver* driver = DSIDriverSingleton::GetInstance();
            Support::SharedPtr<Support::IMessageSource> source;
            if (nullptr != driver)
                source = driver->GetMessageSource();
            reason = Support::GetCurrentExceptionMessage(source.Get(), locale);
        }
        catch (...)
        {
            reason = Support::GetCurrentExceptionMessage();
        }
        const std::string parameters =
            (nullptr != in_parameters) ? FormatParameterList(*in_parameters).GetAsUTF8() : std::string("[]");
        ERROR_LOG(DSIDriverSingleton::GetDriverLog(), "Velmo::DSI", "DSIMessageManager", "GetErrorMessage",
                  "Exception caught - in_locale='%s' in_messageID='%s' in_messageParameters=%s "
                  "in_sourceComponentID=%d : %s",
                  locale.c_str(), in_key.GetAsUTF8().c_str(), parameters.c_str(), in_componentId,
                  reason.GetAsUTF8().c_str());
        CriticalSectionLock lock(m_lock);
        BuildFallbackMessage(in_key, in_parameters, in_componentId, reason, out_text, out_nativeErrorCode);
    }
}

void DSIMessageManager::FindMessage(const std::string& in_locale, const velmo_wstring& in_key,
                                    const std::vector<velmo_wstring>* in_parameters,
                                    std::int32_t in_componentId, velmo_wstring& out_text,
                                    std::int32_t& out_nativeErrorCode)
{
    CriticalSectionLock lock(m_lock);

    const auto registered = m_componentsToFileMap.find(in_componentId);
    if (m_componentsToFileMap.end() == registered)
    {
        BuildFallbackMessage(in_key, in_parameters, in_componentId,
                             velmo_wstring(u"Invalid source component ID: ") +
                                 NumberConverter::ConvertInt32ToWString(in_componentId),
                             out_text, out_nativeErrorCode);
        return;
    }
    if (m_loadedLocales.end() == m_loadedLocales.find(in_locale))
        LoadSdkMessageFiles(in_locale);

    ReaderMap& readers = GetLocaleReaders(in_locale);
    auto reader = readers.find(registered->second);
    if (readers.end() == reader)
    {
        if (IsSdkComponent(in_componentId))
        {
            if ((DEFAULT_LOCALE != in_locale) &&
                m_cache.FindCachedMessage(DEFAULT_LOCALE, in_key, in_componentId, out_text,
                                          out_nativeErrorCode))
                return;
            BuildFallbackMessage(
                in_key, in_parameters, in_componentId,
                velmo_wstring(u"No message found for the given MessageID/Component combination."), out_text,
                out_nativeErrorCode);
            return;
        }
        reader = readers
                     .emplace(registered->second, AutoPtr<DSIXmlMessageReader>(new DSIXmlMessageReader(
                                                      registered->second, in_locale, true)))
                     .first;
    }

    switch (m_cache.GetErrorMessage(*reader->second, in_locale, in_key, in_componentId, GetActivePrefix(),
                                    out_text, out_nativeErrorCode))
    {
    case DSIMessageCache::MESSAGE_FOUND:
        return;
    case DSIMessageCache::MESSAGE_NOT_IN_FILE:
    {
        const velmo_wstring& path = reader->second->GetOpenedFilePath();
        if (path.IsNull())
            VELMO_FATAL("A message file was read but has no path.");
        BuildFallbackMessage(in_key, in_parameters, in_componentId,
                             velmo_wstring(u"Message not found in file ") + path, out_text,
                             out_nativeErrorCode);
        return;
    }
    case DSIMessageCache::FILE_NOT_OPENED:
    {
        const std::vector<velmo_wstring> paths = reader->second->GetCandidatePaths(true);
        BuildFallbackMessage(in_key, in_parameters, in_componentId,
                             velmo_wstring(u"Could not open error message files - Check that ") +
                                 velmo_wstring::Join(paths.begin(), paths.end(), velmo_wstring(u" or ")) +
                                 velmo_wstring(u" exists and are accessible."),
                             out_text, out_nativeErrorCode);
        return;
    }
    default:
        VELMO_FATAL("Invalid enum value");
    }
}

void DSIMessageManager::BuildFallbackMessage(const velmo_wstring& in_key,
                                             const std::vector<velmo_wstring>* in_parameters,
                                             std::int32_t in_componentId, const velmo_wstring& in_reason,
                                             velmo_wstring& out_text, std::int32_t& out_nativeErrorCode) const
{
    velmo_wstring text(velmo_wstring::GetEmptyString());
    if (const velmo_wstring* prefix = GetActivePrefix())
        text += *prefix;
    text +=
        velmo_wstring(u"[DSI] An error occurred while attempting to retrieve the error message for key '");
    text += in_key;
    if (nullptr != in_parameters)
    {
        text += velmo_wstring(u"' with message parameters ");
        text += FormatParameterList(*in_parameters);
        text += velmo_wstring(u" and component ID ");
    }
    else
    {
        text += velmo_wstring(u"' and component ID ");
    }
    text += NumberConverter::ConvertInt32ToWString(in_componentId);
    text += velmo_wstring(u": ");
    text += in_reason;
    out_text = std::move(text);
    out_nativeErrorCode = -1;
}

velmo_wstring DSIMessageManager::FormatParameterList(const std::vector<velmo_wstring>& in_parameters)
{
    velmo_wstring text(u"[");
    for (std::size_t i = 0; i < in_parameters.size(); ++i)
    {
        if (0 != i)
            text += velmo_wstring(u", ");
        text += velmo_wstring(u"'") + in_parameters[i] + velmo_wstring(u"'");
    }
    text += velmo_wstring(u"]");
    return text;
}

void DSIMessageManager::RegisterMessages(const velmo_wstring& in_baseName,
                                         const std::vector<std::int32_t>& in_componentIds)
{
    VELMO_ASSERT(!in_baseName.IsEmpty());
    CriticalSectionLock lock(m_lock);
    for (const std::int32_t componentId : in_componentIds)
    {
        const auto inserted = m_componentsToFileMap.emplace(componentId, in_baseName);
        if (!inserted.second)
        {
            VELMO_THROW(DSIException(
                Support::DIAG_GENERAL_ERROR, velmo_wstring(u"DuplicateComponentErr"),
                {NumberConverter::ConvertInt32ToWString(componentId), in_baseName, inserted.first->second}));
        }
    }
}

void DSIMessageManager::SetVendorName(const velmo_wstring& in_vendorName)
{
    const velmo_wstring prefix = velmo_wstring(u"[") + in_vendorName + velmo_wstring(u"]");
    CriticalSectionLock lock(m_lock);
    if (prefix == m_vendorPrefix)
        return;
    m_vendorPrefix = prefix;
    if (m_useVendorPrefix)
        Reset();
}

void DSIMessageManager::Reset()
{
    CriticalSectionLock lock(m_lock);
    m_cache.Clear();
    m_localeReaders.clear();
    m_loadedLocales.clear();
    LoadSdkMessageFiles(DEFAULT_LOCALE);
}

void DSIMessageManager::LoadSdkMessageFiles(const std::string& in_locale)
{
    ReaderMap& readers = GetLocaleReaders(in_locale);
    for (const char16_t* baseName : SDK_BASE_NAMES)
    {
        const velmo_wstring name(baseName);
        readers[name].Reset(new DSIXmlMessageReader(name, in_locale, true));
    }
    m_loadedLocales.insert(in_locale);
}

DSIMessageManager::ReaderMap& DSIMessageManager::GetLocaleReaders(const std::string& in_locale)
{
    return m_localeReaders[in_locale];
}

const velmo_wstring* DSIMessageManager::GetActivePrefix() const
{
    return (m_useVendorPrefix && !m_vendorPrefix.IsNull()) ? &m_vendorPrefix : nullptr;
}
} // namespace Velmo::DSI
