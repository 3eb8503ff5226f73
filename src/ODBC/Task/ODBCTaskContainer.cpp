#include "ODBC/Task/ODBCTaskContainer.h"

#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

ODBCTaskContainer::ODBCTaskContainer() = default;

ODBCTaskContainer::~ODBCTaskContainer() = default;

ODBCTaskBase* ODBCTaskContainer::SetTask(ODBCTaskBase* in_task)
{
    AutoPtr<ODBCTaskBase> newTask(in_task);
    VELMO_ASSERT(!m_operationExecutingSynchronously);
    if (m_task.IsNull() && !newTask.IsNull())
        OnStartAsync();
    else if (!m_task.IsNull() && newTask.IsNull())
        OnFinishAsync();
    m_task = std::move(newTask);
    m_heldFunctionId.store(m_task.IsNull() ? 0 : m_task->GetFunctionID());
    return m_task.Get();
}

void ODBCTaskContainer::SetExecutionModeAtomic(bool in_isAsyncEnabled)
{
    if (in_isAsyncEnabled && Driver::s_asyncExecutionDisabled.load(std::memory_order_relaxed))
    {
        INFO_LOG(GetLog(), "Velmo::ODBC", "ODBCTaskContainer", "SetExecutionModeAtomic",
                 "Cannot enable async execution as it has been disabled driver-wide via the "
                 "'DisableOdbcAsyncExecution' VelmoSettingReader setting.");
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrSetAsyncEnabNotSupported));
    }
    CriticalSectionLock lock(m_conditionVariable);
    m_isAsyncEnabled = in_isAsyncEnabled;
}

bool ODBCTaskContainer::IsAsyncEnabled()
{
    CriticalSectionLock lock(m_conditionVariable);
    return m_isAsyncEnabled;
}

bool ODBCTaskContainer::IsTaskRunning()
{
    CriticalSectionLock lock(m_conditionVariable);
    return !m_task.IsNull() && !m_task->IsCompleted();
}

void ODBCTaskContainer::EndSynchronousCall()
{
    // The call ends before the flag clears: a call that waited begins only after it.
    OnFinishSynchronousCall();
    m_operationExecutingSynchronously.store(false);
    if (0 == m_synchronousWaiters.load())
        return;
    CriticalSectionLock lock(m_conditionVariable);
    m_conditionVariable.NotifyAll();
}

void ODBCTaskContainer::WaitForSynchronousCall()
{
    m_synchronousWaiters.fetch_add(1);
    if (m_operationExecutingSynchronously.load())
        m_conditionVariable.Wait();
    m_synchronousWaiters.fetch_sub(1);
}

void ODBCTaskContainer::OnStartAsync() {}

void ODBCTaskContainer::OnFinishAsync() {}

void ODBCTaskContainer::OnStartSynchronousCall() {}

void ODBCTaskContainer::OnFinishSynchronousCall() {}
} // namespace Velmo::ODBC
