#include "DSI/DSIMessageCache.h"

#include "DSI/DSIXmlMessageReader.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::CriticalSectionLock;

DSIMessageCache::LookupResult
DSIMessageCache::GetErrorMessage(DSIXmlMessageReader& io_reader, const std::string& in_locale,
                                 const velmo_wstring& in_key, std::int32_t in_componentId,
                                 const velmo_wstring* in_vendorPrefix, velmo_wstring& out_text,
                                 std::int32_t& out_nativeErrorCode)
{
    CriticalSectionLock lock(m_lock);
    if (Find(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
        return MESSAGE_FOUND;

    bool found = false;
    if (!io_reader.ReadUntilMessage(in_key, in_componentId, in_vendorPrefix, *this, found))
        return FILE_NOT_OPENED;
    if (!found)
        return MESSAGE_NOT_IN_FILE;
    if (!Find(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode))
        VELMO_FATAL("Should never happen.");
    return MESSAGE_FOUND;
}

bool DSIMessageCache::FindCachedMessage(const std::string& in_locale, const velmo_wstring& in_key,
                                        std::int32_t in_componentId, velmo_wstring& out_text,
                                        std::int32_t& out_nativeErrorCode)
{
    CriticalSectionLock lock(m_lock);
    return Find(in_locale, in_key, in_componentId, out_text, out_nativeErrorCode);
}

void DSIMessageCache::Clear()
{
    CriticalSectionLock lock(m_lock);
    for (auto& locale : m_locales)
        locale.second.clear();
}

DSIMessageCache::MessageTable& DSIMessageCache::GetMessageTable(const std::string& in_locale)
{
    return m_locales[in_locale];
}

bool DSIMessageCache::Find(const std::string& in_locale, const velmo_wstring& in_key,
                           std::int32_t in_componentId, velmo_wstring& out_text,
                           std::int32_t& out_nativeErrorCode) const
{
    const auto locale = m_locales.find(in_locale);
    if (m_locales.end() == locale)
        return false;
    const auto component = locale->second.find(in_componentId);
    if (locale->second.end() == component)
        return false;
    const auto entry = component->second.find(in_key);
    if (component->second.end() == entry)
        return false;
    out_text = entry->second.m_text;
    out_nativeErrorCode = entry->second.m_nativeErrorCode;
    return true;
}
} // namespace Velmo::DSI
