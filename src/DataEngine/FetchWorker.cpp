// The background fetch: two std::threads over queues of free, downloaded and filled buffers under one mutex,
// with a condition variable for each kind of waiter. StopAndDrain closes the queues, so every wait ends at once.

#include "DataEngine/FetchWorker.h"

#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Support/Exceptions/ErrorException.h"

#include <optional>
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
    m_readThread = std::thread([this] { Read(); });
    m_downloadThread = std::thread([this] { Download(); });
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
        m_readerChanged.wait(guard, isDone);
        return true;
    }
    return m_readerChanged.wait_until(guard, *in_deadline.GetEnd(), isDone);
}

void FetchWorker::WakeReader() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_readerChanged.notify_all();
}

void FetchWorker::NotifyAll()
{
    m_readerChanged.notify_all();
    m_downloadChanged.notify_all();
    m_readChanged.notify_all();
}

std::unique_ptr<FetchBuffer> FetchWorker::PopFilled()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_readerChanged.wait(guard, [this] { return IsAnswerReady(); });
    // A page taken frees no buffer (PushFree does) and ends no wait: no one is woken.
    if (!m_filled.empty() && !m_isClosed)
    {
        std::unique_ptr<FetchBuffer> buffer = std::move(m_filled.front());
        m_filled.pop_front();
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
    return buffer;
}

void FetchWorker::PushFree(std::unique_ptr<FetchBuffer> in_buffer)
{
    if (!in_buffer)
        return;
    // The page's text is dead: it becomes the room of the next download, and the room the page kept goes.
    in_buffer->m_document.Forget(in_buffer->m_body);
    std::lock_guard<std::mutex> guard(m_lock);
    m_free.push_back(std::move(in_buffer));
    m_downloadChanged.notify_all();
}

void FetchWorker::Cancel() noexcept
{
    m_isCancelled.store(true);
    m_abort.store(true);
    std::lock_guard<std::mutex> guard(m_lock);
    NotifyAll();
}

std::string FetchWorker::StopAndDrain()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_isClosed = true;
        m_abort.store(true);
        NotifyAll();
    }
    if (m_downloadThread.joinable())
        m_downloadThread.join();
    if (m_readThread.joinable())
        m_readThread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    m_filled.clear();
    m_downloaded.clear();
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
    NotifyAll();
}

std::exception_ptr FetchWorker::FailureOfStep() const
{
    try
    {
        throw;
    }
    catch (const ErrorException&)
    {
        if (m_isCancelled.load())
            return std::make_exception_ptr(PRErrors::Canceled());
        return std::current_exception();
    }
    catch (...)
    {
        return std::make_exception_ptr(
            ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRUnknownFetchError")));
    }
}

void FetchWorker::Download()
{
    // Every way out but a close or the reader's own end leaves a failure for Read, after the pages before it.
    try
    {
        std::string uri;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            uri = m_nextUri;
        }
        for (;;)
        {
            std::unique_ptr<FetchBuffer> buffer;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_downloadChanged.wait(guard,
                                       [this] {
                                           return !m_free.empty() || m_isClosed || m_isCancelled.load() ||
                                                  (State::Running != m_state);
                                       });
                if (m_isClosed || (State::Running != m_state))
                    return;
                if (m_isCancelled.load())
                {
                    guard.unlock();
                    throw PRErrors::Canceled();
                }
                buffer = std::move(m_free.front());
                m_free.pop_front();
            }
            buffer->m_body.clear();
            buffer->m_headers = RESTResponseHeaders();
            buffer->m_nextUri.clear();
            m_source.GetPage(uri, *buffer, m_options);
            std::optional<std::string> next;
            if (200 == buffer->m_status)
                next = FindNextUri(buffer->m_body);
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_isClosed || (State::Running != m_state))
                return;
            if (next)
            {
                // The page's successor is known: its download begins while the page is read.
                m_nextUri = *next;
                uri = *next;
                m_downloaded.push_back(Downloaded{std::move(buffer), nullptr, std::move(*next)});
                m_readChanged.notify_all();
                continue;
            }
            m_downloaded.push_back(Downloaded{std::move(buffer), nullptr, std::string()});
            m_isAwaitingRead = true;
            m_readChanged.notify_all();
            m_downloadChanged.wait(
                guard, [this] { return !m_isAwaitingRead || m_isClosed || (State::Running != m_state); });
            if (m_isClosed || (State::Running != m_state) || m_nextUri.empty())
                return;
            uri = m_nextUri;
        }
    }
    catch (...)
    {
        std::exception_ptr error = FailureOfStep();
        std::lock_guard<std::mutex> guard(m_lock);
        m_downloaded.push_back(Downloaded{nullptr, std::move(error), std::string()});
        m_readChanged.notify_all();
    }
}

void FetchWorker::Read()
{
    for (;;)
    {
        Downloaded page;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_readChanged.wait(guard, [this] { return !m_downloaded.empty() || m_isClosed; });
            if (m_isClosed)
                return;
            page = std::move(m_downloaded.front());
            m_downloaded.pop_front();
        }
        if (!page.m_buffer)
        {
            Finish(State::Failed, page.m_error);
            return;
        }
        try
        {
            m_source.ReadPage(*page.m_buffer, m_options);
        }
        catch (...)
        {
            Finish(State::Failed, FailureOfStep());
            return;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_isClosed)
            return;
        const std::string& nextUri = page.m_buffer->m_nextUri;
        if (!page.m_scannedNextUri.empty() && (page.m_scannedNextUri != nextUri))
        {
            // The scan and the read disagree: the download that followed the scan is not this page's
            // successor.
            m_state = State::Failed;
            m_error = std::make_exception_ptr(
                ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRUnknownFetchError")));
            NotifyAll();
            return;
        }
        const bool isLast = nextUri.empty();
        const bool isAwaited = page.m_scannedNextUri.empty();
        if (isAwaited)
        {
            m_nextUri = nextUri;
            m_isAwaitingRead = false;
        }
        m_filled.push_back(std::move(page.m_buffer));
        if (isLast)
            m_state = State::Ended;
        m_readerChanged.notify_all();
        // The download waits for this read only when the scan found no nextUri, or for the end.
        if (isAwaited || isLast)
            m_downloadChanged.notify_all();
        if (isLast)
            return;
    }
}
} // namespace Velmo::Ravori
