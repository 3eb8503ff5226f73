// The result set against the project's test server: typed values of every column through the columns it
// builds, many small pages with empty pages between, the warnings and session headers of later pages, broken
// answers as general errors, PartialResultEmulation, and the readiness of moves past pages without rows.

#include "DataEngine/CanonicalValues.h"
#include "DataEngine/PRResultSet.h"
#include "DataEngine/PRStatement.h"

#include "Core/PRConnection.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIStatement.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace PRResultSetTestFile
{
namespace
{
using namespace Velmo::Ravori;
using namespace Velmo::Ravori::Testing;
using Velmo::Support::AutoPtr;
using Velmo::Support::ErrorException;
using Velmo::Support::velmo_wstring;

// The platform services (text converters) as the driver's start-up makes them, for the life of a test.
struct PlatformScope
{
    bool m_isOwned = (nullptr == Velmo::Support::Platform::GetPlatform()) &&
                     (nullptr != Velmo::Support::Platform::InitializePlatform(false, 0));
    ~PlatformScope()
    {
        if (m_isOwned)
            Velmo::Support::Platform::UninitializePlatform();
    }
};

// A Trino connection made by the driver's factory, connected to the server (with the extra settings), and one
// statement on it whose warnings a fake listener records.
struct ServerSession
{
    PlatformScope m_platform;
    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::DSI::IConnection> m_connection = m_environment->CreateConnection();
    PRConnection& m_trino = dynamic_cast<PRConnection&>(*m_connection);
    AutoPtr<Velmo::DSI::IStatement> m_statement;
    VelmoTest::FakeWarningListener m_warnings;

    explicit ServerSession(const VelmoTest::TrinoTestServer& in_server,
                           const std::map<std::string, std::string>& in_extra = {})
    {
        std::map<std::string, std::string> values = {{"Host", "127.0.0.1"},
                                                     {"Port", std::to_string(in_server.GetPort())},
                                                     {"UID", "alice"},
                                                     {"TimeZoneID", "UTC"}};
        values.insert(in_extra.begin(), in_extra.end());
        Velmo::DSI::DSIConnSettingRequestMap settings;
        for (const auto& [key, value] : values)
            settings[velmo_wstring::FromUTF8(key.c_str())] = Velmo::Support::Variant(value);
        m_trino.HandleConnect(settings);
        m_statement = m_connection->CreateStatement();
        m_statement->SetWarningListener(&m_warnings);
    }

    PRStatement* Statement() { return &dynamic_cast<PRStatement&>(*m_statement); }

    // The texts of the server warnings posted so far.
    std::vector<std::string> ServerWarnings() const
    {
        std::vector<std::string> texts;
        for (const VelmoTest::Posting& posting : m_warnings.GetPostings())
        {
            if (("PRServerResponseWarning" == posting.m_keyOrText) && (1u == posting.m_params.size()))
                texts.push_back(posting.m_params[0]);
        }
        return texts;
    }
};

// Every row of the result as canonical text, read through the result set's own columns.
std::vector<std::vector<std::string>> ReadRows(PRResultSet& io_result)
{
    Velmo::DSI::IColumns* columns = io_result.GetSelectColumns();
    Velmo::Support::SqlDataFactory factory;
    std::vector<AutoPtr<SqlData>> holders;
    for (std::uint16_t column = 0; column < columns->GetColumnCount(); ++column)
        holders.push_back(factory.CreateNewSqlData(columns->GetColumn(column)->GetTypeMetadata()));
    std::vector<std::vector<std::string>> rows;
    while (io_result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
    {
        rows.emplace_back();
        for (std::uint16_t column = 0; column < holders.size(); ++column)
        {
            io_result.RetrieveData(column, holders[column].Get(), 0, -1);
            rows.back().push_back(Canonical(*holders[column]));
        }
    }
    return rows;
}

// The SQLSTATE of the error that reading the whole result raises; "none" without one.
std::string StateOfReadingAll(PRResultSet& io_result, const std::string& in_text)
{
    try
    {
        io_result.Execute(in_text);
        ReadRows(io_result);
    }
    catch (const ErrorException& error)
    {
        return Velmo::Support::SQLState(error.GetDiagState()).GetState();
    }
    return "none";
}

// A page of one bigint column "a" with the given rows, and no nextUri.
std::string TwoBigintsPage(const std::string& in_extra)
{
    return R"({"id":"q","columns":[{"name":"a","type":"bigint","typeSignature":{"rawType":"bigint",)"
           R"("arguments":[]}},{"name":"b","type":"bigint","typeSignature":{"rawType":"bigint","arguments":[]}}])" +
           in_extra + "}";
}

// JSON text of a string.
std::string JsonText(const std::string& in_text)
{
    std::string quoted = "\"";
    for (const char c : in_text)
    {
        if (('"' == c) || ('\\' == c))
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

// SELECT * of all_types, one row per page so that the rows after the first come through the background fetch:
// every value read through the result set's columns equals the seed; a timestamp(12) is cut to the nine
// digits a C timestamp holds and its column says precision 9; "0 00:00:00.500" reads 500 ms.
TEST(PRResultSetTest, AllTypesEqualTheSeedThroughTheResultSetsColumns)
{
    const std::vector<std::string> lines = RunScript("all_types_page.py");
    ASSERT_EQ(2u, lines.size());
    PRJsonDocument expected;
    ASSERT_TRUE(expected.Parse(lines[1]));
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "1", "--mid-empty-pages", "1"}));
    ServerSession session(server);
    PRResultSet result(session.Statement());
    result.Execute("SELECT * FROM memory.default.all_types ORDER BY id");
    const std::vector<std::vector<std::string>> rows = ReadRows(result);
    ASSERT_EQ(expected.GetRoot().Size(), rows.size());
    ASSERT_EQ(4u, rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        const PRJsonValue seed = expected.GetRoot().At(row);
        ASSERT_EQ(seed.Size(), rows[row].size());
        for (std::size_t column = 0; column < rows[row].size(); ++column)
        {
            EXPECT_EQ(seed.At(column).GetString().value_or("?"), rows[row][column])
                << result.GetSelectColumns()
                       ->GetColumn(static_cast<std::uint16_t>(column))
                       ->GetName()
                       .GetAsUTF8()
                << " row " << row;
        }
    }

    result.Execute("SELECT CAST(TIMESTAMP '2001-08-22 03:04:05.321456789999' AS timestamp(12)), "
                   "INTERVAL '0 00:00:00.500' DAY TO SECOND, CAST(TIME '23:59:59.999999999999' AS time(12))");
    EXPECT_EQ(9, result.GetSelectColumns()->GetColumn(0)->GetTypeMetadata()->GetPrecision());
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"2001-08-22 03:04:05.321456789", "0 00:00:00.500", "23:59:59.999999999"}}),
              ReadRows(result));
    EXPECT_TRUE(session.ServerWarnings().empty());
}

// A hundred rows a page with an empty page between every two (as a server sends while no data is ready),
// read 200 times in four shards of 50 (so that CTest can run them side by side): the count and sums equal the
// server's own aggregate each time. A shard's first round fetches every page from the server and keeps them;
// its later rounds post the query and take the pages after that from memory, so that the background fetch and
// the reader are what is exercised.
class PRResultSetRoundsTest : public ::testing::TestWithParam<int>
{
};

TEST_P(PRResultSetRoundsTest, FiftyRoundsOfSmallPagesWithEmptyPagesBetween)
{
    class KeptPages : public PRResultSet
    {
      public:
        using PRResultSet::PRResultSet;
        ~KeptPages() override { CloseCursor(); }

        std::map<std::string, std::string> m_pages;
        bool m_isReplaying = false;

      protected:
        void GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options) override
        {
            // The last part of a page's URI is its position in the query.
            const std::string token = in_uri.substr(in_uri.rfind('/') + 1);
            if (!m_isReplaying)
            {
                PRResultSet::GetPage(in_uri, io_page, in_options);
                m_pages[token] = io_page.m_body;
                return;
            }
            const auto page = m_pages.find(token);
            ASSERT_NE(m_pages.end(), page) << in_uri;
            io_page.m_status = 200;
            io_page.m_body = page->second;
            io_page.m_headers = RESTResponseHeaders();
        }
    };

    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "100", "--mid-empty-pages", "1", "--preencoded"}));
    ServerSession session(server);
    PRResultSet aggregate(session.Statement());
    aggregate.Execute("SELECT count(*), sum(orderkey), sum(linenumber) FROM tpch.tiny.lineitem");
    const std::vector<std::vector<std::string>> oracle = ReadRows(aggregate);
    ASSERT_EQ(1u, oracle.size());
    ASSERT_EQ("60175", oracle[0][0]);

    KeptPages result(session.Statement());
    SqlDataFactory factory;
    for (int round = 0; round < 50; ++round)
    {
        result.Execute("SELECT orderkey, linenumber FROM tpch.tiny.lineitem");
        AutoPtr<SqlData> orderKey =
            factory.CreateNewSqlData(result.GetSelectColumns()->GetColumn(0)->GetTypeMetadata());
        AutoPtr<SqlData> lineNumber =
            factory.CreateNewSqlData(result.GetSelectColumns()->GetColumn(1)->GetTypeMetadata());
        std::int64_t count = 0;
        std::int64_t keys = 0;
        std::int64_t lines = 0;
        while (result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
        {
            result.RetrieveData(0, orderKey.Get(), 0, -1);
            result.RetrieveData(1, lineNumber.Get(), 0, -1);
            ++count;
            keys += Held<std::int64_t>(*orderKey);
            lines += Held<std::int32_t>(*lineNumber);
        }
        ASSERT_EQ(oracle[0], (std::vector<std::string>{std::to_string(count), std::to_string(keys),
                                                       std::to_string(lines)}))
            << "shard " << GetParam() << " round " << round;
        if (0 == round)
        {
            // Data and empty pages alternate after the first data page.
            ASSERT_LT(1200u, result.m_pages.size());
            result.m_isReplaying = true;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, PRResultSetRoundsTest, ::testing::Range(0, 4));

// A warning that a page after the first brings reaches the statement when the reader takes that page; a
// server repeats a query's warnings on every later page, and each is posted once.
TEST(PRResultSetTest, WarningsOfLaterPagesArePostedOnceWhenTheirPageIsTaken)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "5"}));
    ASSERT_TRUE(server.AddFault(
        R"([{"target":"post","sql":"tpch.tiny.nation","warnings":["from the start"]},)"
        R"({"target":"page","sql":"tpch.tiny.nation","warnings":["from page 4"],"skip":3}])"));
    ServerSession session(server);
    PRResultSet result(session.Statement());
    // Pages: the queued page, then five pages of five rows; the fourth GET brings the second warning.
    result.Execute("SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey");
    const std::string first =
        "[Warning Code]: 1 [Warning Code Name]: TEST_WARNING [Warning Message]: from the start";
    const std::string later =
        "[Warning Code]: 1 [Warning Code Name]: TEST_WARNING [Warning Message]: from page 4";
    EXPECT_EQ(std::vector<std::string>{first}, session.ServerWarnings());
    int rows = 0;
    while (result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
        // Rows 1 to 10 come from the data pages of GETs 2 and 3; the rows of GET 4 bring the warning.
        const std::vector<std::string> expected =
            (rows <= 10) ? std::vector<std::string>{first} : std::vector<std::string>{first, later};
        EXPECT_EQ(expected, session.ServerWarnings()) << "row " << rows;
    }
    EXPECT_EQ(25, rows);
    EXPECT_EQ((std::vector<std::string>{first, later}), session.ServerWarnings());
}

// SET ROLE on two catalogs, its answer's headers only on pages after queued ones: both roles are kept and
// travel with the next statement.
TEST(PRResultSetTest, SetRoleOnTwoCatalogsKeepsBoth)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--queued-pages", "2", "--running-pages", "1"}));
    ServerSession session(server);
    PRResultSet result(session.Statement());
    result.Execute("SET ROLE admin IN memory");
    result.Execute("SET ROLE ALL IN tpch");
    EXPECT_EQ((std::map<std::string, std::string>{{"memory", "ROLE%7Badmin%7D"}, {"tpch", "ALL"}}),
              session.m_trino.GetSettings().m_session.Get()->m_roles);
    ASSERT_TRUE(server.ClearLog());
    result.Execute("SELECT 1");
    const std::vector<VelmoTest::LoggedRequest> log = VelmoTest::ReadLog(server);
    ASSERT_FALSE(log.empty());
    ASSERT_EQ("POST", log.front().m_method);
    std::vector<std::string> roles = log.front().Values("X-Trino-Role");
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ((std::vector<std::string>{"memory=ROLE%7Badmin%7D", "tpch=ALL"}), roles);
}

// An updateType that only a later page of a result reports is applied once the last page is taken, with the
// headers that came with that page (not those of the page the worker fetched last before it).
TEST(PRResultSetTest, AnUpdateTypeOfALaterPageIsAppliedWithItsPagesHeaders)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "5"}));
    // GET 1 is the queued page, GETs 2 to 6 the data pages, GET 7 the last page.
    ASSERT_TRUE(server.AddFault(
        R"({"target":"page","sql":"tpch.tiny.nation","skip":6,"status":200,"content_type":"application/json",)"
        R"("headers":[["X-Trino-Set-Session","late_property=7"]],"body":)" +
        JsonText(TwoBigintsPage(R"(,"updateType":"SET SESSION")")) + "}"));
    ServerSession session(server);
    PRResultSet result(session.Statement());
    result.Execute("SELECT nationkey, regionkey FROM tpch.tiny.nation");
    int rows = 0;
    while (result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
        EXPECT_TRUE(session.m_trino.GetSessionPropertiesSnapshot().empty());
    }
    EXPECT_EQ(25, rows);
    const auto properties = session.m_trino.GetSessionPropertiesSnapshot();
    ASSERT_EQ(1u, properties.size());
    EXPECT_EQ("late_property", properties.begin()->first.GetAsUTF8());
    EXPECT_EQ("7", properties.begin()->second.GetAsUTF8());
}

// A malformed page, a short row and an error without errorCode, on the first page or one fetched in the
// background: each ends the reading with a general error (HY000), and the next read answers at once.
TEST(PRResultSetTest, BrokenAnswersAreGeneralErrors)
{
    struct Case
    {
        const char* m_name;
        std::string m_fault;
    };
    const std::string page = R"({"target":"page","sql":"tpch.tiny.nation","skip":3,)";
    const std::string replaced = page + R"("status":200,"content_type":"application/json","body":)";
    const std::vector<Case> cases = {
        {"malformed background page", page + R"("malformed":true})"},
        {"malformed first page", R"({"target":"post","sql":"tpch.tiny.nation","malformed":true})"},
        {"short row", replaced + JsonText(TwoBigintsPage(R"(,"data":[[1,2],[3]])")) + "}"},
        {"row that is no array", replaced + JsonText(TwoBigintsPage(R"(,"data":[[1,2],7])")) + "}"},
        {"data that is no array", replaced + JsonText(TwoBigintsPage(R"(,"data":{"a":1})")) + "}"},
        {"background error without errorCode",
         replaced +
             JsonText(R"({"id":"q","error":{"message":"boom","errorName":"X","errorType":"USER_ERROR"}})") +
             "}"},
        {"first-page error without errorCode",
         R"({"target":"post","sql":"tpch.tiny.nation","status":200,"content_type":"application/json","body":)" +
             JsonText(R"({"id":"q","error":{"message":"boom","errorName":"X","errorType":"USER_ERROR"}})") +
             "}"},
        {"error that is no object", replaced + JsonText(R"({"id":"q","error":"boom"})") + "}"},
    };
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "5"}));
    ServerSession session(server);
    for (const Case& test : cases)
    {
        ASSERT_TRUE(server.ClearFaults());
        ASSERT_TRUE(server.AddFault(test.m_fault)) << test.m_fault;
        PRResultSet result(session.Statement());
        EXPECT_EQ("HY000", StateOfReadingAll(result, "SELECT nationkey, regionkey FROM tpch.tiny.nation"))
            << test.m_name;
        // Later reads answer from the end state, without waiting.
        for (int i = 0; i < 2; ++i)
        {
            try
            {
                EXPECT_FALSE(result.Move(Velmo::DSI::DSI_DIR_NEXT, 0)) << test.m_name;
            }
            catch (const ErrorException& error)
            {
                EXPECT_STREQ("HY000", Velmo::Support::SQLState(error.GetDiagState()).GetState())
                    << test.m_name;
            }
        }
    }
    // The statement still works.
    ASSERT_TRUE(server.ClearFaults());
    PRResultSet result(session.Statement());
    result.Execute("SELECT count(*) FROM tpch.tiny.nation");
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"25"}}), ReadRows(result));
}

// With PartialResultEmulation on, the rows of the page that Execute stops at are delivered, a page taken from
// the background fetch while another page follows it is skipped, and the last page's rows are delivered.
TEST(PRResultSetTest, PartialResultEmulationSkipsThePagesBetweenTheFirstAndTheLast)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "5", "--mid-empty-pages", "1"}));
    // GET 1 is the queued page, GETs 2 to 10 the five data pages with an empty page between each two, GET 11
    // the last page, here given a row.
    ASSERT_TRUE(server.AddFault(
        R"({"target":"page","sql":"tpch.tiny.nation","skip":10,"status":200,"content_type":"application/json",)"
        R"("body":)" +
        JsonText(TwoBigintsPage(R"(,"data":[[100,7]])")) + "}"));
    const std::string query = "SELECT nationkey, regionkey FROM tpch.tiny.nation ORDER BY nationkey";
    std::vector<std::vector<std::string>> whole;
    {
        ServerSession session(server);
        PRResultSet result(session.Statement());
        result.Execute(query);
        whole = ReadRows(result);
    }
    ASSERT_EQ(26u, whole.size());
    ASSERT_EQ((std::vector<std::string>{"100", "7"}), whole.back());
    ASSERT_TRUE(server.AddFault(
        R"({"target":"page","sql":"tpch.tiny.nation","skip":10,"status":200,"content_type":"application/json",)"
        R"("body":)" +
        JsonText(TwoBigintsPage(R"(,"data":[[100,7]])")) + "}"));
    ServerSession session(server, {{"PartialResultEmulation", "1"}});
    PRResultSet result(session.Statement());
    result.Execute(query);
    std::vector<std::vector<std::string>> expected(whole.begin(), whole.begin() + 5);
    expected.push_back(whole.back());
    EXPECT_EQ(expected, ReadRows(result));
}

// A row set that an asynchronous fetch reads is rewound when a cancel interrupts it: the moves after
// RewindRowSet deliver the rows moved over since BeginRowSet again, in order, across pages and past pages
// without rows (also when the rewound row set is itself rewound while its pages are taken again), the row
// before the row set is the current one again, and the rest of the result follows.
TEST(PRResultSetTest, ARewoundRowSetDeliversItsRowsAgain)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "3", "--mid-empty-pages", "1", "--page-delay", "0.01"}));
    ServerSession session(server);
    const std::string query = "SELECT name FROM tpch.tiny.nation ORDER BY nationkey";
    std::vector<std::string> names;
    {
        PRResultSet whole(session.Statement());
        whole.Execute(query);
        for (const std::vector<std::string>& row : ReadRows(whole))
            names.push_back(row.at(0));
    }
    ASSERT_EQ(25u, names.size());
    struct Case
    {
        int m_before;
        int m_within;
        // Rows of the row set taken again before it is rewound once more; -1: rewound once.
        int m_again;
    };
    for (const Case test : {Case{0, 5, -1}, Case{2, 1, -1}, Case{1, 10, -1}, Case{3, 3, -1}, Case{4, 21, -1},
                            Case{0, 10, 4}, Case{2, 9, 9}})
    {
        SCOPED_TRACE(std::to_string(test.m_before) + " " + std::to_string(test.m_within) + " " +
                     std::to_string(test.m_again));
        PRResultSet result(session.Statement());
        result.Execute(query);
        std::vector<std::string> read;
        for (int row = 0; row < test.m_before; ++row)
        {
            ASSERT_TRUE(result.Move(Velmo::DSI::DSI_DIR_NEXT, 0));
            read.push_back(result.GetCurrentString(0).value_or("?"));
        }
        result.BeginRowSet(true);
        for (int row = 0; row < test.m_within; ++row)
        {
            ASSERT_TRUE(result.Move(Velmo::DSI::DSI_DIR_NEXT, 0));
        }
        result.RewindRowSet();
        result.EndRowSet();
        if (test.m_again >= 0)
        {
            result.BeginRowSet(true);
            for (int row = 0; row < test.m_again; ++row)
            {
                ASSERT_TRUE(result.Move(Velmo::DSI::DSI_DIR_NEXT, 0));
            }
            result.RewindRowSet();
            result.EndRowSet();
        }
        if (test.m_before > 0)
        {
            EXPECT_EQ(names[test.m_before - 1], result.GetCurrentString(0).value_or("?"));
        }
        while (result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
            read.push_back(result.GetCurrentString(0).value_or("?"));
        EXPECT_EQ(names, read);
    }
}

// A result whose last page comes after a page without rows, read as an asynchronous fetch reads it: a move
// that is not ready is followed by AwaitNextMove, which looks past the pages without rows, so that the move
// that finds the end is always ready.
TEST(PRResultSetTest, AfterAwaitNextMoveTheNextMoveIsReadyPastPagesWithoutRows)
{
    // Before the server's last page, a page without rows of its own whose nextUri leads to it.
    class EmptyPageBeforeTheLast : public PRResultSet
    {
      public:
        using PRResultSet::PRResultSet;
        ~EmptyPageBeforeTheLast() override { CloseCursor(); }

      protected:
        void GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options) override
        {
            if (in_uri == m_lastUri + "#last")
            {
                io_page.m_status = 200;
                io_page.m_body = m_lastBody;
                io_page.m_headers = RESTResponseHeaders();
                return;
            }
            PRResultSet::GetPage(in_uri, io_page, in_options);
            if (m_lastUri.empty() && (std::string::npos == io_page.m_body.find("\"nextUri\"")))
            {
                m_lastUri = in_uri;
                m_lastBody = io_page.m_body;
                io_page.m_body =
                    R"({"id":"q","stats":{"state":"RUNNING"},"nextUri":)" + JsonText(in_uri + "#last") + "}";
            }
        }

      private:
        std::string m_lastUri;
        std::string m_lastBody;
    };

    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--rows-per-page", "3", "--mid-empty-pages", "2", "--page-delay", "0.01"}));
    ServerSession session(server);
    for (const char* query : {"SELECT nationkey FROM tpch.tiny.nation ORDER BY nationkey",
                              "SELECT nationkey FROM tpch.tiny.nation WHERE nationkey < 3"})
    {
        SCOPED_TRACE(query);
        EmptyPageBeforeTheLast result(session.Statement());
        result.Execute(query);
        int rows = 0;
        for (;;)
        {
            // A move that is not ready runs as the asynchronous fetch's task, which then awaits the next
            // move.
            const bool isReady = result.IsMoveReady(1);
            if (!result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
            {
                EXPECT_TRUE(isReady) << "the end, after row " << rows;
                break;
            }
            ++rows;
            if (!isReady)
                result.AwaitNextMove();
        }
        EXPECT_EQ((std::string::npos == std::string(query).find("WHERE")) ? 25 : 3, rows);
    }
}
} // namespace PRResultSetTestFile
