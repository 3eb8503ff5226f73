#pragma once
// The test driver's function-start and function-end handler (driver switch EventHandler=1). Each event is one
// call-log line: "Event <2|3|4> masks=<MXCSR masks>/<x87 masks>" when a function starts on an environment,
// connection or statement (with the floating-point exception masks of the calling thread, in hexadecimal),
// and "Event 5 <SQL_API code>" when it ends.
//
// TestEventLatch holds one function inside its start event, on whatever thread runs it (an asynchronous task
// on a pooled thread), until the test releases it: a task that stays running for as long as a test needs.

#include "DSI/IDriver.h"

namespace Velmo::TestDSIDriver
{
DSI::DriverEventHandler GetTestEventHandler();

class TestEventLatch
{
  public:
    // The next start event waits in the handler until Release.
    static void HoldNextStart();
    // Waits until the held start event has been reached.
    static void WaitUntilHeld();
    // Lets the held event go on; a start not yet reached is no longer held.
    static void Release();
};
} // namespace Velmo::TestDSIDriver
