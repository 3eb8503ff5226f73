#pragma once
// The part of a connection or statement that runs calls asynchronously: at most one task, the execution mode
// (synchronous or asynchronous) and the flag of a synchronous call in progress, all under one lock that comes
// with a condition variable (a second synchronous call waits on it).

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Threading/ConditionVariable.h"

#include <atomic>
#include <cstdint>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class ODBCTaskBase;

class ODBCTaskContainer
{
  public:
    ODBCTaskContainer(const ODBCTaskContainer&) = delete;
    ODBCTaskContainer& operator=(const ODBCTaskContainer&) = delete;

    // The container lock and its condition variable.
    Support::ConditionVariable& GetContainerLock() { return m_conditionVariable; }

    // Makes in_task (owned from now on; may be null) the held task, deleting the previous one, and returns
    // it. OnStartAsync runs when a task comes into an empty container (if it throws, in_task is deleted and
    // nothing changes), OnFinishAsync when the held task leaves and none takes its place. The caller holds
    // the container lock; storing a task while a synchronous call runs is fatal.
    ODBCTaskBase* SetTask(ODBCTaskBase* in_task);

    // The held task or null; the caller holds the container lock.
    ODBCTaskBase* GetTask() { return m_task.Get(); }

    // Whether a task of the function is held (running or completed, not yet collected); read without the
    // container lock, under the driver's handle map lock (HandleLife.h: a poll is admitted during an end).
    bool HoldsTaskOf(SQLUSMALLINT in_functionId) const noexcept
    {
        return (0 != in_functionId) && (in_functionId == m_heldFunctionId.load());
    }

    // Switches the execution mode; asynchronous is refused with HYC00 "SetAsyncEnabNotSupported" when it is
    // disabled driver-wide. Switching to synchronous leaves a held task to finish and be collected.
    void SetExecutionModeAtomic(bool in_isAsyncEnabled);

    // The execution mode, read under the container lock.
    bool IsAsyncEnabled();
    // The same, for a caller that holds the container lock already.
    bool IsAsyncEnabledLocked() const noexcept { return m_isAsyncEnabled; }

    // The synchronous-call flag, read and set under the container lock (EndSynchronousCall clears it
    // without).
    bool IsExecutingSynchronously() const { return m_operationExecutingSynchronously.load(); }
    // Setting it begins a synchronous call (OnStartSynchronousCall); clearing it hands the call on to a task.
    void SetExecutingSynchronously(bool in_isExecuting)
    {
        m_operationExecutingSynchronously.store(in_isExecuting);
        if (in_isExecuting)
            OnStartSynchronousCall();
    }

    // Ends the synchronous call (OnFinishSynchronousCall) without the container lock; the lock is taken only
    // to wake calls that wait.
    void EndSynchronousCall();

    // Sleeps until the synchronous call in progress ends (or another notification comes); the caller holds
    // the container lock and checks again afterwards.
    void WaitForSynchronousCall();

    // Whether a task is held and not yet completed; takes the container lock.
    bool IsTaskRunning();

    virtual Support::ILogger* GetLog() = 0;

    // Called by SetTask; nothing by default.
    virtual void OnStartAsync();
    virtual void OnFinishAsync();
    // Called when a synchronous call begins (under the container lock) and when it ends (without it); nothing
    // by default.
    virtual void OnStartSynchronousCall();
    virtual void OnFinishSynchronousCall();

  protected:
    ODBCTaskContainer();
    // Deletes a task still held, without OnFinishAsync. The object is destroyed only as part of its handle.
    ~ODBCTaskContainer();

  private:
    Support::ConditionVariable m_conditionVariable;
    Support::AutoPtr<ODBCTaskBase> m_task;
    // The function of the held task (0 for none), stored with it under the container lock.
    std::atomic<SQLUSMALLINT> m_heldFunctionId{0};
    bool m_isAsyncEnabled = false;
    // Set under the container lock, cleared without it: a waiter counts itself before it reads the flag
    // and the call that ends reads the count after it cleared the flag (both sequentially consistent), so
    // either the waiter sees the flag cleared or the ending call sees the waiter and wakes it.
    std::atomic<bool> m_operationExecutingSynchronously{false};
    std::atomic<std::int32_t> m_synchronousWaiters{0};
};
} // namespace Velmo::ODBC
