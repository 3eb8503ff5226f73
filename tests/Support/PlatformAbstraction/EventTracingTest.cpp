#include "Support/PlatformAbstraction/EventTracing.h"

#include "RecordingEventSink.h"
#include "Threading/ThreadingTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Velmo::Support::EventTracingTestFile
{
namespace
{
constexpr EventGuid PROVIDER = {0xAAB97B71, 0xE323, 0x4C79, {0xAA, 0x18, 0x38, 0xDB, 0xC8, 0x11, 0x5A, 0x1D}};
constexpr EventDescriptor WARNING = {3, 0, 16, 3, 0, 0, 0x8000000000000000ULL};

TEST(EventGuidTest, TextAndEqualityFollowTheBytes)
{
    struct Case
    {
        EventGuid m_guid;
        const char* m_text;
    };
    const Case cases[] = {
        {PROVIDER, "{AAB97B71-E323-4C79-AA18-38DBC8115A1D}"},
        {EventGuid{}, "{00000000-0000-0000-0000-000000000000}"},
        {{0x1, 0xA, 0xFFFF, {0, 1, 2, 3, 4, 5, 6, 0xFF}}, "{00000001-000A-FFFF-0001-0203040506FF}"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_text, c.m_guid.ToString());
        EXPECT_TRUE(c.m_guid == c.m_guid);
    }
    EventGuid other = PROVIDER;
    other.Data4[7] ^= 1;
    EXPECT_FALSE(other == PROVIDER);
}

TEST(EventTracingTest, WithoutASinkProvidersRegisterButNoOneListens)
{
    EventRegHandle handle = 0;
    ASSERT_EQ(EVENT_STATUS_SUCCESS, EventRegister(PROVIDER, &handle));
    EXPECT_NE(0u, handle);
    EXPECT_FALSE(EventProviderEnabled(handle, 1, 0));
    const char16_t text[] = u"x";
    const EventDataDescriptor data = {text, sizeof text};
    EXPECT_EQ(EVENT_STATUS_SUCCESS, EventWrite(handle, WARNING, 1, &data));
    EXPECT_EQ(EVENT_STATUS_INVALID_PARAMETER, EventWrite(handle, WARNING, 1, nullptr));

    EventRegHandle second = 0;
    ASSERT_EQ(EVENT_STATUS_SUCCESS, EventRegister(PROVIDER, &second));
    EXPECT_NE(handle, second);

    EXPECT_EQ(EVENT_STATUS_SUCCESS, EventUnregister(handle));
    EXPECT_EQ(EVENT_STATUS_INVALID_HANDLE, EventUnregister(handle));
    EXPECT_EQ(EVENT_STATUS_INVALID_HANDLE, EventWrite(handle, WARNING, 1, &data));
    EXPECT_EQ(EVENT_STATUS_INVALID_HANDLE, EventUnregister(0));
    EXPECT_EQ(EVENT_STATUS_INVALID_PARAMETER, EventRegister(PROVIDER, nullptr));
    EXPECT_EQ(EVENT_STATUS_SUCCESS, EventUnregister(second));
}

TEST(EventTracingTest, TheSinkSeesRegistrationsAndEventsAndMayRefuseThem)
{
    RecordingEventSink sink;
    EventRegHandle handle = 0;
    ASSERT_EQ(EVENT_STATUS_SUCCESS, EventRegister(PROVIDER, &handle));
    ASSERT_EQ(1u, sink.Registered().size());
    EXPECT_TRUE(PROVIDER == sink.Registered()[0]);

    EXPECT_TRUE(EventProviderEnabled(handle, WARNING.Level, WARNING.Keyword));
    sink.m_enabled = false;
    EXPECT_FALSE(EventProviderEnabled(handle, WARNING.Level, WARNING.Keyword));

    const char16_t text[] = u"disk full";
    const EventDataDescriptor data = {text, sizeof text};
    EXPECT_EQ(EVENT_STATUS_SUCCESS, EventWrite(handle, WARNING, 1, &data));
    sink.m_writeStatus = 1450;
    EXPECT_EQ(1450u, EventWrite(handle, WARNING, 1, &data));
    const auto events = sink.Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_TRUE(PROVIDER == events[0].m_provider);
    EXPECT_EQ(3, events[0].m_descriptor.Id);
    EXPECT_EQ(3, events[0].m_descriptor.Level);
    EXPECT_EQ(16, events[0].m_descriptor.Channel);
    EXPECT_EQ(0x8000000000000000ULL, events[0].m_descriptor.Keyword);
    EXPECT_EQ(u"disk full", events[0].m_text);
    EXPECT_EQ(std::vector<std::uint32_t>{20}, events[0].m_sizes);

    EXPECT_EQ(EVENT_STATUS_SUCCESS, EventUnregister(handle));
    EXPECT_EQ(1u, sink.Unregistered().size());

    sink.m_registerStatus = 1450;
    EventRegHandle refused = 99;
    EXPECT_EQ(1450u, EventRegister(PROVIDER, &refused));
    EXPECT_EQ(0u, refused);
    EXPECT_EQ(EVENT_STATUS_INVALID_HANDLE, EventWrite(refused, WARNING, 1, &data));
}

TEST(EventTracingTest, ASinkIsReplacedOnlyAfterTheWritesInsideItHaveReturned)
{
    // A sink whose writes wait at a gate.
    class BlockingSink : public RecordingEventSink
    {
      public:
        std::uint32_t Write(const EventGuid& in_provider, const EventDescriptor& in_descriptor,
                            std::uint32_t in_count, const EventDataDescriptor* in_data) override
        {
            m_entered.Open();
            m_release.Wait();
            const std::uint32_t status =
                RecordingEventSink::Write(in_provider, in_descriptor, in_count, in_data);
            m_returned = true;
            return status;
        }

        Support::Test::Gate m_entered;
        Support::Test::Gate m_release;
        std::atomic<bool> m_returned{false};
    };

    BlockingSink sink;
    EventRegHandle handle = 0;
    ASSERT_EQ(EVENT_STATUS_SUCCESS, EventRegister(PROVIDER, &handle));
    std::thread writer([&] { EventWrite(handle, WARNING, 0, nullptr); });
    sink.m_entered.Wait();

    std::atomic<bool> writeDoneWhenReplaced{false};
    std::thread replacer(
        [&]
        {
            IEventSink* previous = SetEventSink(nullptr);
            writeDoneWhenReplaced = sink.m_returned.load();
            SetEventSink(previous);
        });
    sink.m_release.Open();
    writer.join();
    replacer.join();
    EXPECT_TRUE(writeDoneWhenReplaced);
    EXPECT_EQ(EVENT_STATUS_SUCCESS, EventUnregister(handle));
}
} // namespace
} // namespace Velmo::Support::EventTracingTestFile
