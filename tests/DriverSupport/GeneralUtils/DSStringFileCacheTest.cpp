#include "DriverSupport/GeneralUtils/DSStringFileCache.h"

#include "DriverSupport/GeneralUtils/CacheTestUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velmo::DriverSupport::DSStringFileCacheTestFile
{
namespace
{
using Support::velmo_wstring;
using Support::FileTest::Exists;
using Support::FileTest::ReadAll;
using Support::FileTest::RecordingLogger;
using Support::FileTest::TempDir;
using Support::FileTest::WriteAll;

// Expiries far ahead of the real clock, which these tests use.
constexpr std::uint64_t LATER = 4000000000ull;
constexpr std::uint64_t LATEST = 4100000000ull;

// The cache as the access-token cache makes it, over a file of the test's folder.
struct FileCache
{
    explicit FileCache(const std::string& in_path, std::int32_t in_attempts = 3)
        : m_cache(velmo_wstring(in_path), &m_log, false, false, false, in_attempts, ',')
    {
    }

    std::string Get(const std::string& in_key)
    {
        std::string value;
        std::uint64_t expiry = 0;
        if (!m_cache.GetValue(in_key, value, expiry))
            return "miss";
        return value + "@" + std::to_string(expiry);
    }

    RecordingLogger m_log;
    DSStringFileCache m_cache;
};

mode_t ModeOf(const std::string& in_path)
{
    struct stat info
    {
    };
    EXPECT_EQ(0, ::lstat(in_path.c_str(), &info));
    return info.st_mode;
}

TEST(DSStringFileCacheTest, FirstStoreCreatesAPrivateFileWithOneLine)
{
    TempDir dir;
    const std::string path = dir.File("sub/tokens.cache");
    FileCache cache(path);
    EXPECT_TRUE(cache.m_cache.SetValue("host:8080", "token", LATER));
    EXPECT_EQ("4000000000,host:8080,token\r\n", ReadAll(path));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | 0600), ModeOf(path));

    // Another cache on the file finds the entry.
    FileCache other(path);
    EXPECT_EQ("token@4000000000", other.Get("host:8080"));
}

TEST(DSStringFileCacheTest, TwoProcessesStoringIntoOneFileKeepBothLines)
{
    TempDir dir;
    const std::string path = dir.File("tokens.cache");
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (0 == child)
    {
        FileCache cache(path);
        ::_exit(cache.m_cache.SetValue("child", "c", LATEST) ? 0 : 1);
    }
    FileCache cache(path);
    EXPECT_TRUE(cache.m_cache.SetValue("parent", "p", LATER));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));

    // Whichever synchronised last merged the other's line; a lookup here brings the child's entry in.
    EXPECT_EQ("c@4100000000", cache.Get("child"));
    EXPECT_EQ("4100000000,child,c\r\n4000000000,parent,p\r\n", ReadAll(path));
}

TEST(DSStringFileCacheTest, AnUnreadableFileIsEmptiedAndTheLookupMisses)
{
    const char* contents[] = {
        "4000000000,k\r\n",                   // two fields
        "4000000000,k,v,w\r\n",               // four fields
        "soon,k,v\r\n",                       // expiry not a number
        "-5,k,v\r\n",                         // negative expiry
        "18446744073709551616,k,v\r\n",       // beyond 64 bits
        "4000000000,k,v\r\n\r\n",             // an empty line
        "4000000000,k,v\r\n4000000000,x\r\n", // a good line, then a bad one
    };
    for (const char* content : contents)
    {
        SCOPED_TRACE(content);
        TempDir dir;
        const std::string path = dir.File("tokens.cache");
        WriteAll(path, content);
        ::chmod(path.c_str(), 0600);
        FileCache cache(path);
        EXPECT_EQ("miss", cache.Get("k"));
        EXPECT_EQ("", ReadAll(path));

        // The next store writes the file again from memory.
        EXPECT_TRUE(cache.m_cache.SetValue("k", "fresh", LATER));
        EXPECT_EQ("4000000000,k,fresh\r\n", ReadAll(path));
    }
}

TEST(DSStringFileCacheTest, ExpiredEntriesAreNotLoadedAndLeaveTheFile)
{
    TempDir dir;
    const std::string path = dir.File("tokens.cache");
    // A line feed alone also ends a line.
    WriteAll(path, "4000000000,live,v\n1000,old,o\r\n");
    ::chmod(path.c_str(), 0600);
    FileCache cache(path);
    EXPECT_EQ("miss", cache.Get("old"));
    EXPECT_EQ("4000000000,live,v\r\n", ReadAll(path));
    EXPECT_EQ("v@4000000000", cache.Get("live"));
}

TEST(DSStringFileCacheTest, TextsThatCannotStandInALineAreRefused)
{
    struct Case
    {
        const char* key;
        const char* value;
    };
    for (const Case& c : {Case{"a,b", "v"}, Case{"k", "v,w"}, Case{"k\r", "v"}, Case{"k", "line\nfeed"},
                          Case{"k", "v\r"}, Case{"k\n", "v"}})
    {
        SCOPED_TRACE(std::string(c.key) + "|" + c.value);
        TempDir dir;
        const std::string path = dir.File("tokens.cache");
        RecordingLogger log;
        DSStringFileCache cache(velmo_wstring(path), &log, true, true, false, 3, ',');
        EXPECT_FALSE(cache.SetValue(c.key, c.value, LATER));
        EXPECT_FALSE(Exists(path));
        EXPECT_EQ(1u, log.Count(Support::LOG_WARNING, "The value ***** with key ***** holds the delimiter"));

        // A good entry afterwards is stored, and no later sync empties the file.
        EXPECT_TRUE(cache.SetValue("good", "v", LATER));
        std::string value;
        std::uint64_t expiry = 0;
        EXPECT_TRUE(cache.GetValue("good", value, expiry));
        EXPECT_EQ("4000000000,good,v\r\n", ReadAll(path));
    }
}

TEST(DSStringFileCacheTest, APlantedSymbolicLinkIsNotFollowed)
{
    TempDir dir;
    const std::string target = dir.File("victim");
    const std::string path = dir.File("tokens.cache");
    WriteAll(target, "4000000000,k,planted\r\n");
    ::chmod(target.c_str(), 0600);
    ASSERT_EQ(0, ::symlink(target.c_str(), path.c_str()));

    FileCache cache(path, 1);
    // Memory still serves the process; the file is never touched.
    EXPECT_TRUE(cache.m_cache.SetValue("mine", "m", LATER));
    EXPECT_EQ("miss", cache.Get("k"));
    EXPECT_EQ("m@4000000000", cache.Get("mine"));
    EXPECT_EQ("4000000000,k,planted\r\n", ReadAll(target));
    EXPECT_TRUE(S_ISLNK(ModeOf(path)));
    EXPECT_LE(1u, cache.m_log.Count(Support::LOG_TRACE, "Unable to open the cache file and obtain a lock."));
}

TEST(DSStringFileCacheTest, AFileOthersMayReachIsLeftAlone)
{
    struct Case
    {
        const char* name;
        mode_t mode;
        bool otherOwner;
    };
    for (const Case& c : {Case{"group may read", 0640, false}, Case{"others may write", 0602, false},
                          Case{"group may execute", 0610, false}, Case{"owned by another user", 0600, true}})
    {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && (0 != ::geteuid()))
        {
            // Only the superuser can give a file to another user.
            continue;
        }
        TempDir dir;
        const std::string path = dir.File("tokens.cache");
        const std::string content = "4000000000,k,theirs\r\n";
        WriteAll(path, content);
        ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
        if (c.otherOwner)
        {
            ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
        }

        FileCache cache(path, 1);
        EXPECT_EQ("miss", cache.Get("k"));
        EXPECT_TRUE(cache.m_cache.SetValue("mine", "m", LATER));
        EXPECT_EQ(content, ReadAll(path));
        EXPECT_EQ(static_cast<mode_t>(S_IFREG | c.mode), ModeOf(path));
    }
}

TEST(DSStringFileCacheTest, ZeroAttemptsNeverOpenTheFile)
{
    TempDir dir;
    const std::string path = dir.File("tokens.cache");
    FileCache cache(path, 0);
    EXPECT_TRUE(cache.m_cache.SetValue("k", "v", LATER));
    EXPECT_EQ("v@4000000000", cache.Get("k"));
    EXPECT_FALSE(Exists(path));
    EXPECT_LE(1u,
              cache.m_log.Count(Support::LOG_TRACE,
                                "Unable to open the cache file and obtain a lock. Cache sync unsuccessful."));
}

TEST(DSStringFileCacheTest, AHitWithNoChangeInMemoryLeavesTheFileAlone)
{
    TempDir dir;
    const std::string path = dir.File("tokens.cache");
    FileCache cache(path);
    ASSERT_TRUE(cache.m_cache.SetValue("k", "v", LATER));
    // The store set the change flag, so this hit syncs once more.
    EXPECT_EQ("v@4000000000", cache.Get("k"));

    WriteAll(path, "not a cache file");
    EXPECT_EQ("v@4000000000", cache.Get("k"));
    EXPECT_EQ("not a cache file", ReadAll(path));

    // A miss syncs: the unreadable file is emptied.
    EXPECT_EQ("miss", cache.Get("other"));
    EXPECT_EQ("", ReadAll(path));
}

TEST(DSStringFileCacheTest, AnotherWritersLaterExpiryWins)
{
    TempDir dir;
    const std::string path = dir.File("tokens.cache");
    FileCache first(path);
    FileCache second(path);
    ASSERT_TRUE(first.m_cache.SetValue("k", "old", LATER));
    ASSERT_TRUE(second.m_cache.SetValue("k", "new", LATEST));
    // The first cache finds its own entry in memory and answers with it; the sync that its earlier change
    // asks for brings the later entry in for the next lookup.
    EXPECT_EQ("old@4000000000", first.Get("k"));
    EXPECT_EQ("new@4100000000", first.Get("k"));
    ASSERT_TRUE(first.m_cache.SetValue("x", "y", LATER));
    EXPECT_EQ("4100000000,k,new\r\n4000000000,x,y\r\n", ReadAll(path));
}
} // namespace
} // namespace Velmo::DriverSupport::DSStringFileCacheTestFile
