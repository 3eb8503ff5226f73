#pragma once
// A unit of work posted to the ThreadPool.

namespace Velmo::Support
{
// The pool never owns a task: the poster keeps it alive until it has run or has been removed.
// Run must not throw; an exception that escapes it ends the process.
class ITask
{
  public:
    virtual ~ITask() = default;
    virtual void Run() = 0;
};

// The name under which the ODBC layer knows the same interface.
using IThreadPoolTask = ITask;
} // namespace Velmo::Support
