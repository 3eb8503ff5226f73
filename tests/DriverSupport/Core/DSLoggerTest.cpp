#include "DSI/DSITestSupport.h"
#include "DriverSupport/Core/ConnectionTestUtils.h"
#include "DriverSupport/Core/DSLogger.h"
#include "Support/PlatformAbstraction/Files/FileHandler.h"
#include "Support/PlatformAbstraction/RecordingEventSink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::DriverSupport::DSLoggerTestFile
{
namespace
{
using ConnectionTest::Properties;
using ConnectionTest::SettingsMap;
using ConnectionTest::UserProcessPrefix;
using ConnectionTest::W;
using ConnectionTest::WorkingDirectoryGuard;
using Support::RegistryTest::ReadFile;
using Support::RegistryTest::TempDirectory;

bool Exists(const std::string& in_path)
{
    return std::filesystem::exists(in_path);
}

void LogMarker(DSLogger& io_logger, const char* in_marker)
{
    io_logger.LogInfo("Velmo::Test", "DSLoggerTest", "LogMarker", "marker %s", in_marker);
}

// Driver-wide log settings pointing at a folder of the test.
class DSLoggerTest : public ::testing::Test
{
  protected:
    std::string DriverWideLines(const std::string& in_extra = std::string()) const
    {
        return "LogLevel=4\nLogPath=" + m_driverWide.Path() + "\n" + in_extra;
    }

    TempDirectory m_driverWide;
    TempDirectory m_connection;
};

TEST_F(DSLoggerTest, TheDriverWideSettingsPlaceTheFirstFile)
{
    for (const bool usePrefix : {false, true})
    {
        DSI::DSITest::SettingsScope settings(
            DriverWideLines(usePrefix ? "UseLogPrefix=1\n" : "UseLogPrefix=0\n"));
        const std::string name = usePrefix ? "prefixed.log" : "plain.log";
        DSLogger logger(W(name));
        LogMarker(logger, "first");
        const std::string path = m_driverWide.File((usePrefix ? UserProcessPrefix() : "") + name);
        EXPECT_NE(std::string::npos, ReadFile(path).find("marker first")) << path;
    }
}

TEST_F(DSLoggerTest, AConnectionsSettingsMoveItsLog)
{
    enum Folder
    {
        DRIVER_WIDE_FOLDER,
        CONNECTION_FOLDER,
        WORKING_DIRECTORY
    };
    struct Case
    {
        const char* m_name;
        Properties m_settings;
        // Where the marker must arrive.
        Folder m_expectedFolder;
        std::string m_expectedFile;
    };
    const std::string folder = m_connection.Path();
    const Case cases[] = {
        {"path with a final slash",
         {{"LogLevel", "6"}, {"LogPath", folder + "/"}},
         CONNECTION_FOLDER,
         "conn.log"},
        {"path without it", {{"LogLevel", "LOG_TRACE"}, {"LogPath", folder}}, CONNECTION_FOLDER, "conn.log"},
        {"no path", {{"LogLevel", "4"}}, WORKING_DIRECTORY, "conn.log"},
        {"an empty path", {{"LogLevel", "4"}, {"LogPath", ""}}, WORKING_DIRECTORY, "conn.log"},
        {"a prefix",
         {{"LogLevel", "4"}, {"LogPath", folder}, {"UseLogPrefix", "1"}},
         CONNECTION_FOLDER,
         UserProcessPrefix() + "conn.log"},
        {"a prefix turned off",
         {{"LogLevel", "4"}, {"LogPath", folder}, {"UseLogPrefix", "0"}},
         CONNECTION_FOLDER,
         "conn.log"},
        {"no level: nothing changes",
         {{"LogPath", folder}, {"LogFileSize", "1"}},
         DRIVER_WIDE_FOLDER,
         "conn.log"},
    };
    for (const Case& c : cases)
    {
        DSI::DSITest::SettingsScope settings(DriverWideLines());
        TempDirectory workingDirectory;
        WorkingDirectoryGuard guard(workingDirectory.Path());
        DSLogger logger(W("conn.log"));
        logger.ConfigureFromSettings(SettingsMap(c.m_settings));
        logger.SetActivityId(W("activity-7"));
        LogMarker(logger, c.m_name);

        const TempDirectory& expectedFolder = (DRIVER_WIDE_FOLDER == c.m_expectedFolder)  ? m_driverWide
                                              : (CONNECTION_FOLDER == c.m_expectedFolder) ? m_connection
                                                                                          : workingDirectory;
        const std::string path = expectedFolder.File(c.m_expectedFile);
        const std::string content = ReadFile(path);
        EXPECT_NE(std::string::npos, content.find(std::string("marker ") + c.m_name))
            << c.m_name << ": " << path;
        EXPECT_EQ(std::string::npos, content.find("activity-7")) << c.m_name;
        // A new file begins with the product information.
        EXPECT_EQ(DRIVER_WIDE_FOLDER != c.m_expectedFolder,
                  std::string::npos != content.find("Vendor name: "))
            << c.m_name;
        std::filesystem::remove(path);
    }
}

TEST_F(DSLoggerTest, TheUserAndProcessPrefixIsFormedOnce)
{
    DSI::DSITest::SettingsScope settings(DriverWideLines());
    DSLogger logger(W("twice.log"));
    const auto configure = [&](const char* in_useLogPrefix)
    {
        logger.ConfigureFromSettings(SettingsMap(
            {{"LogLevel", "4"}, {"LogPath", m_connection.Path()}, {"UseLogPrefix", in_useLogPrefix}}));
    };
    configure("true");
    configure("1");
    LogMarker(logger, "prefixed");
    EXPECT_NE(std::string::npos,
              ReadFile(m_connection.File(UserProcessPrefix() + "twice.log")).find("marker prefixed"));
    EXPECT_FALSE(Exists(m_connection.File(UserProcessPrefix() + UserProcessPrefix() + "twice.log")));
    configure("no");
    LogMarker(logger, "plain");
    EXPECT_NE(std::string::npos, ReadFile(m_connection.File("twice.log")).find("marker plain"));
}

TEST_F(DSLoggerTest, LevelAndNamespaceFilterTheLines)
{
    DSI::DSITest::SettingsScope settings(DriverWideLines("LogNamespace=Velmo::Kept\n"));
    DSLogger logger(W("levels.log"));
    logger.ConfigureFromSettings(SettingsMap({{"LogLevel", "Error"}, {"LogPath", m_connection.Path()}}));
    EXPECT_EQ(Support::LOG_ERROR, logger.GetLogLevel());
    logger.LogWarning("Velmo::Kept", "C", "F", "%s", "a warning");
    logger.LogError("Velmo::Kept::Deeper", "C", "F", "%s", "an error");
    logger.LogError("Velmo::Other", "C", "F", "%s", "another namespace");
    const std::string content = ReadFile(m_connection.File("levels.log"));
    EXPECT_EQ(std::string::npos, content.find("a warning"));
    EXPECT_NE(std::string::npos, content.find("an error"));
    EXPECT_EQ(std::string::npos, content.find("another namespace"));
}

TEST_F(DSLoggerTest, FileCountAndSizeOfAConnection)
{
    struct Case
    {
        std::optional<std::string> m_count;
        std::uint32_t m_expectedFiles;
    };
    const Case cases[] = {{"2", 2}, {"5", 5}, {"0", 50}, {"abc", 50}, {std::nullopt, 50}};
    for (const Case& c : cases)
    {
        DSI::DSITest::SettingsScope settings(DriverWideLines());
        TempDirectory folder;
        Properties properties = {{"LogLevel", "4"}, {"LogPath", folder.Path()}, {"LogFileSize", "100B"}};
        if (c.m_count)
            properties.push_back({"LogFileCount", *c.m_count});
        {
            DSLogger logger(W("rotated.log"));
            logger.ConfigureFromSettings(SettingsMap(properties));
            // Every line is longer than the size limit, so each one starts a new file.
            for (int i = 0; i < 60; ++i)
                LogMarker(logger, std::string(120, 'x').c_str());
        }
        const std::string base = folder.File("rotated.log");
        const auto chainFile = [&](std::uint32_t in_index)
        { return Support::FileHandler::GetChainFileName(W(base), in_index).GetAsUTF8(); };
        const std::string shown = c.m_count.value_or("<absent>");
        EXPECT_TRUE(Exists(chainFile(c.m_expectedFiles - 1))) << shown;
        EXPECT_FALSE(Exists(chainFile(c.m_expectedFiles))) << shown;
    }
}

// Writers log while the logger is reconfigured again and again; after each reconfiguration the test waits
// (within a bound) until a writer has begun a line after it, so that every reconfiguration meets writes and the
// last one's file gets lines, however late the writer threads get to run.
TEST_F(DSLoggerTest, WritersNeverSeeAReconfigurationHalfDone)
{
    DSI::DSITest::SettingsScope settings(DriverWideLines());
    DSLogger logger(W("busy.log"));
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> written{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
    {
        writers.emplace_back(
            [&]
            {
                while (!stop)
                {
                    LogMarker(logger, "busy");
                    ++written;
                }
            });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 20; ++i)
    {
        logger.ConfigureFromSettings(SettingsMap({{"LogLevel", "4"},
                                                  {"LogPath", m_connection.Path()},
                                                  {"UseLogPrefix", (0 == i % 2) ? "1" : "0"}}));
        // A line each writer may have begun before, and one begun after.
        const std::uint64_t wanted = written.load() + writers.size() + 1;
        while ((written.load() < wanted) && (std::chrono::steady_clock::now() < deadline))
            std::this_thread::yield();
        EXPECT_GE(written.load(), wanted) << "no line written after reconfiguration " << i;
    }
    stop = true;
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_NE(std::string::npos, ReadFile(m_connection.File("busy.log")).find("marker busy"));
}
// The event provider of the process for the scope, with a sink that records the events.
class EventLogScope
{
  public:
    explicit EventLogScope(bool in_isProviderSet)
    {
        DSLogger::SetETWProviderId(in_isProviderSet ? &DSI::ETW_PROVIDER_GUID : nullptr);
    }
    ~EventLogScope() { DSLogger::SetETWProviderId(nullptr); }

    bool HasEvent(const std::string& in_text) const
    {
        const std::u16string text = W(in_text).GetAsU16String();
        for (const auto& event : m_sink.Events())
        {
            if (std::u16string::npos != event.m_text.find(text))
                return true;
        }
        return false;
    }

    Support::RecordingEventSink m_sink;
};

TEST_F(DSLoggerTest, EventsOnlyWithAProviderAndTheExactLogType)
{
    struct Case
    {
        const char* m_name;
        bool m_isProviderSet;
        const char* m_driverWideLogType;
        const char* m_connectionLogType;
        bool m_expectedEventsFirst;
        bool m_expectedEventsAfterConnect;
    };
    const Case cases[] = {
        {"no provider", false, "ETW", "ETW", false, false},
        {"both ETW", true, "ETW", "ETW", true, true},
        {"other letters", true, "etw", "Etw", false, false},
        {"the connection asks for a file", true, "ETW", "", true, false},
        {"the connection asks for events", true, "", "ETW", false, true},
    };
    for (const Case& c : cases)
    {
        DSI::DSITest::SettingsScope settings(
            DriverWideLines(std::string("LogType=") + c.m_driverWideLogType + "\n"));
        TempDirectory connectionFolder;
        EventLogScope events(c.m_isProviderSet);
        {
            DSLogger logger(W("events.log"));
            LogMarker(logger, "constructed");
            logger.ConfigureFromSettings(SettingsMap({{"LogLevel", "4"},
                                                      {"LogPath", connectionFolder.Path()},
                                                      {"LogType", c.m_connectionLogType}}));
            LogMarker(logger, "configured");
        }
        EXPECT_EQ(c.m_expectedEventsFirst, events.HasEvent("marker constructed")) << c.m_name;
        EXPECT_EQ(!c.m_expectedEventsFirst,
                  std::string::npos != ReadFile(m_driverWide.File("events.log")).find("marker constructed"))
            << c.m_name;
        EXPECT_EQ(c.m_expectedEventsAfterConnect, events.HasEvent("marker configured")) << c.m_name;
        // No connection log file while events are written.
        EXPECT_EQ(!c.m_expectedEventsAfterConnect, Exists(connectionFolder.File("events.log"))) << c.m_name;
        EXPECT_EQ(c.m_expectedEventsAfterConnect, events.HasEvent("Vendor name: ")) << c.m_name;
        std::filesystem::remove(m_driverWide.File("events.log"));
    }
}

TEST_F(DSLoggerTest, EventsCarryTheActivityAndTheEventOfTheirLevel)
{
    DSI::DSITest::SettingsScope settings(DriverWideLines());
    EventLogScope events(true);
    DSLogger logger(W("events.log"));
    logger.ConfigureFromSettings(SettingsMap({{"LogLevel", "6"}, {"LogType", "ETW"}}));
    logger.SetActivityId(W("activity-42"));
    logger.LogFatal("Velmo::Test", "C", "F", "%s", "a fatal line");
    logger.LogError("Velmo::Test", "C", "F", "%s", "an error line");
    logger.LogWarning("Velmo::Test", "C", "F", "%s", "a warning line");
    logger.LogInfo("Velmo::Test", "C", "F", "%s", "an info line");
    logger.LogDebug("Velmo::Test", "C", "F", "%s", "a debug line");
    logger.LogTrace("Velmo::Test", "C", "F", "%s", "a trace line");

    const std::pair<const char*, const Support::EventDescriptor*> expected[] = {
        {"a fatal line", &DSI::ETW_CRITICAL_EVENT},      {"an error line", &DSI::ETW_ERROR_EVENT},
        {"a warning line", &DSI::ETW_WARNING_EVENT},     {"an info line", &DSI::ETW_INFORMATIONAL_EVENT},
        {"a debug line", &DSI::ETW_INFORMATIONAL_EVENT}, {"a trace line", &DSI::ETW_INFORMATIONAL_EVENT}};
    const std::vector<Support::RecordingEventSink::Event> recorded = events.m_sink.Events();
    for (const auto& [text, descriptor] : expected)
    {
        const auto event = std::ranges::find_if(
            recorded, [&](const auto& in_event)
            { return std::u16string::npos != in_event.m_text.find(W(text).GetAsU16String()); });
        ASSERT_NE(recorded.end(), event) << text;
        EXPECT_EQ(descriptor->Id, event->m_descriptor.Id) << text;
        EXPECT_EQ(descriptor->Level, event->m_descriptor.Level) << text;
        EXPECT_EQ(0u, event->m_text.rfind(u"activity-42:", 0)) << text;
    }
}

TEST_F(DSLoggerTest, AnEventLoggerThatCannotBeMadeLeavesTheFile)
{
    DSI::DSITest::SettingsScope settings(DriverWideLines());
    EventLogScope events(true);
    DSLogger logger(W("kept.log"));
    // Another provider holds the process's registration.
    const Support::EventGuid other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    DSI::ETWLogger holder(other);
    EXPECT_THROW(logger.ConfigureFromSettings(SettingsMap({{"LogLevel", "4"}, {"LogType", "ETW"}})),
                 std::runtime_error);
    // The lock was released and the file still takes lines.
    LogMarker(logger, "after");
    EXPECT_NE(std::string::npos, ReadFile(m_driverWide.File("kept.log")).find("marker after"));
}
class DSLoggerStartUpTest : public ConnectionTest::SettingsFixture
{
};

TEST_F(DSLoggerStartUpTest, ANewLogTellsWhenTheProductIniCameTooLate)
{
    const std::string warning =
        "Driver-wide settings were read before the product INI file name was set; velmo" +
        std::to_string(::getpid()) + ".quintarisodbc.ini is ignored";
    for (const bool isReadEarly : {false, true})
    {
        ResetIdentity();
        if (isReadEarly)
        {
            Support::VelmoSettingReader::SetConfiguration(W(UniqueName("generic.ini")), W("Velmo"),
                                                          W("Driver"));
            Support::VelmoSettingReader::ReadSetting("LogLevel");
        }
        RegisterProduct({});
        TempDirectory logs;
        DSLogger logger(W("startup.log"));
        logger.ConfigureFromSettings(SettingsMap({{"LogLevel", "4"}, {"LogPath", logs.Path()}}));
        EXPECT_EQ(isReadEarly, std::string::npos != ReadFile(logs.File("startup.log")).find(warning));
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSLoggerTestFile
