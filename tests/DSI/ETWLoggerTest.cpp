#include "DSI/ETWLogger.h"

#include "DSI/DSIException.h"
#include "DSI/DSITestSupport.h"
#include "Support/Exceptions/TraceCapture.h"
#include "Support/PlatformAbstraction/RecordingEventSink.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::DSI::ETWLoggerTestFile
{
namespace
{
using DSITest::SettingsScope;
using Support::EventGuid;
using Support::RecordingEventSink;

constexpr EventGuid OTHER_PROVIDER = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// An ETW logger whose clock stands still at 2024-03-05 14:07:09 UTC.
class FixedClockETWLogger : public ETWLogger
{
  public:
    using ETWLogger::ETWLogger;

  protected:
    std::time_t GetCurrentTime() override { return 1709647629; }
};

std::u16string U16(const std::string& in_text)
{
    return velmo_wstring(in_text).GetAsU16String();
}

// Local time is UTC; the driver-wide settings hold the given lines; a recording sink is installed.
class ETWLoggerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        velmo_wstring::InitializeAppCharEncoding();
    }

    void UseSettings(const std::string& in_lines)
    {
        Support::VelmoSettingReader::Clear();
        Support::RegistryTest::WriteFile(m_settings.IniPath(), "[Driver]\n" + in_lines);
        m_settings.Configure();
    }

    SettingsScope m_settings{"LogLevel=LOG_TRACE\nLogNamespace=Velmo::DSI\n"};
    RecordingEventSink m_sink;
    const std::string m_stamp = "Mar 05 14:07:09 " + std::to_string(::gettid()) + " ";
};

TEST_F(ETWLoggerTest, EachCallBecomesTheEventOfItsLevel)
{
    struct Case
    {
        const char* m_name;
        std::function<void(ETWLogger&)> m_call;
        std::uint16_t m_eventId;
        std::uint8_t m_etwLevel;
        const char* m_message;
    };
    const Case cases[] = {
        {"fatal", [](ETWLogger& l) { l.LogFatal("Velmo::DSI", "C", "M", "lost %d", 3); }, 2, 1, "lost 3"},
        {"error", [](ETWLogger& l) { l.LogError("Velmo::DSI", "C", "M", "%s", "bad"); }, 1, 2, "bad"},
        {"error of an exception",
         [](ETWLogger& l) {
             l.LogError("Velmo::DSI", "C", "M",
                        DSIException(Support::PREFORMATTED, velmo_wstring(u"disk full"), 7));
         },
         1, 2, "disk full"},
        {"warning", [](ETWLogger& l) { l.LogWarning("Velmo::DSI", "C", "M", "w"); }, 3, 3, "w"},
        {"info", [](ETWLogger& l) { l.LogInfo("Velmo::DSI", "C", "M", "i"); }, 0, 4, "i"},
        {"debug", [](ETWLogger& l) { l.LogDebug("Velmo::DSI", "C", "M", "d"); }, 0, 4, "d"},
        {"trace", [](ETWLogger& l) { l.LogTrace("Velmo::DSI", "C", "M", "t"); }, 0, 4, "t"},
        {"entrance", [](ETWLogger& l) { l.LogFunctionEntrance("Velmo::DSI", "C", "M"); }, 0, 4,
         "+++++ enter +++++"},
    };
    FixedClockETWLogger log(ETW_PROVIDER_GUID);
    EXPECT_EQ(Support::LOG_TRACE, log.GetLogLevel());
    for (const Case& c : cases)
    {
        const std::size_t before = m_sink.Events().size();
        c.m_call(log);
        const auto events = m_sink.Events();
        ASSERT_EQ(before + 1, events.size()) << c.m_name;
        const RecordingEventSink::Event& event = events.back();
        EXPECT_TRUE(ETW_PROVIDER_GUID == event.m_provider) << c.m_name;
        EXPECT_EQ(c.m_eventId, event.m_descriptor.Id) << c.m_name;
        EXPECT_EQ(c.m_etwLevel, event.m_descriptor.Level) << c.m_name;
        EXPECT_EQ(16, event.m_descriptor.Channel) << c.m_name;
        EXPECT_EQ(0x8000000000000000ULL, event.m_descriptor.Keyword) << c.m_name;
        const std::u16string expected =
            U16("00000000-0000-0000-0000-000000000000:" + m_stamp + "Velmo::DSI::C::M " + c.m_message);
        EXPECT_EQ(expected, event.m_text) << c.m_name;
        EXPECT_EQ(std::vector<std::uint32_t>{static_cast<std::uint32_t>((expected.size() + 1) * 2)},
                  event.m_sizes)
            << c.m_name;
    }

    log.SetEventPrefix(velmo_wstring(u"activity-7:"));
    log.LogInfo("Velmo::DSI", "C", "M", "%s", "100%");
    EXPECT_EQ(U16("activity-7:" + m_stamp + "Velmo::DSI::C::M 100%"), m_sink.Events().back().m_text);
}

TEST_F(ETWLoggerTest, LevelAndExactNamespaceDecideWhatIsWritten)
{
    struct Case
    {
        const char* m_settings;
        const char* m_namespace;
        std::vector<std::uint16_t>
            m_events; // event ids of fatal, error, warning, info, debug, trace, entrance
    };
    const Case cases[] = {
        {"LogLevel=4\nLogNamespace=Velmo::DSI\n", "Velmo::DSI", {2, 1, 3, 0}},
        {"LogLevel=Warning\nLogNamespace=Velmo::DSI\n", "Velmo::DSI", {2, 1, 3}},
        {"LogLevel=6\nLogNamespace=Velmo::DSI\n", "Velmo::DSIX", {}},
        {"LogLevel=6\nLogNamespace=Velmo::DSI\n", "Velmo", {}},
        {"LogLevel=6\n", "Velmo::DSI", {}},
        {"LogLevel=6\n", "", {2, 1, 3, 0, 0, 0, 0}},
        {"LogLevel=0\n", "", {}},
    };
    for (const Case& c : cases)
    {
        UseSettings(c.m_settings);
        const std::size_t before = m_sink.Events().size();
        ETWLogger log(ETW_PROVIDER_GUID);
        log.LogFatal(c.m_namespace, "C", "M", "x");
        log.LogError(c.m_namespace, "C", "M", "x");
        log.LogWarning(c.m_namespace, "C", "M", "x");
        log.LogInfo(c.m_namespace, "C", "M", "x");
        log.LogDebug(c.m_namespace, "C", "M", "x");
        log.LogTrace(c.m_namespace, "C", "M", "x");
        log.LogFunctionEntrance(c.m_namespace, "C", "M");
        std::vector<std::uint16_t> ids;
        const auto events = m_sink.Events();
        for (std::size_t i = before; i < events.size(); ++i)
            ids.push_back(events[i].m_descriptor.Id);
        EXPECT_EQ(c.m_events, ids) << c.m_settings << " / " << c.m_namespace;
    }

    ETWLogger log(ETW_PROVIDER_GUID);
    log.SetLogNamespace("Quintaris");
    log.SetLogLevel(Support::LOG_ERROR);
    const std::size_t before = m_sink.Events().size();
    log.LogError("Quintaris", "C", "M", "x");
    log.LogWarning("Quintaris", "C", "M", "x");
    log.LogError("Velmo::DSI", "C", "M", "x");
    EXPECT_EQ(before + 1, m_sink.Events().size());
}

TEST_F(ETWLoggerTest, InstancesShareOneRegistrationOfOneProvider)
{
    {
        auto first = std::make_unique<ETWLogger>(ETW_PROVIDER_GUID);
        auto second = std::make_unique<ETWLogger>(ETW_PROVIDER_GUID);
        EXPECT_EQ(1u, m_sink.Registered().size());

        try
        {
            ETWLogger other(OTHER_PROVIDER);
            ADD_FAILURE() << "a second provider was accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(
                "Velmo::DSI::ETWLogger(): Publisher GUID ({12345678-9ABC-DEF0-0102-030405060708}) not "
                "equal to the GUID used to create the first instance of ETWLogger "
                "({AAB97B71-E323-4C79-AA18-38DBC8115A1D}), which called EventRegister",
                e.what());
        }

        first.reset();
        EXPECT_EQ(0u, m_sink.Unregistered().size());
        // The refused instance was never counted: the last real one ends the registration.
        second.reset();
        ASSERT_EQ(1u, m_sink.Unregistered().size());
        EXPECT_TRUE(ETW_PROVIDER_GUID == m_sink.Unregistered()[0]);
    }

    // With no instance left, another provider may register.
    ETWLogger other(OTHER_PROVIDER);
    ASSERT_EQ(2u, m_sink.Registered().size());
    EXPECT_TRUE(OTHER_PROVIDER == m_sink.Registered()[1]);
    other.LogInfo("Velmo::DSI", "C", "M", "x");
    EXPECT_TRUE(OTHER_PROVIDER == m_sink.Events().back().m_provider);
}

TEST_F(ETWLoggerTest, LinesNoSinkTakesGoToTheTraceFacility)
{
    struct Case
    {
        const char* m_name;
        std::function<void(RecordingEventSink&)> m_arrange;
        const char* m_traceLine; // besides the line itself
    };
    const Case cases[] = {
        {"the sink does not want the events", [](RecordingEventSink& s) { s.m_enabled = false; }, nullptr},
        {"the write fails", [](RecordingEventSink& s) { s.m_writeStatus = 1450; },
         "EventWrite() failed: 1450"},
        {"the registration was refused", [](RecordingEventSink& s) { s.m_registerStatus = 5; },
         "ERROR: EventRegister(&{AAB97B71-E323-4C79-AA18-38DBC8115A1D}, nullptr, nullptr, "
         "&g_publisherHandle) "
         "Failed with Status code = 5"},
    };
    for (const Case& c : cases)
    {
        RecordingEventSink sink;
        c.m_arrange(sink);
        // The fallback traces at the level that corresponds to LOG_TRACE.
        VelmoTest::TraceCapture trace(4);
        {
            FixedClockETWLogger log(ETW_PROVIDER_GUID);
            // After a refused registration, further instances of the provider still construct.
            FixedClockETWLogger again(ETW_PROVIDER_GUID);
            log.LogWarning("Velmo::DSI", "C", "Method", "lost %d rows", 5);
        }
        const std::string text = trace.Text();
        EXPECT_NE(std::string::npos, text.find("00000000-0000-0000-0000-000000000000:" + m_stamp +
                                               "Velmo::DSI::C::Method lost 5 rows"))
            << c.m_name << "\n"
            << text;
        if (nullptr != c.m_traceLine)
        {
            EXPECT_NE(std::string::npos, text.find(c.m_traceLine)) << c.m_name << "\n" << text;
        }
        EXPECT_EQ(std::string::npos, text.find("EventUnregister")) << c.m_name;
        const bool registered = sink.m_registerStatus == Support::EVENT_STATUS_SUCCESS;
        EXPECT_EQ(registered ? 1u : 0u, sink.Unregistered().size()) << c.m_name;
    }
}

TEST_F(ETWLoggerTest, ThreadsLogThroughTheirOwnInstancesIntoOneRegistration)
{
    constexpr int THREADS = 4;
    constexpr int LINES = 50;
    {
        ETWLogger held(ETW_PROVIDER_GUID);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
        {
            threads.emplace_back(
                [t]
                {
                    for (int i = 0; i < LINES; ++i)
                    {
                        ETWLogger log(ETW_PROVIDER_GUID);
                        log.LogInfo("Velmo::DSI", "C", "M", "thread %d line %d", t, i);
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(static_cast<std::size_t>(THREADS * LINES), m_sink.Events().size());
    EXPECT_EQ(1u, m_sink.Registered().size());
    EXPECT_EQ(1u, m_sink.Unregistered().size());
}
} // namespace
} // namespace Velmo::DSI::ETWLoggerTestFile
