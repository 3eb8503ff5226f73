#include "DSI/DSIFileLogger.h"

#include "DSI/DSITestSupport.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmo::DSI::DSILoggerTestFile
{
namespace
{
using DSITest::SettingsScope;

// A file logger whose clock stands still at the given time.
class FixedClockLogger : public DSIFileLogger
{
  public:
    FixedClockLogger(const std::string& in_path, LogLevel in_level, std::string in_namespace = std::string(),
                     std::uint32_t in_maxSize = 0, std::uint32_t in_maxCount = 50)
        : DSIFileLogger(velmo_wstring(in_path), in_level, std::move(in_namespace), in_maxSize, in_maxCount)
    {
    }

    std::timespec m_now{};

  protected:
    std::timespec GetCurrentTime() override { return m_now; }
};

// Local time is UTC for these tests.
class DSILoggerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    SettingsScope m_settings;
    std::string m_path = m_settings.Directory().File("driver.log");
};

TEST_F(DSILoggerTest, ALineHoldsTimeLevelThreadAndMethod)
{
    FixedClockLogger log(m_path, Support::LOG_TRACE);
    log.m_now.tv_sec = 1709647629; // 2024-03-05 14:07:09 UTC
    log.m_now.tv_nsec = 42 * 1000000L + 999;
    log.LogInfo("Velmo::DSI", "DSIMessageManager", "GetErrorMessage", "Loaded %s %d", "key", 7);
    log.m_now.tv_nsec = 0;
    log.LogWarning("Velmo::DSI", "C", "M", "%s", "zero");
    log.m_now.tv_nsec = 999 * 1000000L;
    log.LogFunctionEntrance("Velmo::DSI", "C", "M");

    const std::string tid = std::to_string(::gettid());
    EXPECT_EQ("Mar 05 14:07:09.042 INFO  " + tid +
                  " Velmo::DSI::DSIMessageManager::GetErrorMessage: Loaded key 7\r\n" +
                  "Mar 05 14:07:09.000 WARN  " + tid + " Velmo::DSI::C::M: zero\r\n" +
                  "Mar 05 14:07:09.999 TRACE " + tid + " Velmo::DSI::C::M: +++++ enter +++++\r\n",
              TestUtils::ReadWholeFile(m_path));
}

TEST_F(DSILoggerTest, LevelAndNamespaceDecideWhatIsWritten)
{
    struct Case
    {
        LogLevel m_level;
        const char* m_filter;
        const char* m_namespace;
        bool m_debug, m_info, m_entrance;
    };
    const std::vector<Case> cases = {
        {Support::LOG_INFO, "", "Velmo::ODBC", false, true, false},
        {Support::LOG_TRACE, "", "Velmo::ODBC", true, true, true},
        {Support::LOG_OFF, "", "Velmo::ODBC", false, false, false},
        {Support::LOG_TRACE, "Velmo::DSI", "Velmo::DSIX", true, true, true},
        {Support::LOG_TRACE, "Velmo::DSI", "Velmo::ODBC", false, false, false},
        {Support::LOG_TRACE, "Velmo::DSI", "Velmo", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_filter) + " " + c.m_namespace + " " + std::to_string(c.m_level));
        std::filesystem::remove(m_path);
        {
            FixedClockLogger log(m_path, c.m_level, c.m_filter);
            log.LogDebug(c.m_namespace, "C", "M", "debug");
            log.LogInfo(c.m_namespace, "C", "M", "info");
            log.LogFunctionEntrance(c.m_namespace, "C", "M");
        }
        const std::string text = TestUtils::ReadWholeFile(m_path);
        EXPECT_EQ(c.m_debug, std::string::npos != text.find("M: debug"));
        EXPECT_EQ(c.m_info, std::string::npos != text.find("M: info"));
        EXPECT_EQ(c.m_entrance, std::string::npos != text.find("+++++ enter +++++"));
    }
}

TEST_F(DSILoggerTest, FullFilesRotateIntoTheChain)
{
    // A file that reaches its size after a write moves down the chain; the chain keeps three files.
    {
        FixedClockLogger log(m_path, Support::LOG_INFO, "", 200, 3);
        for (int i = 0; i < 13; ++i)
            log.LogInfo("Velmo::DSI", "C", "M", "line %02d", i);
    }
    const std::string newest = TestUtils::ReadWholeFile(m_settings.Directory().File("driver.log"));
    const std::string first = TestUtils::ReadWholeFile(m_settings.Directory().File("driver.1.log"));
    const std::string second = TestUtils::ReadWholeFile(m_settings.Directory().File("driver.2.log"));
    EXPECT_NE(std::string::npos, newest.find("line 12"));
    EXPECT_NE(std::string::npos, first.find("line 11"));
    EXPECT_EQ(std::string::npos, first.find("line 12"));
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(std::string::npos, second.find("line 00"));
    for (const std::string* text : {&first, &second})
        EXPECT_GE(text->size(), 200U);
    EXPECT_FALSE(std::filesystem::exists(m_settings.Directory().File("driver.3.log")));
}

TEST(DSILogLevelTest, LevelTextsReadAsTheirLevel)
{
    const std::vector<std::pair<const char*, LogLevel>> cases = {
        {"LOG_TRACE", Support::LOG_TRACE}, {"trace", Support::LOG_TRACE}, {"Warning", Support::LOG_WARNING},
        {"log_3", Support::LOG_WARNING},   {"9", Support::LOG_TRACE},     {"-2", Support::LOG_OFF},
        {"LOG_", Support::LOG_OFF},        {"LOG_10", Support::LOG_OFF},  {"", Support::LOG_OFF},
        {"Off", Support::LOG_OFF},         {"FATAL", Support::LOG_FATAL}, {"error", Support::LOG_ERROR},
        {"Info", Support::LOG_INFO},       {"5", Support::LOG_DEBUG},     {"nonsense", Support::LOG_OFF},
    };
    for (const auto& [text, level] : cases)
    {
        EXPECT_EQ(level, ParseLogLevel(std::string(text))) << text;
        EXPECT_EQ(level, ParseLogLevel(velmo_wstring(text))) << text;
    }
    EXPECT_STREQ("UNKWN", GetLogLevelName(7));
    EXPECT_STREQ("WARN ", GetLogLevelName(3));
}

TEST(DSIFileLoggerSettingsTest, TheSettingsGiveLevelFilterPathAndSizes)
{
    SettingsScope settings;
    const std::string folder = settings.Directory().File("logs");
    Support::RegistryTest::WriteFile(settings.IniPath(),
                                     "[Driver]\nLogLevel=LOG_DEBUG\nLogNamespace=Velmo::DSI\n"
                                     "LogPath=" +
                                         folder + "\nLogFileCount=abc\nLogFileSize=1K\n");
    {
        DSIFileLogger log(velmo_wstring(u"test.log"));
        EXPECT_EQ(Support::LOG_DEBUG, log.GetLogLevel());
        EXPECT_EQ("Velmo::DSI", log.GetLogNamespace());
        for (int i = 0; i < 40; ++i)
            log.LogDebug("Velmo::DSI", "C", "M", "a line of some length to fill a kilobyte quickly %d", i);
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "/test.log"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/test.1.log"));
}
} // namespace
} // namespace Velmo::DSI::DSILoggerTestFile
