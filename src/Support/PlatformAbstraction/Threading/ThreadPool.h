#pragma once
// The process thread pool that runs asynchronous ODBC calls.

#include "Support/PlatformAbstraction/Threading/ConditionVariable.h"
#include "Support/PlatformAbstraction/Threading/ITask.h"
#include "Support/PlatformAbstraction/Threading/Thread.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Velmo::Support
{
// Workers are created lazily, one per post that finds no idle worker, and live until the last Stop.
// Start and Stop are counted; the last Stop refuses further posts, lets the workers run every queued
// task, joins and deletes them. Tasks start in the order they were posted.
class ThreadPool
{
  public:
    // Called on each worker thread with (0, 0) when it starts and (1, 0) when it ends normally.
    using ThreadCallback = void (*)(std::int32_t, std::int32_t);

    ThreadPool();

    // Joins any worker still alive (the last Stop normally did so already), so that no worker can
    // outlive the pool or the library's code. Queued tasks are not touched beyond that drain.
    virtual ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Takes a queued task back; false when it is not queued (never posted, removed, or already taken).
    virtual bool RemoveTask(ITask* in_task);

    // True for a pool that runs tasks on the posting thread; this one never does.
    virtual bool IsSynchronous() const;

    // Queues the task; throws ErrorException "CannotPostTaskToInactiveThreadPool" before Start and
    // during the last Stop.
    virtual void PostTask(ITask* in_task);

    // Counts one more user; waits first while a last Stop is draining. Creates no thread.
    void Start();

    // Counts one user less; the last one drains the queue and joins every worker before it returns.
    void Stop();

    // True when nobody has started the pool and no Stop is draining it: the owner may delete it.
    bool IsInactive();

    void SetThreadCallback(ThreadCallback in_callback);
    ThreadCallback GetThreadCallback();

    // Upper bound of workers (4294967295 unless changed); a post that finds the bound reached leaves
    // the task queued for the next worker that becomes free.
    void SetMaxThreadCount(std::uint32_t in_maxThreads);

    // Number of live workers.
    std::uint32_t GetThreadCount();

    // Number of workers waiting for a task.
    std::uint32_t GetIdleThreadCount();

    // True while any pool of the library exists.
    static bool IsAnyPoolAlive();

  private:
    class PooledThread : public Thread
    {
      public:
        explicit PooledThread(ThreadPool* in_pool) : m_pool(in_pool) {}
        ~PooledThread() override;

      protected:
        void DoExecute() override;

      private:
        ThreadPool* m_pool;
    };

    void DoPostTask(ITask* in_task);

    // Worker side, called with the pool lock held: the next task to run, or null when the worker must
    // end (empty queue while stopping). Waits while the queue is empty.
    ITask* GetNextTask();

    // Refuses posts, wakes every worker, joins and deletes them all (they empty the queue first), then
    // accepts posts again. Called without the pool lock.
    void DrainAndJoinWorkers();

    // Joins the workers taken out of the pool (stopping flag set), then accepts posts again.
    void JoinWorkers(std::vector<std::unique_ptr<PooledThread>>& io_workers);

    void RunWorker();

    friend class ThreadPoolRegistry;

    std::deque<ITask*> m_tasks;
    std::vector<std::unique_ptr<PooledThread>> m_threads;
    std::uint32_t m_idleThreads = 0;
    ConditionVariable m_condition;
    std::uint32_t m_startCount = 0;
    std::uint32_t m_maxThreads = 4294967295u;
    bool m_isStopping = false;
    ThreadCallback m_threadCallback = nullptr;
};
} // namespace Velmo::Support
