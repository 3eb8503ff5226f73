// The background fetch: a std::thread over a queue of free and a queue of filled buffers under one mutex and
// condition variable. StopAndDrain closes both queues, so every wait ends at once.

#include "DataEngine/FetchWorker.h"

#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Support/Exceptions/ErrorException.h"

#include <string_view>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

FetchWorker::FetchWorker(IPRPageSource& in_source, std::string in_nextUri)
    : m_source(in_source), m_nextUri(std::move(in_nextUri))
{
    m_options.m_cancel = &m_abort;
    m_options.m_isServerErrorKept = true;
    m_options.m_isBodyTaken = true;
    for (std::size_t i = 0; i < BUFFER_COUNT; ++i)
        m_free.push_back(std::make_unique<FetchBuffer>());
    if (m_nextUri.empty())
        m_state = State::Ended;
}

FetchWorker::~FetchWorker()
{
    StopAndDrain();
}

void FetchWorker::Start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_isStarted || m_isClosed || (State::Running != m_state))
        return;
    m_thread = std::thread([this] { Run(); });
    m_isStarted = true;
}

bool FetchWorker::IsAnswerReady() const
{
    return !m_filled.empty() || m_isClosed || (State::Running != m_state);
}

bool FetchWorker::WaitFilled(const PRDeadline& in_deadline, const std::atomic<bool>* in_interrupt)
{
    const auto isDone = [this, in_interrupt]
    { return IsAnswerReady() || ((nullptr != in_interrupt) && in_interrupt->load()); };
    std::unique_lock<std::mutex> guard(m_lock);
    if (!in_deadline.IsSet())
    {
        m_changed.wait(guard, isDone);
        return true;
    }
    return m_changed.wait_until(guard, *in_deadline.GetEnd(), isDone);
}

void FetchWorker::WakeReader() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_changed.notify_all();
}

std::unique_ptr<FetchBuffer> FetchWorker::PopFilled()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return IsAnswerReady(); });
    if (!m_filled.empty() && !m_isClosed)
    {
        std::unique_ptr<FetchBuffer> buffer = std::move(m_filled.front());
        m_filled.pop_front();
        m_changed.notify_all();
        return buffer;
    }
    if ((State::Failed == m_state) && !m_isClosed)
        std::rethrow_exception(m_error);
    return nullptr;
}

bool FetchWorker::IsReadyFor(const std::function<bool(const FetchBuffer&)>& in_isEnough) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_isClosed)
        return true;
    for (const std::unique_ptr<FetchBuffer>& page : m_filled)
    {
        if (in_isEnough(*page))
            return true;
    }
    return State::Running != m_state;
}

std::unique_ptr<FetchBuffer>
FetchWorker::PopFilledIf(const std::function<bool(const FetchBuffer&)>& in_isTaken)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_isClosed || m_filled.empty() || !in_isTaken(*m_filled.front()))
        return nullptr;
    std::unique_ptr<FetchBuffer> buffer = std::move(m_filled.front());
    m_filled.pop_front();
    m_changed.notify_all();
    return buffer;
}

void FetchWorker::PushFree(std::unique_ptr<FetchBuffer> in_buffer)
{
    if (!in_buffer)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_free.push_back(std::move(in_buffer));
    m_changed.notify_all();
}

void FetchWorker::Cancel() noexcept
{
    m_isCancelled.store(true);
    m_abort.store(true);
    std::lock_guard<std::mutex> guard(m_lock);
    m_changed.notify_all();
}

std::string FetchWorker::StopAndDrain()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_isClosed = true;
        m_abort.store(true);
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    m_filled.clear();
    return m_nextUri;
}

bool FetchWorker::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_isStarted && !m_isClosed && (State::Running == m_state);
}

void FetchWorker::Finish(State in_state, std::exception_ptr in_error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_state = in_state;
    m_error = std::move(in_error);
    m_changed.notify_all();
}

void FetchWorker::Run()
{
    try
    {
        for (;;)
        {
            std::unique_ptr<FetchBuffer> buffer;
            std::string uri;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_changed.wait(guard,
                               [this] { return !m_free.empty() || m_isClosed || m_isCancelled.load(); });
                if (m_isClosed)
                    return;
                if (m_isCancelled.load())
                {
                    guard.unlock();
                    throw PRErrors::Canceled();
                }
                buffer = std::move(m_free.front());
                m_free.pop_front();
                uri = m_nextUri;
            }
            buffer->m_body.clear();
            buffer->m_headers = RESTResponseHeaders();
            buffer->m_nextUri.clear();
            m_source.GetPage(uri, *buffer, m_options);
            ReadPage(*buffer, m_options);
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_isClosed)
                return;
            m_nextUri = buffer->m_nextUri;
            const bool isLast = m_nextUri.empty();
            m_filled.push_back(std::move(buffer));
            if (isLast)
                m_state = State::Ended;
            m_changed.notify_all();
            if (isLast)
                return;
        }
    }
    catch (const ErrorException&)
    {
        // A transfer that the cancel abandoned fails in its own words; the reader learns of the cancel.
        if (m_isCancelled.load())
        {
            Finish(State::Failed, std::make_exception_ptr(PRErrors::Canceled()));
            return;
        }
        Finish(State::Failed, std::current_exception());
    }
    catch (...)
    {
        Finish(State::Failed, std::make_exception_ptr(ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                                                     velmo_wstring(u"PRUnknownFetchError"))));
    }
}
} // namespace Velmo::Ravori
