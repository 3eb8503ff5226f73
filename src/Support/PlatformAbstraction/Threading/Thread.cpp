#include "Support/PlatformAbstraction/Threading/Thread.h"

#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Exceptions/ProductException.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Velmo::Support
{
Thread::~Thread()
{
    Join();
    // Join returns at once while another caller is joining, and that caller still uses this object's lock
    // and handle until it is done: wait for it, so that destruction really follows the body's end.
    for (;;)
    {
        {
            CriticalSectionLock lock(m_lock);
            if (!m_isJoining)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Thread::Start()
{
    CriticalSectionLock lock(m_lock);
    if (m_isRunning)
        VELMO_THROW(ProductException(velmo_wstring("ThreadAlreadyStarted")));

    // A thread that ended must be joined before it is started again.
    VELMO_ASSERT(!m_thread);

    pthread_t thread;
    if (0 != pthread_create(&thread, nullptr, &Thread::StartThreadFunction, this))
        VELMO_THROW(ProductException(velmo_wstring("ThreadCreationFailed")));

    m_thread = thread;
    m_isRunning = true;
}

void* Thread::StartThreadFunction(void* in_thread)
{
    VELMO_ASSERT(in_thread);
    static_cast<Thread*>(in_thread)->Execute();
    return nullptr;
}

void Thread::Execute()
{
    try
    {
        DoExecute();
    }
    catch (...)
    {
        // Swallowed: the thread ends normally; the trace keeps the reason.
        if (velmo_trace_maybe_on())
            Impl::TraceCurrentException("Velmo::Support::Thread::Execute", __FILE__, __LINE__);
    }

    CriticalSectionLock lock(m_lock);
    m_isRunning = false;
}

void Thread::Join()
{
    pthread_t thread;
    {
        CriticalSectionLock lock(m_lock);
        if (m_isJoining || !m_thread)
            return;
        m_isJoining = true;
        thread = *m_thread;
    }

    // Only the joining caller touches the handle until m_isJoining is cleared, so the wait runs unlocked
    // and Stop or the body's end can proceed meanwhile.
    const int result = pthread_join(thread, nullptr);
    if (0 != result)
    {
        char buffer[256];
        VELMO_FATAL("WaitForSingleObject() failed: %s", strerror_r(result, buffer, sizeof(buffer)));
    }

    CriticalSectionLock lock(m_lock);
    m_thread.reset();
    m_isJoining = false;
}

void Thread::Stop()
{
    CriticalSectionLock lock(m_lock);
    if (m_isRunning)
    {
        DoStop();
        m_isRunning = false;
    }
}
} // namespace Velmo::Support
