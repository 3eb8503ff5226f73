// The background page fetch over a scripted page source: order, empty pages, end, errors, cancel and stop,
// and no thread left behind.

#include "DataEngine/FetchWorker.h"

#include "DSI/DSIException.h"
#include "Core/PRConstants.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace FetchWorkerTestFile
{
using namespace Velmo::Ravori;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using Velmo::Support::ErrorException;

namespace
{
// The threads of this process.
int CountThreads()
{
    int count = 0;
    DIR* directory = opendir("/proc/self/task");
    if (nullptr == directory)
        return -1;
    while (const dirent* entry = readdir(directory))
    {
        if ('.' != entry->d_name[0])
            ++count;
    }
    closedir(directory);
    return count;
}

using Pages = std::vector<std::vector<int>>;

// Pages "p1" ... "pN": page i carries the rows the script gives it and a nextUri to page i+1, the last none.
// Each page's response has a header "X-Trino-Set-Session: page=i". A hook may replace a page's behaviour; the
// worker's page step reads what it writes.
class ScriptedSource : public IPRPageSource
{
  public:
    explicit ScriptedSource(std::vector<std::vector<int>> in_pages) : m_pages(std::move(in_pages)) {}

    void GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options) override
    {
        ++m_fetches;
        const int page = std::stoi(in_uri.substr(1));
        io_page.m_status = 200;
        std::string& out_body = io_page.m_body;
        RESTResponseHeaders& out_headers = io_page.m_headers;
        if (m_hook)
            m_hook(page, out_body, *in_options.m_cancel);
        if (!out_body.empty())
            return;
        out_body = "{\"id\":\"q\"";
        if (static_cast<std::size_t>(page) < m_pages.size())
            out_body += ",\"nextUri\":\"p" + std::to_string(page + 1) + "\"";
        const std::vector<int>& rows = m_pages[static_cast<std::size_t>(page) - 1];
        if (!rows.empty())
        {
            out_body += ",\"data\":[";
            for (std::size_t i = 0; i < rows.size(); ++i)
                out_body += ((0 == i) ? "[" : ",[") + std::to_string(rows[i]) + "]";
            out_body += "]";
        }
        out_body += "}";
        out_headers.m_setSession = "page=" + std::to_string(page);
    }

    void ReadPage(PRPage& io_page, const PRPageOptions& in_options) override
    {
        if (m_readHook)
            m_readHook(io_page);
        Velmo::Ravori::ReadPage(io_page, in_options);
    }

    std::vector<std::vector<int>> m_pages;
    // Called first with the page number; a body it writes is the answer, and it may throw.
    std::function<void(int, std::string&, const PRCancelFlag&)> m_hook;
    // Called before the read of each page, on the worker's side.
    std::function<void(const PRPage&)> m_readHook;
    std::atomic<int> m_fetches{0};
};

// Waits until the abort flag is raised, for at most ten seconds.
void BlockUntilAbort(const PRCancelFlag& in_abort)
{
    const auto end = steady_clock::now() + std::chrono::seconds(10);
    while (!in_abort.load() && (steady_clock::now() < end))
        std::this_thread::sleep_for(milliseconds(1));
    if (in_abort.load())
        throw ErrorException(Velmo::Support::DIAG_GENERAL_ERROR, PR_ERROR,
                             Velmo::Support::velmo_wstring(u"PRHttpErr"));
}

// Takes every page as a result set does (swap, give back) and collects the rows; checks each page's own
// nextUri and header.
std::vector<int> ReadAll(FetchWorker& io_worker, std::size_t in_pageCount)
{
    std::vector<int> rows;
    PRJsonDocument current;
    std::string currentBody;
    int expectedPage = 2;
    while (std::unique_ptr<FetchBuffer> buffer = io_worker.PopFilled())
    {
        std::swap(currentBody, buffer->m_body);
        std::swap(current, buffer->m_document);
        const std::string nextUri = buffer->m_nextUri;
        const std::string headers = buffer->m_headers.m_setSession;
        io_worker.PushFree(std::move(buffer));
        EXPECT_EQ((static_cast<std::size_t>(expectedPage) < in_pageCount)
                      ? "p" + std::to_string(expectedPage + 1)
                      : "",
                  nextUri);
        EXPECT_EQ("page=" + std::to_string(expectedPage), headers);
        const PRJsonValue data = current.GetRoot().Member("data");
        for (std::size_t i = 0; i < data.Size(); ++i)
            rows.push_back(data.At(i).At(0).GetInt32().value_or(-1));
        ++expectedPage;
    }
    EXPECT_EQ(static_cast<int>(in_pageCount) + 1, expectedPage);
    return rows;
}
} // namespace

// Pages 2 to N in order, empty pages in the middle included; the first page is the caller's, as the
// result set takes it in the foreground. After the end every read answers the end again.
TEST(FetchWorkerTest, DeliversEveryPageInOrder)
{
    const int threadsBefore = CountThreads();
    std::vector<std::vector<int>> pages;
    std::vector<int> expected;
    int next = 0;
    for (int page = 1; page <= 40; ++page)
    {
        std::vector<int> rows;
        // Every third page is empty, and so are the last two.
        if ((0 != (page % 3)) && (page < 39))
        {
            for (int i = 0; i < 5; ++i)
                rows.push_back(next++);
        }
        if (page > 1)
            expected.insert(expected.end(), rows.begin(), rows.end());
        pages.push_back(rows);
    }
    for (int round = 0; round < 30; ++round)
    {
        ScriptedSource source(pages);
        if (0 == (round % 2))
        {
            // A slow server on every other round, so that the reader waits as often as the worker.
            source.m_hook = [](int, std::string&, const PRCancelFlag&)
            { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
        }
        FetchWorker worker(source, "p2");
        worker.Start();
        EXPECT_EQ(expected, ReadAll(worker, pages.size()));
        EXPECT_EQ(nullptr, worker.PopFilled());
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_EQ("", worker.StopAndDrain());
        EXPECT_EQ(39, source.m_fetches.load());
    }
    EXPECT_EQ(threadsBefore, CountThreads());
}

TEST(FetchWorkerTest, NoPageLeftStartsNoThread)
{
    ScriptedSource source(Pages{{1}});
    FetchWorker worker(source, "");
    worker.Start();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(nullptr, worker.PopFilled());
    EXPECT_EQ(0, source.m_fetches.load());
}

// The pages fetched before a failure are delivered, then the failure is thrown as a copy, again at every
// read.
TEST(FetchWorkerTest, FailuresReachTheReaderAfterThePagesBeforeThem)
{
    struct Case
    {
        const char* name;
        std::function<void(int, std::string&, const PRCancelFlag&)> hook;
        const char* key;
        // The page after one whose nextUri was found unread may have been asked for, never delivered.
        int maxFetches = 4;
    };
    const Case cases[] = {
        {"server error",
         [](int in_page, std::string&, const PRCancelFlag&)
         {
             if (5 == in_page)
                 throw ErrorException(Velmo::Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                      Velmo::Support::velmo_wstring(u"PRHttpErr"));
         },
         "PRHttpErr"},
        {"not JSON",
         [](int in_page, std::string& out_body, const PRCancelFlag&)
         {
             if (5 == in_page)
                 out_body = "{\"data\":[[1]";
         },
         "PRJSONParseError"},
        {"not JSON after its nextUri",
         [](int in_page, std::string& out_body, const PRCancelFlag&)
         {
             if (5 == in_page)
                 out_body = "{\"nextUri\":\"p6\",\"data\":[[1]";
         },
         "PRJSONParseError", 5},
        {"other exception",
         [](int in_page, std::string&, const PRCancelFlag&)
         {
             if (5 == in_page)
                 throw std::runtime_error("boom");
         },
         "PRUnknownFetchError"},
    };
    for (const Case& c : cases)
    {
        ScriptedSource source(Pages{{0}, {1}, {2}, {3}, {4}, {5}, {6}});
        source.m_hook = c.hook;
        FetchWorker worker(source, "p2");
        worker.Start();
        std::vector<int> rows;
        for (int read = 0; read < 3; ++read)
        {
            std::unique_ptr<FetchBuffer> buffer = worker.PopFilled();
            ASSERT_NE(nullptr, buffer) << c.name;
            rows.push_back(buffer->m_document.GetRoot().Member("data").At(0).At(0).GetInt32().value_or(-1));
            worker.PushFree(std::move(buffer));
        }
        EXPECT_EQ((std::vector<int>{1, 2, 3}), rows) << c.name;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            try
            {
                worker.PopFilled();
                ADD_FAILURE() << c.name << ": no exception";
            }
            catch (const ErrorException& exception)
            {
                EXPECT_EQ(c.key, exception.GetMessageKeyOrText().GetAsUTF8()) << c.name;
            }
        }
        EXPECT_LE(4, source.m_fetches.load()) << c.name;
        EXPECT_GE(c.maxFetches, source.m_fetches.load()) << c.name;
    }
}

// The next page's download begins while a page is read: the read of each page but the last waits (bounded)
// for the GET of its successor, and the reader still gets every page in order with its own nextUri.
TEST(FetchWorkerTest, TheNextDownloadBeginsWhileAPageIsRead)
{
    ScriptedSource source(Pages{{0}, {1}, {}, {2, 3}, {4}, {5}});
    std::mutex lock;
    std::vector<std::string> seen;
    source.m_readHook = [&](const PRPage& in_page)
    {
        const int page = std::stoi(in_page.m_headers.m_setSession.substr(5));
        if (page == 6)
            return;
        // Page p is the fetch p-1; its successor's GET is the fetch p.
        const auto end = steady_clock::now() + std::chrono::seconds(2);
        while ((source.m_fetches.load() < page) && (steady_clock::now() < end))
            std::this_thread::sleep_for(milliseconds(1));
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back("page " + std::to_string(page) +
                       ((source.m_fetches.load() >= page) ? " overlapped" : " alone"));
    };
    FetchWorker worker(source, "p2");
    worker.Start();
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), ReadAll(worker, source.m_pages.size()));
    EXPECT_EQ(nullptr, worker.PopFilled());
    EXPECT_EQ("", worker.StopAndDrain());
    EXPECT_EQ(5, source.m_fetches.load());
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ((std::vector<std::string>{"page 2 overlapped", "page 3 overlapped", "page 4 overlapped",
                                        "page 5 overlapped"}),
              seen);
}

// The quick scan for the nextUri of an unread body answers what a parse answers, or nothing.
TEST(FetchWorkerTest, TheScanForTheNextUriAgreesWithTheParse)
{
    struct Case
    {
        const char* body;
        const char* found; // null: nothing found
    };
    const std::string longColumns = "{\"columns\":[" + std::string(20000, ' ') + "],\"nextUri\":\"late\"}";
    const Case cases[] = {
        {R"({"id":"q","infoUri":"i","nextUri":"http://h/v1/statement/q/2","data":[[1]]})",
         "http://h/v1/statement/q/2"},
        {R"( { "nextUri" : "a" } )", "a"},
        {R"({"columns":[{"name":"nextUri","type":"varchar"}],"data":[["nextUri"]],"nextUri":"b"})", "b"},
        {R"({"stats":{"nextUri":"inner","s":"}]\""},"nextUri":"c"})", "c"},
        {R"({"nextUri":"first","nextUri":"second"})", "first"},
        {R"({"id":"q","data":[["nextUri"]]})", nullptr},
        {R"({"id":"q","stats":{"nextUri":"inner"}})", nullptr},
        {R"({"nextUri":"a\/b"})", nullptr},
        {R"({"next\u0055ri":"x","nextUri":"y"})", nullptr},
        {R"({"nextUri":null})", nullptr},
        {R"({"nextUri":""})", nullptr},
        {R"(["nextUri","a"])", nullptr},
        {R"({"id":"q")", nullptr},
        {longColumns.c_str(), nullptr},
    };
    for (const Case& c : cases)
    {
        const std::optional<std::string> found = FindNextUri(c.body);
        if (nullptr == c.found)
        {
            EXPECT_FALSE(found.has_value()) << c.body;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.body;
        EXPECT_EQ(c.found, *found) << c.body;
        PRJsonDocument document;
        ASSERT_TRUE(document.Parse(c.body)) << c.body;
        EXPECT_EQ(*found, document.GetRoot().Member("nextUri").GetString().value_or("")) << c.body;
    }
}

// A cancel from another thread while the worker is inside a transfer and the reader waits for its page:
// the transfer is abandoned and the reader gets HY008 within a bound.
TEST(FetchWorkerTest, CancelEndsAWaitingReadQuickly)
{
    const int threadsBefore = CountThreads();
    ScriptedSource source(Pages{{0}, {1}, {2}, {3}});
    source.m_hook = [](int in_page, std::string&, const PRCancelFlag& in_abort)
    {
        if (3 == in_page)
            BlockUntilAbort(in_abort);
    };
    {
        FetchWorker worker(source, "p2");
        worker.Start();
        std::unique_ptr<FetchBuffer> first = worker.PopFilled();
        ASSERT_NE(nullptr, first);
        worker.PushFree(std::move(first));
        std::thread canceller(
            [&worker]
            {
                std::this_thread::sleep_for(milliseconds(50));
                worker.Cancel();
            });
        const auto start = steady_clock::now();
        try
        {
            worker.PopFilled();
            ADD_FAILURE() << "no exception";
        }
        catch (const Velmo::DSI::OperationCanceledException& exception)
        {
            EXPECT_EQ("OperationCanceledError", exception.GetMessageKeyOrText().GetAsUTF8());
        }
        catch (const ErrorException& exception)
        {
            ADD_FAILURE() << "not a cancel: " << exception.GetMessageKeyOrText().GetAsUTF8();
        }
        EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
        canceller.join();
        // The page that was being fetched is still the server's.
        EXPECT_EQ("p3", worker.StopAndDrain());
    }
    EXPECT_EQ(threadsBefore, CountThreads());
}

// The reader's wait for a page ends at its deadline while the worker is inside a transfer; without one, or
// with a page ready, it answers at once.
TEST(FetchWorkerTest, TheReadersWaitEndsAtItsDeadline)
{
    ScriptedSource source(Pages{{0}, {1}, {2}});
    source.m_hook = [](int in_page, std::string&, const PRCancelFlag& in_abort)
    {
        if (3 == in_page)
            BlockUntilAbort(in_abort);
    };
    FetchWorker worker(source, "p2");
    worker.Start();
    EXPECT_TRUE(worker.WaitFilled(PRDeadline()));
    std::unique_ptr<FetchBuffer> first = worker.PopFilled();
    ASSERT_NE(nullptr, first);
    worker.PushFree(std::move(first));
    const auto start = steady_clock::now();
    EXPECT_FALSE(worker.WaitFilled(PRDeadline::After(1, Velmo::Support::DIAG_TIMEOUT_EXPIRED)));
    const auto waited = steady_clock::now() - start;
    EXPECT_LE(milliseconds(1000), waited);
    EXPECT_GT(milliseconds(3000), waited);
    // The page being fetched is still the server's.
    EXPECT_EQ("p3", worker.StopAndDrain());
}

// A cancel before the worker's next step: it fetches nothing more.
TEST(FetchWorkerTest, CancelBeforeTheNextPageFetchesNothing)
{
    ScriptedSource source(Pages{{0}, {1}, {2}});
    FetchWorker worker(source, "p2");
    worker.Cancel();
    worker.Start();
    EXPECT_THROW(worker.PopFilled(), Velmo::DSI::OperationCanceledException);
    EXPECT_EQ(0, source.m_fetches.load());
}

// Stopping (or destroying) a worker ends it at once, whether it waits for a free buffer (the reader stopped
// reading), is inside a transfer, or has finished; it reports the page the server still holds.
TEST(FetchWorkerTest, StopEndsTheWorkerAtOnce)
{
    const int threadsBefore = CountThreads();
    {
        // Both buffers filled, none given back: the worker waits for a free one.
        ScriptedSource source(Pages{{0}, {1}, {2}, {3}, {4}, {5}});
        FetchWorker worker(source, "p2");
        worker.Start();
        const auto deadline = steady_clock::now() + std::chrono::seconds(10);
        while ((source.m_fetches.load() < 2) && (steady_clock::now() < deadline))
            std::this_thread::sleep_for(milliseconds(1));
        std::this_thread::sleep_for(milliseconds(20));
        EXPECT_EQ(2, source.m_fetches.load());
        EXPECT_TRUE(worker.IsRunning());
        const auto start = steady_clock::now();
        EXPECT_EQ("p4", worker.StopAndDrain());
        EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
        EXPECT_EQ(nullptr, worker.PopFilled());
        EXPECT_FALSE(worker.IsRunning());
    }
    {
        // Destroyed inside a transfer.
        ScriptedSource source(Pages{{0}, {1}, {2}});
        source.m_hook = [](int, std::string&, const PRCancelFlag& in_abort) { BlockUntilAbort(in_abort); };
        const auto start = steady_clock::now();
        {
            FetchWorker worker(source, "p2");
            worker.Start();
            std::this_thread::sleep_for(milliseconds(20));
        }
        EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    }
    {
        // Stopped after the end: nothing is pending.
        ScriptedSource source(Pages{{0}, {1}});
        FetchWorker worker(source, "p2");
        worker.Start();
        std::unique_ptr<FetchBuffer> last = worker.PopFilled();
        ASSERT_NE(nullptr, last);
        EXPECT_EQ("", last->m_nextUri);
        EXPECT_EQ(nullptr, worker.PopFilled());
        EXPECT_EQ("", worker.StopAndDrain());
        EXPECT_EQ("", worker.StopAndDrain());
    }
    EXPECT_EQ(threadsBefore, CountThreads());
}

// Whether the pages ready settle the reader's next takes, asked of each page in order without taking any, and
// the taking of a page only when it is ready and wanted: what lets an asynchronous fetch answer at once, also
// past a page without rows.
TEST(FetchWorkerTest, TellsWhetherThePagesReadySettleTheNextTakesWithoutTakingThem)
{
    ScriptedSource source(Pages{{1}, {2, 3}, {}, {4, 5, 6}});
    std::atomic<bool> isPage4Released{false};
    source.m_hook = [&](int in_page, std::string&, const PRCancelFlag& in_abort)
    {
        while ((4 == in_page) && !isPage4Released.load() && !in_abort.load())
            std::this_thread::sleep_for(milliseconds(1));
    };
    // The rows of the pages ready, in order; true once they exceed in_rows or a page is the last.
    auto rowsExceed = [&](std::size_t in_rows, std::vector<std::string>* out_seen = nullptr)
    {
        std::size_t rows = 0;
        return [=](const FetchBuffer& in_page) mutable
        {
            rows += in_page.m_document.GetRoot().Member("data").Size();
            if (nullptr != out_seen)
                out_seen->push_back(in_page.m_nextUri);
            return (rows > in_rows) || in_page.m_nextUri.empty();
        };
    };
    FetchWorker worker(source, "p2");
    EXPECT_FALSE(worker.IsReadyFor(rowsExceed(0)));
    worker.Start();
    // Both buffers fill (pages 2 and 3); the worker then waits for one to come back.
    std::vector<std::string> seen;
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while ((seen.size() < 2) && (steady_clock::now() < deadline))
    {
        seen.clear();
        worker.IsReadyFor(rowsExceed(99, &seen));
    }
    ASSERT_EQ((std::vector<std::string>{"p3", "p4"}), seen);
    EXPECT_TRUE(worker.IsReadyFor(rowsExceed(1)));
    EXPECT_FALSE(worker.IsReadyFor(rowsExceed(2)));
    // Asking takes nothing, and a page not wanted stays.
    EXPECT_EQ(nullptr, worker.PopFilledIf([](const FetchBuffer&) { return false; }));
    std::unique_ptr<FetchBuffer> page = worker.PopFilled();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("p3", page->m_nextUri);
    worker.PushFree(std::move(page));

    // Page 3 has no rows: taken ahead, its buffer goes back, and the worker fetches page 4 (held).
    page = worker.PopFilledIf([](const FetchBuffer& in_page)
                              { return 0 == in_page.m_document.GetRoot().Member("data").Size(); });
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("p4", page->m_nextUri);
    worker.PushFree(std::move(page));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(worker.IsReadyFor(rowsExceed(0)));
    EXPECT_EQ(nullptr, worker.PopFilledIf([](const FetchBuffer&) { return true; }));
    isPage4Released.store(true);
    worker.WaitFilled(PRDeadline());
    EXPECT_TRUE(worker.IsReadyFor(rowsExceed(99)));
    worker.PushFree(worker.PopFilled());

    // After the last page: the end is settled at once, and left to PopFilled.
    EXPECT_TRUE(worker.IsReadyFor([](const FetchBuffer&) { return false; }));
    EXPECT_EQ(nullptr, worker.PopFilledIf([](const FetchBuffer&) { return true; }));
    EXPECT_EQ(nullptr, worker.PopFilled());
    EXPECT_EQ(3, source.m_fetches.load());
}
} // namespace FetchWorkerTestFile
