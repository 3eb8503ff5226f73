#pragma once
// Holds the query executor's Execute until the test lets it go or the execution is cancelled, so that a test
// can cancel a running execution or poll an asynchronous one deterministically.
//
// In-process: HoldNextExecute arms the latch for the next Execute (one Execute per arming); WaitUntilHeld
// waits until an Execute is held; Release lets it go. For clients in other processes (which cannot call into
// the driver library), the driver switch ExecuteLatchFile=<path> holds every Execute for as long as that file
// exists; a held Execute creates <path>.held, so that the other process knows when it is held.
//
// A held Execute logs "QueryExecutor::Execute held"; a cancel (IQueryExecutor::CancelExecute) ends the wait,
// and Execute then fails with HY008, as an engine reports a query it stopped.

#include <atomic>

namespace Velmo::TestDSIDriver
{
class TestExecuteLatch
{
  public:
    static void HoldNextExecute();
    static void WaitUntilHeld();
    static void Release();

    // Called by Execute: waits while the latch holds it. True when a cancel ended the wait.
    static bool Pass(const std::atomic<bool>& in_isCanceled);
    // Called after a cancel was flagged: wakes a held Execute so that it sees the flag.
    static void WakeUp();
};

// For clients in other processes: the driver switch RetrieveDataLatchFile=<path> holds every read of a value
// (SQLGetData, a bound column) for as long as that file exists, as ExecuteLatchFile holds Execute
// (<path>.held tells that a read is held; it logs "TestTableResult::RetrieveData held"). Nothing ends the
// hold but the file's removal: a read is no cancelable operation.
class TestRetrieveDataLatch
{
  public:
    static void Pass();
};
} // namespace Velmo::TestDSIDriver
