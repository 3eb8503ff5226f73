#include "DriverSupport/GeneralUtils/DSEncryptedStringCache.h"

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/GeneralUtils/CacheTestUtils.h"
#include "DriverSupport/GeneralUtils/DSStringFileCache.h"
#include "DriverSupport/GeneralUtils/DSStringMemoryCache.h"
#include "Support/NarrowStringUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSEncryptedStringCacheTestFile
{
namespace
{
using Support::LOG_ERROR;
using Support::LOG_TRACE;
using Support::Registry;
using Support::velmo_wstring;
using Support::FileTest::Exists;
using Support::FileTest::ReadAll;
using Support::FileTest::RecordingLogger;
using Support::FileTest::TempDir;
using Support::FileTest::WriteAll;
using Support::RegistryTest::EnvironmentGuard;

constexpr std::uint64_t LATER = 4000000000ull;
constexpr std::uint64_t LATEST = 4100000000ull;
const std::string KEY = "host_8443";
const std::string TOKEN = "eyJ.secret-token.sig";

// The access-token cache's options: data protection, no prefix, "_" only behind a value for every user.
const unsigned char AES_KEY[] = "unusedAESkey";
const DSEncryptionOptions TOKEN_OPTIONS("", "_", "_", AES_KEY, nullptr, 8, DS_ENCRYPTION_MODE_DATA_PROTECTION,
                                        false, false);

bool IsUpperHex(const std::string& in_text)
{
    return std::string::npos == in_text.find_first_not_of("0123456789ABCDEF");
}

std::string Describe(DSStringCache& in_cache, const std::string& in_key)
{
    std::string value;
    std::uint64_t expiry = 0;
    if (!in_cache.GetValue(in_key, value, expiry))
        return "miss";
    return value + "@" + std::to_string(expiry);
}

std::string Encrypt(const std::string& in_value)
{
    std::string text;
    DSEncryptionUtils::EncryptValue(text, TOKEN_OPTIONS, in_value, false);
    return text;
}

// The stack of the access-token cache: a file cache (keys and values masked, 3 attempts, ',') below an
// encrypted cache that shows keys and masks values.
struct TokenCache
{
    explicit TokenCache(const std::string& in_path)
        : m_file(velmo_wstring(in_path), &m_log, true, true, false, 3, ','),
          m_cache(TOKEN_OPTIONS, m_file, &m_log, false, true, true)
    {
    }

    std::string Get(const std::string& in_key) { return Describe(m_cache, in_key); }

    RecordingLogger m_log;
    DSStringFileCache m_file;
    DSEncryptedStringCache m_cache;
};

// Each "user" is a configuration folder of its own ($XDG_CONFIG_HOME, where the user's key is made); the
// machine's folder is a temporary one.
class DSEncryptedStringCacheTest : public ::testing::Test
{
  protected:
    DSEncryptedStringCacheTest() { BecomeUser("alice"); }
    ~DSEncryptedStringCacheTest() override { Registry::ResetHiveDirectories(); }

    void BecomeUser(const std::string& in_name)
    {
        m_configHome.reset();
        m_configHome = std::make_unique<EnvironmentGuard>("XDG_CONFIG_HOME", m_dir.File(in_name).c_str());
        Registry::SetHiveDirectories(std::string(), m_dir.File("machine"));
    }

    std::string CachePath() const { return m_dir.File(KEY); }

    TempDir m_dir;
    std::unique_ptr<EnvironmentGuard> m_configHome;
};

TEST_F(DSEncryptedStringCacheTest, TheFileHoldsOnlyEncryptedValues)
{
    {
        TokenCache cache(CachePath());
        EXPECT_TRUE(cache.m_cache.SetValue(KEY, TOKEN, LATEST));
        EXPECT_TRUE(cache.m_cache.SetValue("empty_1", "", LATER));
        EXPECT_EQ("miss", cache.Get("absent"));
        EXPECT_EQ(1u, cache.m_log.Count(
                          LOG_TRACE, "Unable to get the value with key absent from the underlying cache."));
    }
    EXPECT_TRUE(Exists(m_dir.File("alice/Velmo/protection.key")));

    const std::string content = ReadAll(CachePath());
    EXPECT_EQ(std::string::npos, content.find("secret")) << content;
    std::vector<std::string> lines;
    Support::Split(content, '\n', lines);
    ASSERT_EQ(3u, lines.size()) << content;
    EXPECT_EQ("", lines[2]);
    std::vector<std::string> fields;
    Support::Split(lines[0], ',', fields);
    ASSERT_EQ(3u, fields.size());
    EXPECT_EQ("4100000000", fields[0]);
    EXPECT_EQ(KEY, fields[1]);
    const std::string hexAndEnd = fields[2];
    ASSERT_EQ('\r', hexAndEnd.back());
    const std::string hex = hexAndEnd.substr(0, hexAndEnd.size() - 1);
    EXPECT_TRUE(IsUpperHex(hex)) << hex;
    // Version byte, nonce, one byte per token byte, tag.
    EXPECT_EQ(2 * (1 + 12 + TOKEN.size() + 16), hex.size());
    // An empty value stays empty.
    EXPECT_EQ("4000000000,empty_1,\r", lines[1]);

    // Another process of the same user reads both back.
    TokenCache other(CachePath());
    EXPECT_EQ(TOKEN + "@4100000000", other.Get(KEY));
    EXPECT_EQ("@4000000000", other.Get("empty_1"));
    EXPECT_EQ(0u, other.m_log.Count(LOG_ERROR, ""));
}

TEST_F(DSEncryptedStringCacheTest, AnotherUsersValueReadsAsNothing)
{
    {
        TokenCache alice(CachePath());
        ASSERT_TRUE(alice.m_cache.SetValue(KEY, TOKEN, LATER));
    }
    const std::string aliceContent = ReadAll(CachePath());

    BecomeUser("bob");
    TokenCache bob(CachePath());
    // Bob has no key yet, then a key of his own: neither opens Alice's value.
    EXPECT_EQ("miss", bob.Get(KEY));
    ASSERT_TRUE(bob.m_cache.SetValue("bob_1", "his", LATER));
    EXPECT_EQ("miss", bob.Get(KEY));
    EXPECT_EQ(2u, bob.m_log.Count(LOG_ERROR, "Failed to decrypt the value with key host_8443 from the "
                                             "underlying cache: "));
    // Her entry stays where it was.
    EXPECT_NE(std::string::npos, ReadAll(CachePath()).find(aliceContent));

    // A later store of his replaces it, and from then on Alice is the one who reads nothing.
    ASSERT_TRUE(bob.m_cache.SetValue(KEY, "bobs-token", LATEST));
    EXPECT_EQ("bobs-token@4100000000", bob.Get(KEY));
    BecomeUser("alice");
    TokenCache alice(CachePath());
    EXPECT_EQ("miss", alice.Get(KEY));
    EXPECT_EQ(1u, alice.m_log.Count(LOG_ERROR, "Failed to decrypt the value with key host_8443"));
}

TEST_F(DSEncryptedStringCacheTest, StoredTextsThatCannotBeDecryptedAreMisses)
{
    std::string damaged = Encrypt(TOKEN);
    damaged[30] = ('0' == damaged[30]) ? '1' : '0';
    const struct
    {
        const char* name;
        std::string storedText;
    } cases[] = {
        {"odd length", "ABC"},
        {"not hexadecimal", "XYZW"},
        {"too short for a protected value", "00112233"},
        {"one digit changed", damaged},
        {"marked for every user, but no machine key", Encrypt(TOKEN) + "_"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string content =
            "4000000000,good," + Encrypt("fine") + "\r\n3000000000,bad," + c.storedText + "\r\n";
        WriteAll(CachePath(), content);
        ASSERT_EQ(0, ::chmod(CachePath().c_str(), 0600));

        TokenCache cache(CachePath());
        EXPECT_EQ("miss", cache.Get("bad"));
        EXPECT_EQ(1u, cache.m_log.Count(
                          LOG_ERROR, "Failed to decrypt the value with key bad from the underlying cache: "));
        EXPECT_EQ("fine@4000000000", cache.Get("good"));
        EXPECT_EQ(content, ReadAll(CachePath()));
    }
}

TEST_F(DSEncryptedStringCacheTest, ExpiriesPassThroughUnchanged)
{
    CacheTest::ScopedFakeClock clock(1000);
    TokenCache cache(CachePath());
    EXPECT_FALSE(cache.m_cache.SetValue(KEY, "expired", 1000));
    EXPECT_TRUE(cache.m_cache.SetValue(KEY, "first", 2000));
    // The cache below keeps the later expiry, the earlier entry on a tie.
    EXPECT_FALSE(cache.m_cache.SetValue(KEY, "same", 2000));
    EXPECT_FALSE(cache.m_cache.SetValue(KEY, "earlier", 1500));
    EXPECT_EQ("first@2000", cache.Get(KEY));
    EXPECT_TRUE(cache.m_cache.SetValue(KEY, "second", 3000));
    EXPECT_EQ("second@3000", cache.Get(KEY));

    clock.AdvanceSeconds(2000);
    EXPECT_EQ("miss", cache.Get(KEY));
    EXPECT_EQ("", ReadAll(CachePath()));
}

TEST_F(DSEncryptedStringCacheTest, FailuresShowKeysAndValuesByTheMaskingRule)
{
    // AES without a key: every value fails both ways.
    const DSEncryptionOptions noKey("", "", "", nullptr, nullptr, 0, DS_ENCRYPTION_MODE_AES, false, false);
    const struct
    {
        bool maskKeys;
        bool maskValues;
        const char* shownKey;
        const char* shownValue;
    } cases[] = {{false, true, "k", "*****"}, {true, true, "*****", "*****"}, {false, false, "k", "plain"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.shownKey) + " " + c.shownValue);
        RecordingLogger log;
        DSStringMemoryCache below(&log, false, false, false);
        DSEncryptedStringCache cache(noKey, below, &log, c.maskKeys, c.maskValues, false);

        EXPECT_FALSE(cache.SetValue("k", "plain", LATER));
        EXPECT_EQ("miss", Describe(below, "k"));
        EXPECT_EQ(
            1u, log.Count(LOG_TRACE, std::string("An error had occurred while attempting to set the value ") +
                                         c.shownValue + " with key " + c.shownKey +
                                         " and expiry 4000000000 to the cache. Error detail: "));

        ASSERT_TRUE(below.SetValue("k", "ABCD", LATER));
        EXPECT_EQ("miss", Describe(cache, "k"));
        EXPECT_EQ(1u, log.Count(LOG_ERROR, std::string("Failed to decrypt the value with key ") + c.shownKey +
                                               " from the underlying cache: "));
        if (c.maskValues)
        {
            for (const Support::FileTest::LoggedLine& line : log.Lines())
                EXPECT_EQ(std::string::npos, line.m_message.find("plain")) << line.m_message;
        }
    }
}

TEST_F(DSEncryptedStringCacheTest, TheCacheMayOutliveItsOptionsAndTheCacheBelow)
{
    // The access-token cache deletes the cache below and the options first.
    RecordingLogger log;
    auto options = std::make_unique<DSEncryptionOptions>(TOKEN_OPTIONS);
    auto below = std::make_unique<DSStringMemoryCache>(&log, false, false, false);
    auto cache = std::make_unique<DSEncryptedStringCache>(*options, *below, &log, false, true, true);
    ASSERT_TRUE(cache->SetValue(KEY, TOKEN, LATER));
    EXPECT_EQ(TOKEN + "@4000000000", Describe(*cache, KEY));
    below.reset();
    options.reset();
    cache.reset();
}
} // namespace
} // namespace Velmo::DriverSupport::DSEncryptedStringCacheTestFile
