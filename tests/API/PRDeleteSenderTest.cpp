// The connection's DELETE sender against the project's test server: the caller hands a DELETE over and goes
// on, a DELETE the server refuses is sent again a bounded number of times after pauses that double, and the
// end of the sender does not wait for a DELETE the server holds.

#include "API/PRDeleteSender.h"
#include "TestServerSettings.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Velmo::Ravori::PRDeleteSender;
using Clock = std::chrono::steady_clock;

using Settings = VelmoTest::TestServerSettings;

std::size_t CountDeletes(VelmoTest::TrinoTestServer& io_server)
{
    std::size_t count = 0;
    for (const VelmoTest::LoggedRequest& request : VelmoTest::ReadLog(io_server))
        count += ("DELETE" == request.m_method) ? 1 : 0;
    return count;
}

TEST(PRDeleteSenderTest, ADeleteRefusedWith503IsSentFourTimesAfterPausesThatDoubleWhileTheCallerGoesOn)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target": "cancel", "status": 503, "times": 1000})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    const Clock::time_point start = Clock::now();
    sender.Send(server.GetHostAndPort() + "/v1/query/refused", "cancel");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    // When each request came in, as the log shows them (read every 10 ms), for 5 s: the rule's four requests
    // take 1.75 s of pauses.
    std::vector<Clock::time_point> arrivals;
    while (Clock::now() - start < std::chrono::seconds(5))
    {
        const std::size_t count = CountDeletes(server);
        while (arrivals.size() < count)
            arrivals.push_back(Clock::now());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(4u, arrivals.size());
    const std::chrono::milliseconds pauses[] = {
        std::chrono::milliseconds(250), std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
    for (std::size_t index = 1; index < arrivals.size(); ++index)
    {
        EXPECT_GE(arrivals[index] - arrivals[index - 1], pauses[index - 1] - std::chrono::milliseconds(30))
            << "before request " << index + 1;
    }
}

TEST(PRDeleteSenderTest, TheEndDoesNotWaitForADeleteTheServerHoldsAndDropsTheRest)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target": "cancel", "delay": 30, "times": 10})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    sender.Send(server.GetHostAndPort() + "/v1/query/held", "cancel");
    sender.Send(server.GetHostAndPort() + "/v1/query/queued", "cancel");
    const Clock::time_point start = Clock::now();
    while ((0 == CountDeletes(server)) && (Clock::now() - start < std::chrono::seconds(5)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const Clock::time_point stop = Clock::now();
    sender.Stop(std::chrono::milliseconds(200));
    EXPECT_LT(Clock::now() - stop, std::chrono::seconds(1));
    // The DELETE after the held one was never sent, and nothing is sent after the end.
    sender.Send(server.GetHostAndPort() + "/v1/query/late", "cancel");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<VelmoTest::LoggedRequest> log = VelmoTest::ReadLog(server);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("/v1/query/held", log[0].m_path);
}
} // namespace
