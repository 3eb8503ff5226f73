#pragma once
// The DELETEs of a connection: a cancel's DELETE of a query and a close's DELETE of a query's next page. The
// caller hands the request over and goes on; threads of the connection's own send the requests, each with a
// time limit, and send one again while the server answers 502, 503 or 504, a bounded number of times with
// growing pauses. So no call of the application waits for the server's answer to a DELETE, whatever the
// server does with it, and a server that refuses DELETEs gets a handful of them.
//
// The DELETEs of one query go in the order they came, one after the other; those of different queries go side
// by side, on up to MAX_SENDERS threads (each with its own transfer), so that no DELETE waits behind another
// query's held or refused one while fewer than MAX_SENDERS are under way. A DELETE pausing before its next
// request holds no thread. Threads start with the requests and end once none is left.
//
// A statement's POST that a cancel or a deadline ended once it was sent is handed over (Adopt) with its
// transport, the transfer still running: the server may have started the query, which only the answer names.
// One thread of the sender reads the answers of all such POSTs side by side, each for up to the time limit of
// one request from its hand-over, and queues the DELETE of the query each names as a cancel's; a POST the
// server leaves unanswered that long ends (logged), its query unnamed. The answer of a POST whose outcome the
// connection awaits (a statement or an end of its transaction) is read on, page after page, within the same
// time: the connection learns whether it ran to its end or failed (PRConnection::NoteLateAnswer), and only a
// query not read to its end gets the DELETE.
//
// Stop (the connection's disconnect and its end) sends every DELETE still due, those of POSTs still awaited
// included, and waits while the server answers: it gives up once STOP_GRACE (the time limit of one request)
// has passed without an answer (a DELETE's or an awaited POST's), ends the transfers under way and drops the
// rest (logged).

#include "API/PRCancelFlag.h"
#include "API/RESTAction.h"
#include "Core/PRTransaction.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::Ravori
{
class PRConnection;
class ZeduzoDOV;
struct PRConnectionSettings;

// The retry rule of a DELETE.
struct PRDeleteRule
{
    // Requests of one DELETE at most, the first included.
    int m_maxAttempts = 4;
    // The pause before the second request; each later pause is twice the one before.
    std::chrono::milliseconds m_firstPause{250};
    // The time limit of one request.
    std::uint64_t m_attemptSeconds = 5;

    // What follows the in_attempts-th request of a DELETE, answered in_status (0: no answer): the pause
    // before the next request, or none when the DELETE is done.
    std::optional<std::chrono::milliseconds> NextPause(int in_attempts, std::int32_t in_status) const;
};

class PRDeleteSender
{
  public:
    // The settings, the connection and the share are borrowed and must outlive the sender.
    PRDeleteSender(Support::ILogger* in_logger, PRConnectionSettings* in_settings,
                   PRConnection* in_connection, CURLSH* in_share);
    // Stop with its grace.
    ~PRDeleteSender();

    PRDeleteSender(const PRDeleteSender&) = delete;
    PRDeleteSender& operator=(const PRDeleteSender&) = delete;

    // Queues a DELETE of the URL (a path is put after the scheme and base), its headers taken now. in_what
    // names it in the log. Never waits for the server and never throws; nothing after Stop.
    void Send(const std::string& in_url, const char* in_what) noexcept;

    // Takes over a transport whose statement POST is kept (RESTAction::HasKeptTransfer): its answer is read
    // here, and the query it names gets its DELETE. in_what names it in the log. With a transaction id, the
    // connection learns what the answer shows (PRConnection::NoteLateAnswer); an answer that never comes
    // leaves the statement awaited there, which counts as a change. Never waits for the server and never
    // throws; after Stop the transfer ends unanswered.
    void Adopt(std::unique_ptr<RESTAction> in_transport, const char* in_what,
               const std::string& in_transactionId = std::string()) noexcept;

    // Whether a statement's late answer (status 0: none) shows that the statement changed nothing: the
    // server refused it (a status of 400 to 499) or answered its failure.
    static bool IsUnchangedAnswer(std::int32_t in_status, const std::string& in_body);

    // Sends what is queued and waits for it while the server answers: once in_grace passes without an
    // answer, the transfers under way end and the DELETEs not yet sent are dropped (logged). Joins every
    // thread.
    void Stop(std::chrono::milliseconds in_grace = STOP_GRACE) noexcept;

    // Sends one DELETE by the rule on the calling thread: in_pause waits the pause it is given and answers
    // whether to go on. The last status; 0 when no request was answered (logged).
    static std::int32_t Deliver(ZeduzoDOV& io_client, RESTRequest& io_request, const PRDeleteRule& in_rule,
                                const std::function<bool(std::chrono::milliseconds)>& in_pause);

    // The query a DELETE's URL names (of "/v1/query/<id>" and "/v1/statement/<phase>/<id>/..."); the URL
    // itself when it names none.
    static std::string QueryOf(const std::string& in_url);

    // Without an answer for this long, Stop gives up: the time limit of one request.
    static constexpr std::chrono::milliseconds STOP_GRACE{5000};
    // Threads (and transfers) of one sender at most.
    static constexpr std::size_t MAX_SENDERS = 4;

  private:
    struct Item
    {
        RESTRequest m_request;
        std::string m_what;
        // Requests sent so far.
        int m_attempts = 0;
    };
    // The DELETEs of one query, the first of them under way or due at m_due.
    struct Query
    {
        std::string m_key;
        std::deque<Item> m_items;
        bool m_isBusy = false;
        std::chrono::steady_clock::time_point m_due;
    };
    struct Worker
    {
        std::thread m_thread;
        bool m_isDone = false;
    };
    // A POST handed over, its answer awaited until m_end.
    struct KeptAnswer
    {
        std::unique_ptr<RESTAction> m_transport;
        std::string m_what;
        std::chrono::steady_clock::time_point m_end;
        // The statement's transaction, when the connection awaits what the answer shows.
        std::string m_transactionId;
    };

    // Starts a thread when the queries outnumber the threads, up to MAX_SENDERS; joins those that ended.
    // Called under m_lock.
    void AddWorkerIfNeeded();
    void Run(Worker& io_worker);
    // The request of a DELETE, its headers taken now.
    Item MakeItem(const std::string& in_url, const char* in_what);
    // Queues the DELETE. Called under m_lock.
    void Enqueue(Item&& in_item);
    // The thread that reads the answers of the POSTs handed over, while there are any.
    void ReadAnswers();
    // What the late answer of a noted statement shows, its later pages read within its wait's time.
    PRLateAnswer ReadLateAnswer(const KeptAnswer& in_answer, std::int32_t in_status,
                                const std::string& in_body);
    // An awaited POST ended: its answer (status 0: none) and the DELETE of the query it names, made without
    // m_lock.
    std::optional<Item> TakeAnswer(const KeptAnswer& in_answer, std::int32_t in_status,
                                   std::string&& in_body);
    // One request of the first DELETE of the query, without m_lock.
    std::int32_t Attempt(ZeduzoDOV& io_client, Item& io_item);
    static void LogAnswer(Support::ILogger* in_logger, const RESTRequest& in_request, std::int32_t in_status);

    Support::ILogger* m_logger;
    PRConnectionSettings* m_settings;
    PRConnection* m_connection;
    CURLSH* m_share;
    // Builds the requests in Send (the headers only, no transfer).
    std::unique_ptr<ZeduzoDOV> m_builder;
    PRDeleteRule m_rule;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // In the order their first DELETE came.
    std::list<Query> m_queries;
    std::list<Worker> m_workers;
    std::size_t m_liveWorkers = 0;
    // The transfers of threads that ended, for the next threads.
    std::vector<std::unique_ptr<ZeduzoDOV>> m_idleClients;
    bool m_isStopping = false;
    // When the server last answered a DELETE (or Stop began).
    std::chrono::steady_clock::time_point m_lastAnswer;
    // Set when Stop gives up: the transfers under way and the pauses end.
    PRCancelFlag m_abort;
    // POSTs handed over, not yet taken by the reader.
    std::deque<KeptAnswer> m_newAnswers;
    // POSTs handed over whose answer is still awaited (taken by the reader or not).
    std::size_t m_keptAnswers = 0;
    std::thread m_reader;
    bool m_isReaderRunning = false;
    // Wakes the reader's wait (a handover, Stop giving up); the sockets it waits on are the POSTs'.
    CURLM* m_readerWake = nullptr;
};
} // namespace Velmo::Ravori
