#pragma once
// The part of every asynchronous task that the task container works with, whatever the task's function and
// handle: the function's SQL_API code, the text form of the entry point that started it, and the return code
// with the completed flag, both under the task's own lock. ODBCTask<H, T> is the base of the task class T of
// one function on a handle of class H (Connection or Statement).

#include "ODBC/CInterface/ExportedFunctions.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/Threading/ITask.h"

namespace Velmo::Support
{
class ErrorException;
}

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

class Connection;
class Statement;

// The body a task runs on the pooled thread.
using TaskBody = SQLRETURN (*)(ODBCTaskBase& io_task);

// One run of a task on a pooled thread: announces the start on the handle's DSI object, runs the body, and
// stores its return code; a failure becomes the handle's only diagnostic record and SQL_ERROR. Once the
// result is stored the task is not touched again (the application may collect and delete it at once).
void RunODBCTask(ODBCTaskBase& io_task, Connection* in_connection, const char* in_taskName,
                 TaskBody in_body) noexcept;
void RunODBCTask(ODBCTaskBase& io_task, Statement* in_statement, const char* in_taskName,
                 TaskBody in_body) noexcept;

// Logs the failure of a task under its name and makes it the only diagnostic record of the handle. Never
// throws.
void PostTaskError(Connection* in_connection, const char* in_taskName,
                   const Support::ErrorException& in_exception) noexcept;
void PostTaskError(Statement* in_statement, const char* in_taskName,
                   const Support::ErrorException& in_exception) noexcept;
// The same for an ODBC-component diagnostic of a state and a message key.
void PostTaskError(Connection* in_connection, const char* in_taskName, Support::DiagState in_diagState,
                   const char16_t* in_messageKey) noexcept;
void PostTaskError(Statement* in_statement, const char* in_taskName, Support::DiagState in_diagState,
                   const char16_t* in_messageKey) noexcept;

// The base of the task class T of one ODBC function on a handle of class H. T provides FUNCTION_ID (its
// SQL_API code), TEXT_FORM, NAME (its class name for the log) and RunBody(), the call's work on the pooled
// thread.
template <class H, class T> class ODBCTask : public ODBCTaskBase
{
  public:
    explicit ODBCTask(H* in_handle) : m_handle(in_handle) {}

    void Run() override { RunODBCTask(*this, m_handle, T::NAME, &RunTaskBody); }

    SQLUSMALLINT GetFunctionID() const override { return T::FUNCTION_ID; }
    TextForm GetTextForm() const override { return T::TEXT_FORM; }

    // Makes the failure the handle's only diagnostic record.
    void PostError(const Support::ErrorException& in_exception)
    {
        PostTaskError(m_handle, T::NAME, in_exception);
    }
    void PostError(Support::DiagState in_diagState, const char16_t* in_messageKey)
    {
        PostTaskError(m_handle, T::NAME, in_diagState, in_messageKey);
    }

    H* GetHandle() const { return m_handle; }

  protected:
    H* const m_handle;

  private:
    static SQLRETURN RunTaskBody(ODBCTaskBase& io_task) { return static_cast<T&>(io_task).RunBody(); }
};
} // namespace Velmo::ODBC
