#include "TestDSIDriver/TestEventHandler.h"

#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestLatch.h"

#include <cstdio>
#include <xmmintrin.h>

namespace Velmo::TestDSIDriver
{
namespace
{
TestLatch& GetLatch()
{
    static TestLatch s_latch;
    return s_latch;
}

void RecordEvent(std::int32_t in_eventCode, std::intptr_t in_argument)
{
    char line[96];
    if (5 == in_eventCode)
    {
        std::snprintf(line, sizeof line, "Event 5 %ld", static_cast<long>(in_argument));
    }
    else
    {
        std::uint16_t controlWord = 0;
        __asm__ __volatile__("fnstcw %0" : "=m"(controlWord));
        std::snprintf(line, sizeof line, "Event %d masks=%x/%x", static_cast<int>(in_eventCode),
                      _mm_getcsr() & 0x1F80u, controlWord & 0x3Fu);
    }
    TestDSIDriverControl::AppendCall(line);
    if (5 != in_eventCode)
        GetLatch().Pass();
}
} // namespace

DSI::DriverEventHandler GetTestEventHandler()
{
    return &RecordEvent;
}

void TestEventLatch::HoldNextStart()
{
    GetLatch().Arm();
}

void TestEventLatch::WaitUntilHeld()
{
    GetLatch().WaitUntilHeld();
}

void TestEventLatch::Release()
{
    GetLatch().Release();
}
} // namespace Velmo::TestDSIDriver
