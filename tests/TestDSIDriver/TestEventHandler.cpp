#include "TestDSIDriver/TestEventHandler.h"

#include "TestDSIDriver/TestDSIDriverControl.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <xmmintrin.h>

namespace Velmo::TestDSIDriver
{
namespace
{
struct Latch
{
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_isArmed = false;
    bool m_isHeld = false;
};

Latch& GetLatch()
{
    static Latch s_latch;
    return s_latch;
}

// Waits while the latch is armed for this start event.
void PassLatch()
{
    Latch& latch = GetLatch();
    std::unique_lock lock(latch.m_lock);
    if (!latch.m_isArmed || latch.m_isHeld)
        return;
    latch.m_isHeld = true;
    latch.m_changed.notify_all();
    latch.m_changed.wait(lock, [&latch] { return !latch.m_isArmed; });
    latch.m_isHeld = false;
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
        PassLatch();
}
} // namespace

DSI::DriverEventHandler GetTestEventHandler()
{
    return &RecordEvent;
}

void TestEventLatch::HoldNextStart()
{
    Latch& latch = GetLatch();
    std::lock_guard lock(latch.m_lock);
    latch.m_isArmed = true;
}

void TestEventLatch::WaitUntilHeld()
{
    Latch& latch = GetLatch();
    std::unique_lock lock(latch.m_lock);
    latch.m_changed.wait(lock, [&latch] { return latch.m_isHeld; });
}

void TestEventLatch::Release()
{
    Latch& latch = GetLatch();
    std::lock_guard lock(latch.m_lock);
    latch.m_isArmed = false;
    latch.m_changed.notify_all();
}
} // namespace Velmo::TestDSIDriver
