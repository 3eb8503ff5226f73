#pragma once
// A string cache kept in memory and mirrored in a text file that every driver process of the user shares.

#include "DriverSupport/GeneralUtils/DSStringMemoryCache.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Support
{
class TextFile;
}

namespace Velmo::DriverSupport
{
// The file holds one line per entry: expiry (decimal seconds since 1970 UTC), delimiter, key, delimiter,
// value, "\r\n"; latest expiry first. It is opened only under an exclusive whole-file lock, merged into
// memory and rewritten from it; a file with any malformed line is emptied. Keys and values holding the
// delimiter, a carriage return or a line feed are refused, since they could not be read back. The file must
// be a regular file of the current user that no one else may access (a file made here is created so, never
// through a symbolic link); any other file is left untouched and counts as a failed attempt to open it.
// Lookups, stores and syncs never throw: failures are logged and give false (or leave the file as it was).
class DSStringFileCache : public DSStringCache
{
  public:
    // in_attempts: how often a sync tries to open and lock the file (0: never).
    DSStringFileCache(const Support::velmo_wstring& in_path, Support::ILogger* in_log, bool in_maskKeys,
                      bool in_maskValues, bool in_logDestruction, std::int32_t in_attempts,
                      char in_delimiter);
    ~DSStringFileCache() override;

    // Looks in memory first; a miss, or a hit after a change in memory, syncs with the file.
    bool GetValue(const std::string& in_key, std::string& out_value, std::uint64_t& out_expiry) override;

    // Stores in memory, then syncs with the file; true once memory took the value, whatever the sync did.
    bool SetValue(const std::string& in_key, const std::string& in_value, std::uint64_t in_expiry) override;

    // The file, open for reading and appending and exclusively locked; null after in_attempts failures, each
    // but the last followed by a random pause of 50 to 349 milliseconds.
    static Support::AutoPtr<Support::TextFile>
    OpenTextFileAndObtainLock(const Support::velmo_wstring& in_path, Support::ILogger* in_log,
                              std::int32_t in_attempts);

    // Replaces out_entries with the file's entries, read from its current position. A malformed line empties
    // the file and gives false, with out_entries unchanged.
    bool ReadFromCacheFile(Support::TextFile& in_file, DSStringCacheEntries& out_entries);

    // Replaces the file's contents with the entries, in their order.
    void WriteToCacheFile(Support::TextFile& in_file, const DSStringCacheEntries& in_entries);

    // Merges the file into memory and writes memory back to the file.
    void SyncMemoryCacheWithFileCache();

  private:
    // True when the text can stand in a line of the file.
    bool IsStorable(const std::string& in_text) const;

    DSStringMemoryCache m_memoryCache;
    Support::CriticalSection m_lock;
    Support::velmo_wstring m_path;
    std::int32_t m_attempts;
    char m_delimiter;
};
} // namespace Velmo::DriverSupport
