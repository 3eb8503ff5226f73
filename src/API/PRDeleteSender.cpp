#include "API/PRDeleteSender.h"

#include "API/ZeduzoDOV.h"
#include "Core/PRConnection.h"
#include "Core/PRUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

namespace Velmo::Ravori
{
using Support::ErrorException;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRDeleteSender";

bool IsRetryStatus(std::int32_t in_status)
{
    return 502 == in_status || 503 == in_status || 504 == in_status;
}
} // namespace

PRDeleteSender::PRDeleteSender(Support::ILogger* in_logger, PRConnectionSettings* in_settings,
                               PRConnection* in_connection, CURLSH* in_share)
    : m_logger(in_logger),
      m_client(std::make_unique<ZeduzoDOV>(in_logger, in_settings, in_connection, in_share))
{
}

PRDeleteSender::~PRDeleteSender()
{
    Stop();
}

void PRDeleteSender::Send(const std::string& in_url, const char* in_what) noexcept
{
    try
    {
        Item item;
        item.m_what = in_what;
        m_client->CreateRequest(item.m_request, in_url, &m_abort, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_isStopping)
        {
            ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Send", "DELETE of %s after the end: not sent.",
                      item.m_request.m_url.c_str());
            return;
        }
        m_queue.push_back(std::move(item));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_changed.notify_all();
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

void PRDeleteSender::Stop(std::chrono::milliseconds in_grace) noexcept
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_isStopping = true;
    m_changed.notify_all();
    m_changed.wait_for(lock, in_grace, [this] { return m_queue.empty() && !m_isBusy; });
    m_abort.store(true);
    m_changed.notify_all();
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
    lock.lock();
    for (const Item& item : m_queue)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Stop", "DELETE of %s dropped at the end.",
                  item.m_request.m_url.c_str());
    }
    m_queue.clear();
}

void PRDeleteSender::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;)
    {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_isStopping; });
        if (m_queue.empty() || m_abort.load())
            return;
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        m_isBusy = true;
        lock.unlock();
        INFO_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "Run", "DELETE (%s) of %s.", item.m_what.c_str(),
                 item.m_request.m_url.c_str());
        Deliver(*m_client, item.m_request, m_rule,
                [this](std::chrono::milliseconds in_pause)
                {
                    std::unique_lock<std::mutex> pauseLock(m_lock);
                    return !m_changed.wait_for(pauseLock, in_pause, [this] { return m_abort.load(); });
                });
        lock.lock();
        m_isBusy = false;
        m_changed.notify_all();
    }
}

std::int32_t PRDeleteSender::Deliver(ZeduzoDOV& io_client, RESTRequest& io_request,
                                     const PRDeleteRule& in_rule,
                                     const std::function<bool(std::chrono::milliseconds)>& in_pause)
{
    std::int32_t status = 0;
    std::chrono::milliseconds pause = in_rule.m_firstPause;
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            status = io_client.DeleteOnce(io_request, in_rule.m_attemptSeconds);
        }
        catch (const ErrorException& error)
        {
            // A DELETE that timed out or failed in transfer is not sent again: the server may have it.
            ERROR_LOG(io_client.GetLogger(), LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s failed: %s",
                      io_request.m_url.c_str(), PRUtils::GetErrorMessageText(error).c_str());
            return 0;
        }
        if (!IsRetryStatus(status) || (attempt >= in_rule.m_maxAttempts) || !in_pause(pause))
            break;
        pause *= 2;
    }
    if (204 == status || 200 == status || 404 == status)
    {
        INFO_LOG(io_client.GetLogger(), LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s answered %d.",
                 io_request.m_url.c_str(), static_cast<int>(status));
    }
    else
    {
        ERROR_LOG(io_client.GetLogger(), LOG_NAMESPACE, LOG_CLASS, "Deliver", "DELETE of %s answered %d.",
                  io_request.m_url.c_str(), static_cast<int>(status));
    }
    return status;
}
} // namespace Velmo::Ravori
