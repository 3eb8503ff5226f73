#include "ODBC/Task/ODBCTask.h"

#include "Support/PlatformAbstraction/CriticalSectionLock.h"

namespace Velmo::ODBC
{
using Support::CriticalSectionLock;

ODBCTaskBase::~ODBCTaskBase() = default;

void ODBCTaskBase::SetResult(SQLRETURN in_result)
{
    CriticalSectionLock lock(m_taskLock);
    m_result = in_result;
    m_isCompleted = true;
}

bool ODBCTaskBase::IsCompleted()
{
    CriticalSectionLock lock(m_taskLock);
    return m_isCompleted;
}

SQLRETURN ODBCTaskBase::GetResult()
{
    CriticalSectionLock lock(m_taskLock);
    return m_result;
}
} // namespace Velmo::ODBC
