#pragma once
// The part of every asynchronous task that the task container works with, whatever the task's function and
// handle: the function's SQL_API code, the text form of the entry point that started it, and the return code
// with the completed flag, both under the task's own lock.

#include "ODBC/CInterface/ExportedFunctions.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Threading/ITask.h"

namespace Velmo::ODBC
{
class ODBCTaskBase : public Support::ITask
{
  public:
    ODBCTaskBase() = default;
    ~ODBCTaskBase() override;

    ODBCTaskBase(const ODBCTaskBase&) = delete;
    ODBCTaskBase& operator=(const ODBCTaskBase&) = delete;

    // The SQL_API code of the task's function.
    virtual SQLUSMALLINT GetFunctionID() const = 0;

    // The entry point that started it: ANSI, wide, or one without text.
    virtual TextForm GetTextForm() const = 0;

    // Stores the return code and marks the task completed.
    void SetResult(SQLRETURN in_result);

    bool IsCompleted();

    // SQL_STILL_EXECUTING until the task is completed.
    SQLRETURN GetResult();

  private:
    Support::CriticalSection m_taskLock;
    SQLRETURN m_result = SQL_STILL_EXECUTING;
    bool m_isCompleted = false;
};
} // namespace Velmo::ODBC
