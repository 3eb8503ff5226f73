#pragma once
// The DELETEs of a connection: a cancel's DELETE of a query and a close's DELETE of a query's next page. The
// caller hands the request over and goes on; a thread of the connection's own sends the requests in the order
// they came, each with a time limit, and sends one again while the server answers 502, 503 or 504, a bounded
// number of times with growing pauses. So no call of the application waits for the server's answer to a
// DELETE, whatever the server does with it, and a server that refuses DELETEs gets a handful of them.
//
// The thread starts with the first request. Stop ends it: the requests still queued have a short grace to be
// sent, then the transfer in flight is abandoned and the rest are dropped (logged).

#include "API/PRCancelFlag.h"
#include "API/RESTAction.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

    // Ends the thread and waits for it: the requests queued have until in_grace from now to be sent.
    void Stop(std::chrono::milliseconds in_grace = STOP_GRACE) noexcept;

    // Sends one DELETE by the rule on the calling thread: in_pause waits the pause it is given and answers
    // whether to go on. The last status; 0 when no request was answered (logged).
    static std::int32_t Deliver(ZeduzoDOV& io_client, RESTRequest& io_request, const PRDeleteRule& in_rule,
                                const std::function<bool(std::chrono::milliseconds)>& in_pause);

    static constexpr std::chrono::milliseconds STOP_GRACE{1000};

  private:
    struct Item
    {
        RESTRequest m_request;
        std::string m_what;
    };

    void Run();

    Support::ILogger* m_logger;
    std::unique_ptr<ZeduzoDOV> m_client;
    PRDeleteRule m_rule;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item> m_queue;
    bool m_isStopping = false;
    bool m_isBusy = false;
    // Set at the end of Stop's grace: the transfer in flight and the pauses end.
    PRCancelFlag m_abort;
    std::thread m_thread;
};
} // namespace Velmo::Ravori
