#pragma once
// The dispatch of every ODBC function that can run asynchronously, and the task class it builds.
//
// A function is described by a traits class with:
//   Handle, Parameters          the handle class (Connection or Statement) and the record of the entry
//                               point's arguments after the handle, in the ODBC types of its signature;
//   FUNCTION_ID, ASYNC_ID       its SQL_API code and its AsyncConfig ID;
//   TEXT_FORM, NAME             the entry point's text form and the task's class name for the log;
//   DoSynchronously(h, p)       the call on the application's thread.
// and optionally:
//   Check(h, p)                 refusals before the call is run or a task built (HY090 for a negative
//                               length other than SQL_NTS, HY010 for a sequence error);
//   Owned, Prepare(h, p, o),    what a task owns (copies of the input text, its own output cells, converted
//   RunAsTask(h, p, o)          names): made when the task is built, used when it runs;
//   CopyBack(d, p, o, app, rc)  the task's outputs copied into the collecting call's arguments;
//   ENDS_HANDLE                 the call is the end of its handle's object (SQLDisconnect): it is not
//                               counted on the object's life (HandleLife.h), which it marks ending itself.
//   NEVER_ASYNC                 the function always runs synchronously (SQLSetConnectAttr; SQLMoreResults and
//                               the describe functions, which answer from what is at hand).
//   IsReadyAtOnce(h, p)         in asynchronous mode, whether the call would answer without waiting for the
//                               data source (a fetch within the rows at hand): it then runs synchronously.
// TaskOf<Traits> is the task class.

#include "ODBC/CInterface/CInterfaceReporting.h"
#include "ODBC/Driver/AsyncConfig.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Step/StepUtilities.h"
#include "Tools/Trace.h"

#include <type_traits>

namespace Velmo::ODBC
{
namespace TaskDispatch
{
// What a task of Traits owns besides its copy of the arguments.
template <class Traits> struct OwnedOf
{
    struct type
    {
    };
};
template <class Traits>
requires requires
{
    typename Traits::Owned;
}
struct OwnedOf<Traits>
{
    using type = typename Traits::Owned;
};
} // namespace TaskDispatch

template <class Traits> class TaskOf final : public ODBCTask<typename Traits::Handle, TaskOf<Traits>>
{
  public:
    using Handle = typename Traits::Handle;
    using Parameters = typename Traits::Parameters;
    using Owned = typename TaskDispatch::OwnedOf<Traits>::type;

    static constexpr SQLUSMALLINT FUNCTION_ID = Traits::FUNCTION_ID;
    static constexpr TextForm TEXT_FORM = Traits::TEXT_FORM;
    static constexpr const char* NAME = Traits::NAME;
    static constexpr bool HAS_COPY_BACK = requires { &Traits::CopyBack; };

    // A copy of the arguments and, for the traits that own data, the copies made now.
    TaskOf(Handle* in_handle, const Parameters& in_parameters)
        : ODBCTask<Handle, TaskOf<Traits>>(in_handle), m_parameters(in_parameters)
    {
        if constexpr (requires { Traits::Prepare(in_handle, m_parameters, m_owned); })
            Traits::Prepare(in_handle, m_parameters, m_owned);
    }

    SQLRETURN RunBody()
    {
        if constexpr (requires { Traits::RunAsTask(this->m_handle, m_parameters, m_owned); })
            return Traits::RunAsTask(this->m_handle, m_parameters, m_owned);
        else
            return Traits::DoSynchronously(this->m_handle, m_parameters);
    }

    // The task's outputs into the collecting call's arguments; the code may become SQL_SUCCESS_WITH_INFO.
    SQLRETURN CopyBack(DiagManager& io_diagnostics, Parameters& io_application, SQLRETURN in_result)
    {
        return Traits::CopyBack(io_diagnostics, m_parameters, m_owned, io_application, in_result);
    }

  private:
    Parameters m_parameters;
    Owned m_owned;
};

namespace TaskDispatch
{
template <class Traits>
void Check(typename Traits::Handle* in_handle, const typename Traits::Parameters& in_p)
{
    if constexpr (requires { Traits::Check(in_handle, in_p); })
        Traits::Check(in_handle, in_p);
}

template <class Traits> constexpr bool IsNeverAsync()
{
    if constexpr (requires { Traits::NEVER_ASYNC; })
        return Traits::NEVER_ASYNC;
    else
        return false;
}

template <class Traits> constexpr bool EndsHandle()
{
    if constexpr (requires { Traits::ENDS_HANDLE; })
        return Traits::ENDS_HANDLE;
    else
        return false;
}

template <class Traits> constexpr bool HasReadyCheck()
{
    return requires(typename Traits::Handle * in_handle, typename Traits::Parameters & io_p)
    {
        Traits::IsReadyAtOnce(in_handle, io_p);
    };
}

// Marks a synchronous call on the handle for its scope: other calls wait, and are woken at its end.
template <class Handle> class SynchronousMark
{
  public:
    explicit SynchronousMark(Handle& io_object) : m_object(io_object) {}
    ~SynchronousMark()
    {
        if (m_isArmed)
            m_object.EndSynchronousCall();
    }
    SynchronousMark(const SynchronousMark&) = delete;
    SynchronousMark& operator=(const SynchronousMark&) = delete;

    // The caller holds the container lock and ends the mark itself.
    void Disarm() { m_isArmed = false; }

  private:
    Handle& m_object;
    bool m_isArmed = true;
};

// Builds the task of the call, stores it in the handle (whose container lock the caller holds) and posts it.
template <class Traits>
SQLRETURN StartTask(typename Traits::Handle& io_object, typename Traits::Parameters& io_parameters)
{
    using Task = TaskOf<Traits>;
    io_object.GetDiagManager().Clear();
    Support::AutoPtr<Task> task(new Task(&io_object, io_parameters));
    Support::ThreadPool* pool = Support::SingletonWrapperT<Support::ThreadPool>::GetInstance();
    ODBCTaskBase* installed = io_object.SetTask(task.Detach());
    try
    {
        pool->PostTask(installed);
    }
    catch (...)
    {
        // A task the pool refused never runs: it must not stay behind as one that never completes.
        io_object.SetTask(nullptr);
        throw;
    }
    return SQL_STILL_EXECUTING;
}

// Steps 4 to 8 of the dispatch, asynchronous execution not disabled driver-wide.
template <class Traits>
SQLRETURN Dispatch(typename Traits::Handle& io_object, typename Traits::Parameters& io_parameters)
{
    using Task = TaskOf<Traits>;
    Support::ConditionVariable& containerLock = io_object.GetContainerLock();
    OptionalCriticalSectionLock lock(containerLock, true);

    // A task held (also one that a call this one waited for has started) answers or refuses the call. A
    // refusal (a task of another function, running or not yet collected; a task started through the other
    // entry point, ANSI against wide, which only that one collects) is HY010, the calling thread's own
    // record: the task's records stay as its collection will return them.
    for (;;)
    {
        if (ODBCTaskBase* held = io_object.GetTask())
        {
            if (held->GetFunctionID() != Traits::FUNCTION_ID)
                ThrowCallRefused();
            if (!held->IsCompleted())
                return SQL_STILL_EXECUTING;
            if (held->GetTextForm() != Traits::TEXT_FORM)
                ThrowCallRefused();
            SQLRETURN result = held->GetResult();
            if constexpr (Task::HAS_COPY_BACK)
            {
                if ((SQL_SUCCESS == result) || (SQL_SUCCESS_WITH_INFO == result) || (SQL_NEED_DATA == result))
                    result =
                        static_cast<Task*>(held)->CopyBack(io_object.GetDiagManager(), io_parameters, result);
            }
            io_object.SetTask(nullptr);
            lock.Leave();
            // Collected; the call is counted on the handle's lives until it returns.
            Support::StepUtilities::Step("CollectTask");
            return result;
        }
        if (!io_object.IsExecutingSynchronously())
            break;
        VELMO_TRACE(2, "Waiting for synchronous operation to finish...");
        io_object.WaitForSynchronousCall();
    }

    Check<Traits>(&io_object, io_parameters);

    const bool isAsync = !IsNeverAsync<Traits>() && AsyncConfig::IsAsyncAllowed(Traits::ASYNC_ID) &&
                         io_object.IsAsyncEnabledLocked();
    if (isAsync && !HasReadyCheck<Traits>())
        return StartTask<Traits>(io_object, io_parameters);

    io_object.SetExecutingSynchronously(true);
    lock.Leave();
    SynchronousMark<typename Traits::Handle> mark(io_object);
    if constexpr (HasReadyCheck<Traits>())
    {
        // Asked under the synchronous mark, so that no other call on the handle runs meanwhile; a call that
        // would wait for the data source becomes a task after all.
        if (isAsync && !Traits::IsReadyAtOnce(&io_object, io_parameters))
        {
            Support::CriticalSectionLock relock(containerLock);
            io_object.SetExecutingSynchronously(false);
            mark.Disarm();
            // The calls that waited find the task.
            containerLock.NotifyAll();
            return StartTask<Traits>(io_object, io_parameters);
        }
    }
    return Traits::DoSynchronously(&io_object, io_parameters);
}
} // namespace TaskDispatch

// Runs one call of the function of Traits on the handle: synchronously, as a new asynchronous task, or by
// polling or collecting the task the handle holds. in_functionName names the entry point in the log and
// the diagnostics. Never throws.
template <class Traits>
SQLRETURN DoTask(const char* in_functionName, SQLHANDLE in_handle, typename Traits::Parameters& io_parameters)
{
    using Handle = typename Traits::Handle;
    // Counted on the lives of what could destroy the handle's object until it returns (HandleCall), its exit
    // line included; a poll or the collection of the handle's task of this function is admitted during an
    // end.
    HandleCall<Handle> call(in_handle, in_functionName, Traits::FUNCTION_ID,
                            TaskDispatch::EndsHandle<Traits>());
    ProfileLogger profile(in_functionName);
    Handle* object = call.Get();
    if (nullptr == object)
        return call.GetFailure();
    try
    {
        if (Driver::s_asyncExecutionDisabled.load(std::memory_order_relaxed))
        {
            TaskDispatch::Check<Traits>(object, io_parameters);
            return Traits::DoSynchronously(object, io_parameters);
        }
        return TaskDispatch::Dispatch<Traits>(*object, io_parameters);
    }
    catch (...)
    {
        LogODBCApiException<Handle>(in_handle, in_functionName);
        return SQL_ERROR;
    }
}
} // namespace Velmo::ODBC
