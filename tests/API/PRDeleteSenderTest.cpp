// The connection's DELETE sender against the project's test server: the caller hands a DELETE over and goes
// on; an answer is sent again or not as the retry rule has it, after pauses that double; a DELETE the server
// holds delays no other query's; the end sends what is queued, in order per query, while the server answers,
// and gives up on a DELETE the server does not answer. A statement's POST handed over after a cancel or its
// deadline gets the query its answer names deleted, however late the answer within its limit, and the end
// waits for it as for a DELETE.

#include "API/PRDeleteSender.h"
#include "API/ZeduzoDOV.h"
#include "Support/Exceptions/ErrorException.h"
#include "TestServerSettings.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace PRDeleteSenderTestFile
{
namespace
{
using Velmo::Ravori::PRDeleteSender;
using Clock = std::chrono::steady_clock;

using Settings = VelmoTest::TestServerSettings;

std::vector<VelmoTest::LoggedRequest> ReadDeletes(VelmoTest::TrinoTestServer& io_server)
{
    std::vector<VelmoTest::LoggedRequest> deletes;
    for (VelmoTest::LoggedRequest& request : VelmoTest::ReadLog(io_server))
    {
        if ("DELETE" == request.m_method)
            deletes.push_back(std::move(request));
    }
    return deletes;
}

std::size_t CountDeletes(VelmoTest::TrinoTestServer& io_server)
{
    return ReadDeletes(io_server).size();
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

// Each answer of the server, given to every request of a DELETE: the requests the server gets. 502, 503 and
// 504 say the server (or a gateway before it) could not take the request now: sent again, four requests in
// all; 400, 404 and 500 are the server's last word.
TEST(PRDeleteSenderTest, EachAnswerIsSentAgainOnlyWhenItSaysTheServerCouldNotTakeTheRequestNow)
{
    struct Case
    {
        int m_status;
        std::size_t m_requests;
    };
    const Case cases[] = {{502, 4}, {503, 4}, {504, 4}, {400, 1}, {404, 1}, {500, 1}};
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    for (const Case& row : cases)
    {
        const std::string status = std::to_string(row.m_status);
        ASSERT_TRUE(server.AddFault(R"({"target": "cancel", "path": "/v1/query/answered)" + status +
                                    R"(", "status": )" + status + R"(, "times": 100})"));
    }
    for (const Case& row : cases)
        sender.Send(server.GetHostAndPort() + "/v1/query/answered" + std::to_string(row.m_status), "cancel");
    // The end waits for every DELETE while the server answers.
    sender.Stop();
    std::map<std::string, std::size_t> requests;
    for (const VelmoTest::LoggedRequest& request : ReadDeletes(server))
        ++requests[request.m_path];
    for (const Case& row : cases)
    {
        EXPECT_EQ(row.m_requests, requests["/v1/query/answered" + std::to_string(row.m_status)])
            << "answered " << row.m_status;
    }
}

// The server holds one query's DELETE; another query's, handed over just after, goes at once.
TEST(PRDeleteSenderTest, ADeleteTheServerHoldsDelaysNoOtherQuerysDelete)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target": "any", "path": "held", "delay": 1.5, "times": 10})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    sender.Send(server.GetHostAndPort() + "/v1/statement/executing/held/slug/1", "abandon");
    const Clock::time_point start = Clock::now();
    while ((0 == CountDeletes(server)) && (Clock::now() - start < std::chrono::seconds(5)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sender.Send(server.GetHostAndPort() + "/v1/query/other", "cancel");
    const Clock::time_point sent = Clock::now();
    while ((CountDeletes(server) < 2) && (Clock::now() - sent < std::chrono::seconds(5)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<VelmoTest::LoggedRequest> deletes = ReadDeletes(server);
    ASSERT_EQ(2u, deletes.size());
    EXPECT_EQ("/v1/query/other", deletes[1].m_path);
    EXPECT_LT(deletes[1].m_time - deletes[0].m_time, 1.0);
    std::printf("[ figures  ] a DELETE behind another query's held one reached the server %.3f s after it\n",
                deletes[1].m_time - deletes[0].m_time);
}

// DELETEs of three queries (a close's of two pages, then a cancel's) handed over just before the end, the
// server taking 0.2 s to answer each: the end sends them all, those of one query in the order they came.
TEST(PRDeleteSenderTest, TheEndSendsEveryQueuedDeleteInOrderPerQueryWhileTheServerAnswers)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target": "any", "delay": 0.2, "times": 100})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    const std::vector<std::string> queries = {"q1", "q2", "q3"};
    std::map<std::string, std::vector<std::string>> expected;
    for (const std::string& query : queries)
    {
        for (const std::string& path : {"/v1/statement/executing/" + query + "/slug/1",
                                        "/v1/statement/executing/" + query + "/slug/2", "/v1/query/" + query})
        {
            sender.Send(server.GetHostAndPort() + path, "abandon");
            expected[query].push_back(path);
        }
    }
    const Clock::time_point start = Clock::now();
    sender.Stop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::map<std::string, std::vector<std::string>> received;
    for (const VelmoTest::LoggedRequest& request : ReadDeletes(server))
        received[PRDeleteSender::QueryOf(request.m_path)].push_back(request.m_path);
    EXPECT_EQ(expected, received);
    // The queries' DELETEs go side by side: about three answers' time, not nine.
    EXPECT_LT(seconds, 1.5);
}

// The server holds a query's DELETE: the end waits its grace for an answer, then ends that transfer and drops
// the query's next DELETE; another query's went meanwhile, and nothing is sent after the end.
TEST(PRDeleteSenderTest, TheEndGivesUpOnADeleteTheServerDoesNotAnswerAndDropsTheRest)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target": "cancel", "path": "held", "delay": 30, "times": 10})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    sender.Send(server.GetHostAndPort() + "/v1/query/held", "cancel");
    sender.Send(server.GetHostAndPort() + "/v1/statement/executing/held/slug/1", "abandon");
    sender.Send(server.GetHostAndPort() + "/v1/query/answered", "cancel");
    const Clock::time_point start = Clock::now();
    while ((CountDeletes(server) < 2) && (Clock::now() - start < std::chrono::seconds(5)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const Clock::time_point stop = Clock::now();
    sender.Stop(std::chrono::milliseconds(500));
    const auto stopped = Clock::now() - stop;
    EXPECT_GE(stopped, std::chrono::milliseconds(450));
    EXPECT_LT(stopped, std::chrono::milliseconds(1500));
    sender.Send(server.GetHostAndPort() + "/v1/query/late", "cancel");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> paths;
    for (const VelmoTest::LoggedRequest& request : ReadDeletes(server))
        paths.push_back(request.m_path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ((std::vector<std::string>{"/v1/query/answered", "/v1/query/held"}), paths);
}

// Sixteen threads hand a DELETE of a query each over at once (statements of one connection closing together),
// the server taking 0.3 s to answer each: all arrive, at most four at a time.
TEST(PRDeleteSenderTest, DeletesOfManyQueriesHandedOverAtOnceAllArriveAFewAtATime)
{
    constexpr int QUERIES = 16;
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target": "cancel", "delay": 0.3, "times": 100})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    std::vector<std::thread> threads;
    for (int query = 0; query < QUERIES; ++query)
    {
        threads.emplace_back(
            [&, query]
            { sender.Send(server.GetHostAndPort() + "/v1/query/q" + std::to_string(query), "cancel"); });
    }
    for (std::thread& thread : threads)
        thread.join();
    sender.Stop();
    const std::vector<VelmoTest::LoggedRequest> deletes = ReadDeletes(server);
    ASSERT_EQ(static_cast<std::size_t>(QUERIES), deletes.size());
    // Within any 0.2 s (less than one answer's time), at most MAX_SENDERS requests came in.
    for (std::size_t first = 0; first < deletes.size(); ++first)
    {
        std::size_t within = 0;
        for (const VelmoTest::LoggedRequest& request : deletes)
            within +=
                (request.m_time >= deletes[first].m_time && request.m_time < deletes[first].m_time + 0.2) ? 1
                                                                                                          : 0;
        EXPECT_GE(PRDeleteSender::MAX_SENDERS, within) << "from request " << first;
    }
}

// Six DELETEs of one query (they go one after the other), the server taking 0.2 s to answer each, handed over
// just before an end whose grace is 0.5 s: each answer renews the grace, so all six arrive although they take
// more than twice the grace.
TEST(PRDeleteSenderTest, TheEndWaitsAsLongAsTheServerKeepsAnsweringWithinTheGrace)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(
        server.AddFault(R"({"target": "cancel", "path": "/v1/query/slow", "delay": 0.2, "times": 100})"));
    Settings settings(server);
    PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
    for (int index = 0; index < 6; ++index)
        sender.Send(server.GetHostAndPort() + "/v1/query/slow", "cancel");
    const Clock::time_point start = Clock::now();
    sender.Stop(std::chrono::milliseconds(500));
    const auto stopped = Clock::now() - start;
    EXPECT_EQ(6u, CountDeletes(server));
    EXPECT_GE(stopped, std::chrono::milliseconds(1100));
    EXPECT_LT(stopped, std::chrono::milliseconds(3000));
}

// A statement's POST that the server holds, its transfer kept (cancelled 0.2 s in, or past its deadline of
// 1 s) and handed over: the sender reads the answer when it comes and deletes the query it names, and the end
// waits for it while within its grace; a POST the server holds 30 s is given up once the end's grace of 0.5 s
// passes without an answer, and nothing is deleted.
TEST(PRDeleteSenderTest, APostHandedOverGetsTheQueryItsAnswerNamesDeletedAndTheEndWaitsForIt)
{
    using std::chrono::milliseconds;
    struct Case
    {
        const char* m_name;
        double m_hold;
        bool m_isDeadline;
        milliseconds m_grace;
        bool m_isDeleted;
        // The end returns within these, from the hand-over.
        milliseconds m_least;
        milliseconds m_most;
    };
    const Case cases[] = {
        {"cancelled", 1.5, false, PRDeleteSender::STOP_GRACE, true, milliseconds(1000), milliseconds(2500)},
        {"late", 1.5, true, PRDeleteSender::STOP_GRACE, true, milliseconds(200), milliseconds(1500)},
        {"unanswered", 30, false, milliseconds(500), false, milliseconds(450), milliseconds(1500)},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.AddFault(R"({"target": "post", "delay": )" + std::to_string(row.m_hold) + "}"));
        Settings settings(server);
        PRDeleteSender sender(nullptr, &settings.m_record, nullptr, nullptr);
        Velmo::Ravori::ZeduzoDOV builder(nullptr, &settings.m_record, nullptr);
        Velmo::Ravori::PRCancelFlag cancel;
        std::string answer;
        const std::string text = "SELECT 1";
        Velmo::Ravori::RESTRequest request;
        builder.CreateRequest(request, server.GetHostAndPort() + "/v1/statement", &cancel, &answer, &text);
        request.m_isAnswerKeptAfterCancel = true;
        if (row.m_isDeadline)
            request.m_deadline = Velmo::Ravori::PRDeadline::After(1, Velmo::Support::DIAG_TIMEOUT_EXPIRED);
        auto transport = std::make_unique<Velmo::Ravori::RESTAction>(&settings.m_record, nullptr, nullptr);
        std::thread canceller;
        if (!row.m_isDeadline)
        {
            canceller = std::thread(
                [&cancel]
                {
                    std::this_thread::sleep_for(milliseconds(200));
                    cancel.store(true);
                });
        }
        const Clock::time_point start = Clock::now();
        EXPECT_THROW(transport->Post(request), Velmo::Support::ErrorException);
        const auto ended = Clock::now() - start;
        if (canceller.joinable())
            canceller.join();
        // The call ends as the cancel or the deadline comes, not with the answer.
        EXPECT_LT(ended, milliseconds(row.m_isDeadline ? 1300 : 500));
        ASSERT_TRUE(transport->HasKeptTransfer());
        const Clock::time_point handedOver = Clock::now();
        sender.Adopt(std::move(transport), "cancel");
        EXPECT_LT(Clock::now() - handedOver, milliseconds(100));
        sender.Stop(row.m_grace);
        const auto stopped = Clock::now() - handedOver;
        EXPECT_GE(stopped, row.m_least);
        EXPECT_LT(stopped, row.m_most);
        const std::vector<VelmoTest::LoggedRequest> deletes = ReadDeletes(server);
        if (!row.m_isDeleted)
        {
            EXPECT_TRUE(deletes.empty());
            continue;
        }
        ASSERT_EQ(1u, deletes.size());
        // The server's only query, named by its POST's answer.
        EXPECT_EQ(0u, deletes[0].m_path.rfind("/v1/query/", 0)) << deletes[0].m_path;
        EXPECT_NE(std::string::npos, deletes[0].m_path.find("_00001_")) << deletes[0].m_path;
        const std::vector<VelmoTest::LoggedRequest> log = VelmoTest::ReadLog(server);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("POST", log[0].m_method);
        EXPECT_GE(deletes[0].m_time - log[0].m_time, row.m_hold - 0.05);
    }
}

TEST(PRDeleteSenderTest, TheQueryOfADeleteIsTheOneItsAddressNames)
{
    struct Case
    {
        const char* m_url;
        const char* m_query;
    };
    const Case cases[] = {
        {"http://h:8080/v1/query/20260101_000000_00001_abcde", "20260101_000000_00001_abcde"},
        {"http://h:8080/v1/statement/executing/20260101_000000_00001_abcde/y4ng/2",
         "20260101_000000_00001_abcde"},
        {"https://h/v1/statement/queued/q7/slug/1?x=1", "q7"},
        {"http://h:8080/elsewhere", "http://h:8080/elsewhere"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.m_query, PRDeleteSender::QueryOf(row.m_url)) << row.m_url;
}
} // namespace
} // namespace PRDeleteSenderTestFile
