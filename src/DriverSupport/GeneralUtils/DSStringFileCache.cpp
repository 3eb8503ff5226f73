#include "DriverSupport/GeneralUtils/DSStringFileCache.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Files/TextFile.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Tools/Trace.h"

#include <chrono>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Velmo::DriverSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::DriverSupport";
constexpr const char* CLS = "DSStringFileCache";
constexpr std::int64_t FIELDS_PER_LINE = 3;

// 50 to 349 milliseconds, so that processes that failed together retry apart.
std::int64_t PickRetryDelayMs()
{
    thread_local std::minstd_rand generator(std::random_device{}());
    return std::uniform_int_distribution<std::int64_t>(50, 349)(generator);
}

// The cache file is shared by the user's processes only: it must be a regular file of the current user that
// neither group nor others may access. Anything else (a file planted by another user, a device, a file made
// readable by others) is left alone.
void CheckFileIsPrivate(TextFile& in_file)
{
    struct stat info
    {
    };
    if (0 != ::fstat(in_file.GetBinaryFile().GetDescriptor(), &info))
    {
        VELMO_THROW(ErrorException(PREFORMATTED, DIAG_GENERAL_ERROR, 0,
                                   velmo_wstring("fstat failed on the cache file: ") + GetLastErrorText()));
    }
    if (!S_ISREG(info.st_mode) || (info.st_uid != ::geteuid()) || (0 != (info.st_mode & (S_IRWXG | S_IRWXO))))
    {
        VELMO_THROW(
            ErrorException(PREFORMATTED, DIAG_GENERAL_ERROR, 0,
                           velmo_wstring("The cache file is not a regular file of the current user with "
                                         "access for that user only.")));
    }
}
} // namespace

DSStringFileCache::DSStringFileCache(const velmo_wstring& in_path, ILogger* in_log, bool in_maskKeys,
                                     bool in_maskValues, bool in_logDestruction, std::int32_t in_attempts,
                                     char in_delimiter)
    : DSStringCache(in_log, in_maskKeys, in_maskValues, in_logDestruction),
      m_memoryCache(in_log, in_maskKeys, in_maskValues, in_logDestruction), m_path(in_path),
      m_attempts(in_attempts), m_delimiter(in_delimiter)
{
    ENTRANCE_LOG(m_log, NS, CLS, "DSStringFileCache");
}

DSStringFileCache::~DSStringFileCache()
{
    LogDestruction("~DSStringFileCache");
}

bool DSStringFileCache::IsStorable(const std::string& in_text) const
{
    const char forbidden[] = {m_delimiter, '\r', '\n'};
    return std::string::npos == in_text.find_first_of(forbidden, 0, sizeof(forbidden));
}

bool DSStringFileCache::GetValue(const std::string& in_key, std::string& out_value, std::uint64_t& out_expiry)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetValue");
    try
    {
        CriticalSectionLock lock(m_lock);
        const bool isFound = m_memoryCache.GetValue(in_key, out_value, out_expiry);
        if (!isFound || m_memoryCache.ReadAndClearCacheUpdatedFlag())
            SyncMemoryCacheWithFileCache();
        if (!isFound)
            return m_memoryCache.GetValue(in_key, out_value, out_expiry);
        return true;
    }
    catch (...)
    {
        LogGetValueError(CLS, in_key);
        return false;
    }
}

bool DSStringFileCache::SetValue(const std::string& in_key, const std::string& in_value,
                                 std::uint64_t in_expiry)
{
    ENTRANCE_LOG(m_log, NS, CLS, "SetValue");
    try
    {
        CriticalSectionLock lock(m_lock);
        // Such a line would not read back as one entry, and the reader empties a file it cannot read.
        if (!IsStorable(in_key) || !IsStorable(in_value))
        {
            WARNING_LOG(
                m_log, NS, CLS, "SetValue",
                "The value %s with key %s holds the delimiter, a carriage return or a line feed, which "
                "the cache file cannot hold. The value is not being added.",
                GetValStrForLoggingOrErrMsg(in_value).c_str(), GetKeyStrForLoggingOrErrMsg(in_key).c_str());
            return false;
        }
        if (!m_memoryCache.SetValue(in_key, in_value, in_expiry))
            return false;
        SyncMemoryCacheWithFileCache();
        return true;
    }
    catch (...)
    {
        LogSetValueError(CLS, in_key, in_value, in_expiry);
        return false;
    }
}

AutoPtr<TextFile> DSStringFileCache::OpenTextFileAndObtainLock(const velmo_wstring& in_path, ILogger* in_log,
                                                               std::int32_t in_attempts)
{
    ENTRANCE_LOG(in_log, NS, CLS, "OpenTextFileAndObtainLock");
    try
    {
        for (std::int32_t remaining = in_attempts; remaining > 0;)
        {
            try
            {
                // Opened once, never truncated here and never through a symbolic link; a file made here gets
                // mode 0600. Only the lock holder changes the contents.
                AutoPtr<TextFile> file(new TextFile(in_path, OPENMODE_READAPPEND, in_log, true, true));
                CheckFileIsPrivate(*file);
                file->LockFile();
                return file;
            }
            catch (...)
            {
                LogCaughtError(in_log, CLS, "OpenTextFileAndObtainLock", false, "%s",
                               "occurred while attempting to open the cache file and obtain a lock.");
            }
            if (0 == --remaining)
                break;
            const std::int64_t delayMs = PickRetryDelayMs();
            TRACE_LOG(in_log, NS, CLS, "OpenTextFileAndObtainLock",
                      "Sleeping for %lli milliseconds before retrying.", static_cast<long long>(delayMs));
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
    }
    catch (...)
    {
        LogCaughtError(in_log, CLS, "OpenTextFileAndObtainLock", false, "%s",
                       "occurred while attempting to open the cache file and obtain a lock.");
    }
    return AutoPtr<TextFile>();
}

bool DSStringFileCache::ReadFromCacheFile(TextFile& in_file, DSStringCacheEntries& out_entries)
{
    ENTRANCE_LOG(m_log, NS, CLS, "ReadFromCacheFile");
    DSStringCacheEntries entries;
    std::string line;
    std::vector<std::string> fields;
    while (in_file.ReadLine(line))
    {
        fields.clear();
        Split(line, m_delimiter, fields);
        if (FIELDS_PER_LINE != static_cast<std::int64_t>(fields.size()))
        {
            TRACE_LOG(
                m_log, NS, CLS, "ReadFromCacheFile",
                "The number of cached value parts is %lli and it does not match the expected number of "
                "cached value parts of %lli. The cache file is likely corrupted. Clearing the cache file.",
                static_cast<long long>(fields.size()), static_cast<long long>(FIELDS_PER_LINE));
            in_file.Clear();
            return false;
        }
        std::uint64_t expiry = 0;
        try
        {
            expiry = NumberConverter::ConvertStringToUInt64(
                fields[0].data(), VELMO_NUMERIC_CAST(std::int32_t, fields[0].size()), true);
        }
        catch (...)
        {
            LogCaughtError(m_log, CLS, "ReadFromCacheFile", false, "%s",
                           "occurred while attempting to parse a line from the cache file. The cache file is "
                           "likely corrupted. Clearing the cache file.");
            in_file.Clear();
            return false;
        }
        entries.push_back(DSStringCacheEntry{std::move(fields[1]), std::move(fields[2]), expiry});
    }
    out_entries.swap(entries);
    return true;
}

void DSStringFileCache::WriteToCacheFile(TextFile& in_file, const DSStringCacheEntries& in_entries)
{
    ENTRANCE_LOG(m_log, NS, CLS, "WriteToCacheFile");
    in_file.Clear();
    std::string line;
    for (const DSStringCacheEntry& entry : in_entries)
    {
        line = NumberConverter::ConvertUInt64ToString(entry.m_expiry);
        line += m_delimiter;
        line += entry.m_key;
        line += m_delimiter;
        line += entry.m_value;
        in_file.WriteLine(line);
    }
    in_file.Flush();
}

void DSStringFileCache::SyncMemoryCacheWithFileCache()
{
    ENTRANCE_LOG(m_log, NS, CLS, "SyncMemoryCacheWithFileCache");
    try
    {
        // Closing the file releases its lock, whatever happens below.
        AutoPtr<TextFile> file = OpenTextFileAndObtainLock(m_path, m_log, m_attempts);
        if (file.IsNull())
        {
            TRACE_LOG(m_log, NS, CLS, "SyncMemoryCacheWithFileCache",
                      "Unable to open the cache file and obtain a lock. Cache sync unsuccessful.");
            return;
        }
        DSStringCacheEntries entries;
        if (!ReadFromCacheFile(*file, entries))
        {
            TRACE_LOG(m_log, NS, CLS, "SyncMemoryCacheWithFileCache",
                      "Unable to read values from cache file. Cache sync unsuccessful.");
            return;
        }
        // Expired entries of the file are dropped; for a key known to both, the later expiry wins.
        m_memoryCache.SetValues(entries);
        entries.clear();
        if (!m_memoryCache.GetValues(entries))
        {
            TRACE_LOG(m_log, NS, CLS, "SyncMemoryCacheWithFileCache",
                      "Unable to retrieve values from the memory cache. Cache sync unsuccessful.");
            return;
        }
        WriteToCacheFile(*file, entries);
    }
    catch (...)
    {
        LogCaughtError(m_log, CLS, "SyncMemoryCacheWithFileCache", false, "%s",
                       "occurred while synchronizing the in-memory cache with the cache file. Cache sync "
                       "unsuccessful.");
    }
}
} // namespace Velmo::DriverSupport
