#include "API/PRDeleteSender.h"

#include "API/PRPage.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRConnection.h"
#include "Core/PRUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <algorithm>
#include <stdexcept>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRDeleteSender";

bool IsRetryStatus(std::int32_t in_status)
{
    return 502 == in_status || 503 == in_status || 504 == in_status;
}

// One request of a DELETE; 0 when it got no answer (logged): a DELETE that timed out or failed in transfer is
// not sent again, since the server may have it.
std::int32_t DeleteOnce(ZeduzoDOV& io_client, RESTRequest& io_request, const PRDeleteRule& in_rule)
{
    try
    {
        return io_client.DeleteOnce(io_request, in_rule.m_attemptSeconds);
    }
    catch (const ErrorException& error)
    {
        ERROR_LOG(io_client.GetLogger(), LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s failed: %s",
                  io_request.m_url.c_str(), PRUtils::GetErrorMessageText(error).c_str());
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(io_client.GetLogger(), LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s failed: %s",
                  io_request.m_url.c_str(), error.what());
    }
    return 0;
}
} // namespace

std::optional<std::chrono::milliseconds> PRDeleteRule::NextPause(int in_attempts,
                                                                 std::int32_t in_status) const
{
    if (!IsRetryStatus(in_status) || (in_attempts >= m_maxAttempts) || (in_attempts < 1))
        return std::nullopt;
    return m_firstPause * (1 << std::min(in_attempts - 1, 16));
}

PRDeleteSender::PRDeleteSender(Support::ILogger* in_logger, PRConnectionSettings* in_settings,
                               PRConnection* in_connection, CURLSH* in_share)
    : m_logger(in_logger), m_settings(in_settings), m_connection(in_connection), m_share(in_share),
      m_builder(std::make_unique<ZeduzoDOV>(in_logger, in_settings, in_connection, in_share))
{
}

PRDeleteSender::~PRDeleteSender()
{
    Stop();
    if (nullptr != m_readerWake)
        curl_multi_cleanup(m_readerWake);
}

std::string PRDeleteSender::QueryOf(const std::string& in_url)
{
    const auto segment = [&](std::size_t in_at)
    { return in_url.substr(in_at, in_url.find_first_of("/?#", in_at) - in_at); };
    constexpr std::string_view QUERY = "/v1/query/";
    constexpr std::string_view STATEMENT = "/v1/statement/";
    if (const std::size_t at = in_url.find(QUERY); std::string::npos != at)
        return segment(at + QUERY.size());
    if (const std::size_t at = in_url.find(STATEMENT); std::string::npos != at)
    {
        // "/v1/statement/<phase>/<id>/<slug>/<token>"
        const std::size_t phaseEnd = in_url.find('/', at + STATEMENT.size());
        if (std::string::npos != phaseEnd)
            return segment(phaseEnd + 1);
    }
    return in_url;
}

PRDeleteSender::Item PRDeleteSender::MakeItem(const std::string& in_url, const char* in_what)
{
    Item item;
    item.m_what = in_what;
    m_builder->CreateRequest(item.m_request, in_url, &m_abort, nullptr, nullptr);
    return item;
}

void PRDeleteSender::Enqueue(Item&& in_item)
{
    std::string key = QueryOf(in_item.m_request.m_url);
    auto query = std::find_if(m_queries.begin(), m_queries.end(),
                              [&](const Query& in_query) { return in_query.m_key == key; });
    if (m_queries.end() == query)
    {
        query = m_queries.emplace(m_queries.end());
        query->m_key = std::move(key);
        query->m_due = Clock::now();
    }
    query->m_items.push_back(std::move(in_item));
    AddWorkerIfNeeded();
    m_changed.notify_all();
}

void PRDeleteSender::Send(const std::string& in_url, const char* in_what) noexcept
{
    try
    {
        Item item = MakeItem(in_url, in_what);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_isStopping)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Send", "DELETE of %s after the end: not sent.",
                      item.m_request.m_url.c_str());
            return;
        }
        Enqueue(std::move(item));
    }
    catch (const ErrorException& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Send", "DELETE of %s not sent: %s", in_url.c_str(),
                  PRUtils::GetErrorMessageText(error).c_str());
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Send", "DELETE of %s not sent: %s", in_url.c_str(),
                  error.what());
    }
}

void PRDeleteSender::Adopt(std::unique_ptr<RESTAction> in_transport, const char* in_what,
                           const std::string& in_transactionId) noexcept
{
    if (!in_transport)
        return;
    try
    {
        KeptAnswer answer{std::move(in_transport), in_what,
                          Clock::now() + std::chrono::seconds(m_rule.m_attemptSeconds), in_transactionId};
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_isStopping)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Adopt",
                      "The answer of a statement's POST (%s) after the end: not awaited.", in_what);
            return;
        }
        if (nullptr == m_readerWake)
        {
            m_readerWake = curl_multi_init();
            if (nullptr == m_readerWake)
                throw std::runtime_error("out of memory");
        }
        if (!m_isReaderRunning)
        {
            // A reader that ended marked itself so as the last thing it did under the lock.
            if (m_reader.joinable())
                m_reader.join();
            m_reader = std::thread([this] { ReadAnswers(); });
            m_isReaderRunning = true;
        }
        m_newAnswers.push_back(std::move(answer));
        ++m_keptAnswers;
        curl_multi_wakeup(m_readerWake);
        INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Adopt",
                 "The answer of a statement's POST (%s) is awaited: the query it names gets its DELETE.",
                 in_what);
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Adopt",
                  "The answer of a statement's POST (%s) is not awaited: %s", in_what, error.what());
    }
}

bool PRDeleteSender::IsUnchangedAnswer(std::int32_t in_status, const std::string& in_body)
{
    if ((400 <= in_status) && (in_status < 500))
        return true;
    if (200 != in_status)
        return false;
    PRJsonDocument answer;
    return answer.Parse(in_body) && answer.GetRoot().Member("error").IsPresent();
}

PRLateAnswer PRDeleteSender::ReadLateAnswer(const KeptAnswer& in_answer, std::int32_t in_status,
                                            const std::string& in_body)
{
    if ((400 <= in_status) && (in_status < 500))
        return PRLateAnswer::FAILED;
    if (200 != in_status)
        return PRLateAnswer::NONE;
    // The answer's later pages, within the time left of its wait: only what the server answered by then
    // tells whether the statement ran to its end or failed.
    const auto left = std::chrono::ceil<std::chrono::seconds>(in_answer.m_end - Clock::now()).count();
    PRPageOptions options;
    options.m_settings = m_settings;
    options.m_logger = m_logger;
    options.m_cancel = &m_abort;
    options.m_deadline = PRDeadline::After(static_cast<std::uint64_t>(std::max<long long>(left, 1)),
                                           Support::DIAG_TIMEOUT_EXPIRED);
    options.m_isServerErrorKept = true;
    PRPage page;
    page.m_status = in_status;
    page.m_body = in_body;
    try
    {
        ReadPage(page, options);
        bool isFailed = page.HasError();
        if (!isFailed)
        {
            ZeduzoDOV client(m_logger, m_settings, nullptr, m_share);
            FollowPages(client, page, options,
                        [&](const PRPage& in_page)
                        {
                            isFailed = in_page.HasError();
                            return isFailed;
                        });
        }
        return isFailed ? PRLateAnswer::FAILED : PRLateAnswer::DONE;
    }
    catch (const ErrorException& error)
    {
        INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers",
                 "The late answer of a statement's POST (%s) was not read to its end: %s",
                 in_answer.m_what.c_str(), PRUtils::GetErrorMessageText(error).c_str());
    }
    catch (const std::exception& error)
    {
        INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers",
                 "The late answer of a statement's POST (%s) was not read to its end: %s",
                 in_answer.m_what.c_str(), error.what());
    }
    return PRLateAnswer::NONE;
}

std::optional<PRDeleteSender::Item> PRDeleteSender::TakeAnswer(const KeptAnswer& in_answer,
                                                               std::int32_t in_status, std::string&& in_body)
{
    if (!in_answer.m_transactionId.empty() && (nullptr != m_connection))
    {
        const PRLateAnswer late = ReadLateAnswer(in_answer, in_status, in_body);
        try
        {
            m_connection->NoteLateAnswer(in_answer.m_transactionId, late);
        }
        catch (const std::exception& error)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers",
                      "The late answer of a statement's POST (%s) was not noted: %s",
                      in_answer.m_what.c_str(), error.what());
        }
        // Read to its end: its query is over, and needs no DELETE.
        if (PRLateAnswer::NONE != late)
            return std::nullopt;
    }
    if (0 == in_status)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers",
                  "A statement's POST (%s) got no answer: the query it may have started is not deleted.",
                  in_answer.m_what.c_str());
        return std::nullopt;
    }
    PRPage page;
    page.m_status = in_status;
    page.m_body = std::move(in_body);
    const std::string queryId = ReadUnreadQueryId(page);
    if (queryId.empty())
    {
        INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers",
                 "A statement's POST (%s) was answered %d, naming no query.", in_answer.m_what.c_str(),
                 static_cast<int>(in_status));
        return std::nullopt;
    }
    try
    {
        return MakeItem(m_settings->m_hostAndPort + "/v1/query/" + queryId, in_answer.m_what.c_str());
    }
    catch (const ErrorException& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers", "DELETE of query %s not sent: %s",
                  queryId.c_str(), PRUtils::GetErrorMessageText(error).c_str());
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers", "DELETE of query %s not sent: %s",
                  queryId.c_str(), error.what());
    }
    return std::nullopt;
}

void PRDeleteSender::ReadAnswers()
{
    // The answers this thread awaits; only it touches their transports.
    std::list<KeptAnswer> answers;
    std::unique_lock<std::mutex> lock(m_lock);
    while (true)
    {
        while (!m_newAnswers.empty())
        {
            answers.push_back(std::move(m_newAnswers.front()));
            m_newAnswers.pop_front();
        }
        if (answers.empty() || m_abort.load())
            break;
        lock.unlock();
        std::vector<curl_waitfd> sockets;
        long waitMilliseconds = static_cast<long>(MAX_TRANSFER_WAIT.count());
        std::vector<std::optional<Item>> deletes;
        std::size_t ended = 0;
        bool isAnswered = false;
        const Clock::time_point now = Clock::now();
        for (auto answer = answers.begin(); answer != answers.end();)
        {
            std::vector<curl_waitfd> own;
            long ownWait = waitMilliseconds;
            std::int32_t status = 0;
            std::string body;
            bool isEnded = false;
            try
            {
                isEnded = answer->m_transport->StepKeptTransfer(own, ownWait, status, body);
            }
            catch (const std::exception&)
            {
                isEnded = true;
            }
            // Past its time what has arrived was read: the transfer ends unanswered.
            if (!isEnded && (now >= answer->m_end))
                isEnded = true;
            if (isEnded)
            {
                answer->m_transport.reset();
                isAnswered = isAnswered || (0 != status);
                deletes.push_back(TakeAnswer(*answer, status, std::move(body)));
                ++ended;
                answer = answers.erase(answer);
                continue;
            }
            sockets.insert(sockets.end(), own.begin(), own.end());
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(answer->m_end - now).count();
            waitMilliseconds = std::min({waitMilliseconds, ownWait, static_cast<long>(left)});
            ++answer;
        }
        lock.lock();
        m_keptAnswers -= ended;
        if (isAnswered)
            m_lastAnswer = Clock::now();
        for (std::optional<Item>& item : deletes)
        {
            if (item && !m_abort.load())
                Enqueue(std::move(*item));
        }
        m_changed.notify_all();
        if (answers.empty() || m_abort.load())
            continue;
        lock.unlock();
        curl_multi_poll(m_readerWake, sockets.data(), static_cast<unsigned int>(sockets.size()),
                        static_cast<int>(std::max(waitMilliseconds, 1L)), nullptr);
        lock.lock();
    }
    // Stop gave up: the answers still awaited are dropped.
    const std::size_t dropped = answers.size();
    if (0 != dropped)
    {
        lock.unlock();
        for (const KeptAnswer& answer : answers)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadAnswers",
                      "The answer of a statement's POST (%s) dropped at the end: the query it may have "
                      "started is not deleted.",
                      answer.m_what.c_str());
        }
        answers.clear();
        lock.lock();
        m_keptAnswers -= dropped;
    }
    m_isReaderRunning = false;
    m_changed.notify_all();
}

void PRDeleteSender::AddWorkerIfNeeded()
{
    for (auto worker = m_workers.begin(); worker != m_workers.end();)
    {
        // A thread marks itself done as the last thing it does under the lock: joining it does not wait.
        if (worker->m_isDone)
        {
            worker->m_thread.join();
            worker = m_workers.erase(worker);
        }
        else
            ++worker;
    }
    if (m_liveWorkers >= std::min(MAX_SENDERS, m_queries.size()))
        return;
    Worker& worker = m_workers.emplace_back();
    try
    {
        worker.m_thread = std::thread([this, &worker] { Run(worker); });
        ++m_liveWorkers;
    }
    catch (const std::exception& error)
    {
        m_workers.pop_back();
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "AddWorkerIfNeeded", "No thread for DELETEs: %s",
                  error.what());
    }
}

void PRDeleteSender::Stop(std::chrono::milliseconds in_grace) noexcept
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_isStopping = true;
    m_lastAnswer = Clock::now();
    while (!m_queries.empty() || (0 != m_keptAnswers))
    {
        const Clock::time_point giveUp = m_lastAnswer + in_grace;
        if (Clock::now() >= giveUp)
            break;
        AddWorkerIfNeeded();
        m_changed.wait_until(lock, giveUp);
    }
    m_abort.store(true);
    if (nullptr != m_readerWake)
        curl_multi_wakeup(m_readerWake);
    m_changed.notify_all();
    std::list<Worker> workers = std::move(m_workers);
    m_workers.clear();
    std::thread reader = std::move(m_reader);
    lock.unlock();
    for (Worker& worker : workers)
        worker.m_thread.join();
    if (reader.joinable())
        reader.join();
    lock.lock();
    // Handed over while the reader was ending: never awaited.
    for (const KeptAnswer& answer : m_newAnswers)
    {
        ERROR_LOG(
            m_logger, LOG_NAMESPACE, LOG_CLASS, "Stop",
            "The answer of a statement's POST (%s) dropped at the end: the query it may have started is "
            "not deleted.",
            answer.m_what.c_str());
    }
    m_newAnswers.clear();
    m_keptAnswers = 0;
    for (const Query& query : m_queries)
    {
        for (const Item& item : query.m_items)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Stop",
                      "DELETE of %s dropped at the end: no answer from the server for %lld ms.",
                      item.m_request.m_url.c_str(), static_cast<long long>(in_grace.count()));
        }
    }
    m_queries.clear();
    m_idleClients.clear();
}

std::int32_t PRDeleteSender::Attempt(ZeduzoDOV& io_client, Item& io_item)
{
    if (0 == io_item.m_attempts++)
    {
        INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Run", "DELETE (%s) of %s.", io_item.m_what.c_str(),
                 io_item.m_request.m_url.c_str());
    }
    return DeleteOnce(io_client, io_item.m_request, m_rule);
}

void PRDeleteSender::Run(Worker& io_worker)
{
    std::unique_ptr<ZeduzoDOV> client;
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_idleClients.empty())
    {
        client = std::move(m_idleClients.back());
        m_idleClients.pop_back();
    }
    else
    {
        lock.unlock();
        try
        {
            client = std::make_unique<ZeduzoDOV>(m_logger, m_settings, m_connection, m_share);
        }
        catch (const std::exception& error)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Run", "No transfer for DELETEs: %s", error.what());
        }
        lock.lock();
    }
    while (client && !m_abort.load() && !m_queries.empty())
    {
        // The first query, in the order they came, whose next DELETE is due and not under way.
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> nextDue;
        auto ready = m_queries.end();
        for (auto query = m_queries.begin(); query != m_queries.end(); ++query)
        {
            if (query->m_isBusy)
                continue;
            if (query->m_due <= now)
            {
                ready = query;
                break;
            }
            nextDue = nextDue ? std::min(*nextDue, query->m_due) : query->m_due;
        }
        if (m_queries.end() == ready)
        {
            if (nextDue)
                m_changed.wait_until(lock, *nextDue);
            else
                m_changed.wait(lock);
            continue;
        }
        ready->m_isBusy = true;
        // Send only adds at the back of the deque, which keeps this reference valid.
        Item& item = ready->m_items.front();
        lock.unlock();
        const std::int32_t status = Attempt(*client, item);
        lock.lock();
        const Clock::time_point answered = Clock::now();
        if (0 != status)
            m_lastAnswer = answered;
        const std::optional<std::chrono::milliseconds> pause = m_rule.NextPause(item.m_attempts, status);
        ready->m_isBusy = false;
        if (pause && !m_abort.load())
        {
            ready->m_due = answered + *pause;
        }
        else
        {
            if (0 != status)
                LogAnswer(m_logger, item.m_request, status);
            ready->m_items.pop_front();
            ready->m_due = answered;
            if (ready->m_items.empty())
                m_queries.erase(ready);
        }
        m_changed.notify_all();
    }
    if (client)
        m_idleClients.push_back(std::move(client));
    --m_liveWorkers;
    io_worker.m_isDone = true;
    m_changed.notify_all();
}

void PRDeleteSender::LogAnswer(Support::ILogger* in_logger, const RESTRequest& in_request,
                               std::int32_t in_status)
{
    if (204 == in_status || 200 == in_status || 404 == in_status)
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s answered %d.",
                 in_request.m_url.c_str(), static_cast<int>(in_status));
    }
    else
    {
        ERROR_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s answered %d.",
                  in_request.m_url.c_str(), static_cast<int>(in_status));
    }
}

std::int32_t PRDeleteSender::Deliver(ZeduzoDOV& io_client, RESTRequest& io_request,
                                     const PRDeleteRule& in_rule,
                                     const std::function<bool(std::chrono::milliseconds)>& in_pause)
{
    for (int attempts = 1;; ++attempts)
    {
        const std::int32_t status = DeleteOnce(io_client, io_request, in_rule);
        if (0 == status)
            return 0;
        const std::optional<std::chrono::milliseconds> pause = in_rule.NextPause(attempts, status);
        if (!pause || !in_pause(*pause))
        {
            LogAnswer(io_client.GetLogger(), io_request, status);
            return status;
        }
    }
}
} // namespace Velmo::Ravori
