#include "Support/PlatformAbstraction/Threading/ThreadPool.h"

#include "Support/CurrentExceptionMessage.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/LibraryStatic.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#ifndef VELMO_UINT32_MAX
#define VELMO_UINT32_MAX UINT32_MAX
#endif

namespace Velmo::Support
{
// Every pool alive in the process. The Driver Manager may unload the library while a pool still has
// workers (an application that never freed its environment); their code must not be unmapped under
// them, so the unload joins them first.
class ThreadPoolRegistry
{
  public:
    static ThreadPoolRegistry& Get()
    {
        // Kept until the unload: pools destroyed late in the unload still unregister safely.
        static constinit LibraryStatic<ThreadPoolRegistry> s_registry;
        return s_registry.Get();
    }

    // Called before a pool starts a worker. Statics die in the reverse order of their construction, so
    // the guard made here drains the pools before every static built before the first worker; the
    // library's own statics that tasks reach are never destroyed at exit (LibraryStatic).
    static void ArmUnloadGuard() { static UnloadGuard s_guard; }

    void Add(ThreadPool* in_pool)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pools.push_back(in_pool);
    }

    void Remove(ThreadPool* in_pool)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pools.erase(std::remove(m_pools.begin(), m_pools.end(), in_pool), m_pools.end());
    }

    bool IsEmpty()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pools.empty();
    }

  private:
    struct UnloadGuard
    {
        ~UnloadGuard()
        {
            ThreadPoolRegistry& registry = Get();
            std::lock_guard<std::mutex> lock(registry.m_mutex);
            for (ThreadPool* pool : registry.m_pools)
                pool->DrainAndJoinWorkers();
        }
    };

    std::mutex m_mutex;
    std::vector<ThreadPool*> m_pools;
};

ThreadPool::ThreadPool()
{
    ThreadPoolRegistry::Get().Add(this);
}

ThreadPool::~ThreadPool()
{
    // Normally a no-op: the last Stop has joined every worker already.
    DrainAndJoinWorkers();
    ThreadPoolRegistry::Get().Remove(this);
}

bool ThreadPool::IsAnyPoolAlive()
{
    return !ThreadPoolRegistry::Get().IsEmpty();
}

bool ThreadPool::RemoveTask(ITask* in_task)
{
    CriticalSectionLock lock(m_condition);
    for (ITask*& entry : m_tasks)
    {
        if (entry == in_task)
        {
            entry = nullptr;
            return true;
        }
    }
    return false;
}

bool ThreadPool::IsSynchronous() const
{
    return false;
}

void ThreadPool::PostTask(ITask* in_task)
{
    DoPostTask(in_task);
}

void ThreadPool::DoPostTask(ITask* in_task)
{
    CriticalSectionLock lock(m_condition);
    if (m_isStopping || 0 == m_startCount)
    {
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR,
                                   velmo_wstring("CannotPostTaskToInactiveThreadPool"), -1, -1));
    }

    m_tasks.push_front(in_task);

    if (0 != m_idleThreads)
    {
        m_condition.NotifyOne();
    }
    else if (m_threads.size() < m_maxThreads)
    {
        ThreadPoolRegistry::ArmUnloadGuard();
        // A worker that cannot be started stays in the vector (the last Stop joins and deletes it);
        // the task stays queued.
        m_threads.push_back(std::make_unique<PooledThread>(this));
        m_threads.back()->Start();
    }
}

void ThreadPool::Start()
{
    CriticalSectionLock lock(m_condition);
    VELMO_ASSERT(VELMO_UINT32_MAX != m_startCount);
    while (m_isStopping)
        m_condition.Wait();
    ++m_startCount;
}

void ThreadPool::Stop()
{
    std::vector<std::unique_ptr<PooledThread>> workers;
    {
        CriticalSectionLock lock(m_condition);
        VELMO_ASSERT(m_startCount);
        if (0 != --m_startCount)
            return;

        workers.swap(m_threads);
        m_isStopping = true;
        m_condition.NotifyAll();
    }
    JoinWorkers(workers);
}

bool ThreadPool::IsInactive()
{
    CriticalSectionLock lock(m_condition);
    return 0 == m_startCount && !m_isStopping;
}

void ThreadPool::SetThreadCallback(ThreadCallback in_callback)
{
    CriticalSectionLock lock(m_condition);
    m_threadCallback = in_callback;
}

ThreadPool::ThreadCallback ThreadPool::GetThreadCallback()
{
    CriticalSectionLock lock(m_condition);
    return m_threadCallback;
}

void ThreadPool::SetMaxThreadCount(std::uint32_t in_maxThreads)
{
    CriticalSectionLock lock(m_condition);
    m_maxThreads = in_maxThreads;
}

std::uint32_t ThreadPool::GetThreadCount()
{
    CriticalSectionLock lock(m_condition);
    return static_cast<std::uint32_t>(m_threads.size());
}

std::uint32_t ThreadPool::GetIdleThreadCount()
{
    CriticalSectionLock lock(m_condition);
    return m_idleThreads;
}

void ThreadPool::DrainAndJoinWorkers()
{
    std::vector<std::unique_ptr<PooledThread>> workers;
    {
        CriticalSectionLock lock(m_condition);
        while (m_isStopping)
            m_condition.Wait();
        if (m_threads.empty())
            return;
        workers.swap(m_threads);
        m_isStopping = true;
        m_condition.NotifyAll();
    }
    JoinWorkers(workers);
}

void ThreadPool::JoinWorkers(std::vector<std::unique_ptr<PooledThread>>& io_workers)
{
    // Workers end only on an empty queue, so every queued task has run once they are all joined.
    for (auto worker = io_workers.rbegin(); worker != io_workers.rend(); ++worker)
    {
        (*worker)->Join();
        worker->reset();
    }
    io_workers.clear();

    CriticalSectionLock lock(m_condition);
    m_isStopping = false;
    m_condition.NotifyAll();
}

ITask* ThreadPool::GetNextTask()
{
    VELMO_ASSERT(VELMO_UINT32_MAX != m_idleThreads);
    ++m_idleThreads;
    ITask* task = nullptr;
    for (;;)
    {
        while (!task && !m_tasks.empty())
        {
            task = m_tasks.back();
            m_tasks.pop_back();
        }
        if (task || m_isStopping)
            break;
        m_condition.Wait();
    }
    VELMO_ASSERT(m_idleThreads);
    --m_idleThreads;
    return task;
}

void ThreadPool::RunWorker()
{
    const ThreadCallback callback = GetThreadCallback();
    if (callback)
        callback(0, 0);

    try
    {
        for (;;)
        {
            ITask* task;
            {
                CriticalSectionLock lock(m_condition);
                task = GetNextTask();
            }
            if (!task)
                break;
            task->Run();
        }
    }
    catch (...)
    {
        // The process ends here, so the message is never freed.
        VELMO_FATAL("Unexpected exception occurred: %s", velmo_getCurrentExceptionMessageNoFail(nullptr));
    }

    if (callback)
        callback(1, 0);
}

ThreadPool::PooledThread::~PooledThread()
{
    // The body reads m_pool: wait for it before this object's members go.
    Join();
}

void ThreadPool::PooledThread::DoExecute()
{
    m_pool->RunWorker();
}
} // namespace Velmo::Support
