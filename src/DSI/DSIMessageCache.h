#pragma once
// Every message text parsed from the message files so far, by locale, component and key. Never evicted:
// emptied only by Clear (a new vendor prefix or a new message-file path).

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <map>
#include <string>

namespace Velmo::DSI
{
using Support::velmo_wstring;

class DSIXmlMessageReader;

class DSIMessageCache
{
  public:
    // What GetErrorMessage found.
    enum LookupResult : std::int32_t
    {
        MESSAGE_FOUND = 0,
        MESSAGE_NOT_IN_FILE = 1,
        FILE_NOT_OPENED = 2
    };

    struct Entry
    {
        // Complete, vendor prefix included.
        velmo_wstring m_text;
        std::int32_t m_nativeErrorCode = 0;
    };

    // Component ID -> message key -> entry: the messages of one locale.
    using MessageTable = std::map<std::int32_t, std::map<velmo_wstring, Entry>>;

    // Under the cache lock: the cached message, else the reader parses on until it meets the message or the
    // end of its file. Exceptions of the reader pass through.
    LookupResult GetErrorMessage(DSIXmlMessageReader& io_reader, const std::string& in_locale,
                                 const velmo_wstring& in_key, std::int32_t in_componentId,
                                 const velmo_wstring* in_vendorPrefix, velmo_wstring& out_text,
                                 std::int32_t& out_nativeErrorCode);

    // Lookup only, under the cache lock.
    bool FindCachedMessage(const std::string& in_locale, const velmo_wstring& in_key,
                           std::int32_t in_componentId, velmo_wstring& out_text,
                           std::int32_t& out_nativeErrorCode);

    // Empties the messages of every locale.
    void Clear();

    // The table of a locale, created when absent; the caller holds the cache lock.
    MessageTable& GetMessageTable(const std::string& in_locale);

  private:
    bool Find(const std::string& in_locale, const velmo_wstring& in_key, std::int32_t in_componentId,
              velmo_wstring& out_text, std::int32_t& out_nativeErrorCode) const;

    std::map<std::string, MessageTable> m_locales;
    Support::CriticalSection m_lock;
};
} // namespace Velmo::DSI
