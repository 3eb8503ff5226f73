#pragma once
// A joinable operating-system thread whose body is a virtual operation.

#include "Support/PlatformAbstraction/CriticalSection.h"

#include <optional>
#include <pthread.h>

namespace Velmo::Support
{
// Start runs DoExecute on a new thread; Join waits for it and makes the object startable again.
//
// The destructor joins, and also waits for a Join running on another thread. A derived class whose body
// reads its own members must call Join in its own destructor too, since those members are gone by the time
// ~Thread runs.
class Thread
{
  public:
    Thread() = default;
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread. Throws ProductException "ThreadAlreadyStarted" while the body runs and
    // "ThreadCreationFailed" when the system refuses; fatal when an ended thread was not joined yet.
    void Start();

    // Waits, without time-out, until the body has returned. Returns at once when there is no thread
    // or when another caller is already joining.
    void Join();

    // Asks the body to stop (DoStop) when it runs, and marks the thread as not running. Does not wait.
    void Stop();

  protected:
    virtual void DoExecute() = 0;
    virtual void DoStop() {}

  private:
    static void* StartThreadFunction(void* in_thread);
    void Execute();

    CriticalSection m_lock;
    // Empty when no thread exists or once it was joined.
    std::optional<pthread_t> m_thread;
    bool m_isJoining = false;
    bool m_isRunning = false;
};
} // namespace Velmo::Support
