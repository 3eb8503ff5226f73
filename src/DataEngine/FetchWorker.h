#pragma once
// The background fetch of a result's pages: the worker follows "nextUri" into free page buffers, each page
// through the page step (the source's GET, then its ReadPage), while the reader works on a page it took
// earlier. Two threads share the step: one downloads, one reads. When a quick scan of a downloaded body finds
// its nextUri (FindNextUri), the next download begins while that page is read; otherwise the download waits
// for the read, as a single thread would. Pages and failures reach the reader in the order of the pages, and
// a page whose read fails is the last thing the reader gets, whatever was downloaded after it. Two buffers
// circulate, so the worker is at most two pages ahead; a buffer given back keeps only the room of its text
// for the next download. Each buffer carries its own page's nextUri and response headers; only the end
// marker (a null buffer) ends the data, so empty pages in the middle of a result are handed over like any
// other.

#include "API/PRCancelFlag.h"
#include "API/PRDeadline.h"
#include "API/PRPage.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Velmo::Ravori
{
// One page, read by the page step: its document (its body taken by the parse, not copied), nextUri (empty on
// the last page) and the session and statement headers that came with it. The reader checks its server error
// and posts its warnings when it takes it.
using FetchBuffer = PRPage;

class FetchWorker
{
  public:
    static constexpr std::size_t BUFFER_COUNT = 2;

    // The source must outlive the worker; in_nextUri is the first page to fetch.
    FetchWorker(IPRPageSource& in_source, std::string in_nextUri);
    // Stops the thread and waits for it.
    ~FetchWorker();

    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;

    // Starts the thread (once).
    void Start();

    // Waits until PopFilled would answer at once, or until in_interrupt (may be null) is set and the reader
    // woken (WakeReader); false when the deadline passed first.
    bool WaitFilled(const PRDeadline& in_deadline, const std::atomic<bool>* in_interrupt = nullptr);
    // From any thread: a reader waiting in WaitFilled asks its interrupt flag again.
    void WakeReader() noexcept;
    // The next page in order; waits until one is ready. Null (the end marker) once the last page has been
    // taken or after StopAndDrain; a failure of the worker or a cancel is thrown, as a copy, once the pages
    // fetched before it have been taken. Every later call answers the same.
    std::unique_ptr<FetchBuffer> PopFilled();
    // Whether the reader's next takes are settled without waiting: in_isEnough is asked of each page ready to
    // be taken, in order, and answers whether the pages so far settle them. True when one does, or when no
    // page will follow those (the end or the worker's failure is ready); false when the ready pages run out
    // first.
    bool IsReadyFor(const std::function<bool(const FetchBuffer&)>& in_isEnough) const;
    // The next page when it is ready and in_isTaken answers true for it; else null. Never waits, and leaves
    // an end or a failure to PopFilled.
    std::unique_ptr<FetchBuffer> PopFilledIf(const std::function<bool(const FetchBuffer&)>& in_isTaken);
    // Gives a taken buffer back for the worker to fill again. Each page must be given back before the next is
    // taken: with both buffers held the worker has nothing to fill.
    void PushFree(std::unique_ptr<FetchBuffer> in_buffer);

    // From any thread: the worker ends at its next step and the reader gets "OperationCanceledError"; a
    // transfer in progress is abandoned.
    void Cancel() noexcept;
    // Ends the worker at once and waits for it; pages not yet taken are dropped. Gives the URI of the page
    // the server still holds for this query (empty when the query has no further page), so that the caller
    // can abandon it.
    std::string StopAndDrain();

    bool IsRunning() const;

  private:
    enum class State
    {
        Running,
        Ended,
        Failed,
    };

    // A downloaded page on its way to the read, or the failure of a download (no buffer).
    struct Downloaded
    {
        std::unique_ptr<FetchBuffer> m_buffer;
        std::exception_ptr m_error;
        // The nextUri the scan found, already being downloaded; empty: the download waits for the read.
        std::string m_scannedNextUri;
    };

    // The two threads: GETs into free buffers, and the reads of what they gave, in order.
    void Download();
    void Read();
    // The exception for the reader of a failure of the page step: a transfer the cancel abandoned fails in
    // its own words, and the reader learns of the cancel.
    std::exception_ptr FailureOfStep() const;
    // The worker's end: the state and, on failure, the exception for the reader.
    void Finish(State in_state, std::exception_ptr in_error);
    // Whether PopFilled would answer at once; under m_lock.
    bool IsAnswerReady() const;

    // Wakes every waiter: the end of the worker (a close, a cancel, its end or failure) concerns them all.
    void NotifyAll();

    IPRPageSource& m_source;
    mutable std::mutex m_lock;
    // One condition per kind of waiter, each notified only when what that waiter waits for may have changed,
    // so that a hand-over wakes the one thread it concerns: the reader (WaitFilled, PopFilled) for filled
    // pages, the download thread for free buffers and the read of a page whose nextUri it awaits, the read
    // thread for downloaded pages.
    std::condition_variable m_readerChanged;
    std::condition_variable m_downloadChanged;
    std::condition_variable m_readChanged;
    std::deque<std::unique_ptr<FetchBuffer>> m_free;
    std::deque<std::unique_ptr<FetchBuffer>> m_filled;
    std::deque<Downloaded> m_downloaded;
    // A download waits for the read of its page to learn the nextUri.
    bool m_isAwaitingRead = false;
    // The URI the worker fetches next, or fetches now; written by the worker under m_lock.
    std::string m_nextUri;
    State m_state = State::Running;
    std::exception_ptr m_error;
    bool m_isClosed = false;
    bool m_isStarted = false;
    std::atomic<bool> m_isCancelled{false};
    // Cancel or StopAndDrain: the page step's cancel flag, so that a transfer in progress ends too.
    PRCancelFlag m_abort;
    // The page step of every page: cancelled through m_abort; the server's error is the reader's to raise.
    PRPageOptions m_options;
    std::thread m_downloadThread;
    std::thread m_readThread;
};
} // namespace Velmo::Ravori
