#pragma once
// Holds one caller of the code under test until the test lets it go: the test arms the latch, the code under
// test passes it (on whatever thread runs it), the test waits until that caller is held and releases it. No
// timing is involved. The test driver's event latch (TestEventHandler.h) and execute latch
// (TestExecuteLatch.h) are built on it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Velmo::TestDSIDriver
{
class TestLatch
{
  public:
    // The next Pass holds its caller.
    void Arm();
    // Waits until a caller is held.
    void WaitUntilHeld();
    // Lets the held caller go on; a Pass not yet reached no longer holds.
    void Release();
    // Wakes a waiting caller, so that it asks its stop condition again.
    void WakeUp();

    // When armed and no other caller is held: calls in_onHeld, then holds the caller until Release or until
    // in_isStopped answers true (asked whenever the latch is woken), and disarms. True when it held.
    bool Pass(const std::function<bool()>& in_isStopped, const std::function<void()>& in_onHeld);
    bool Pass()
    {
        return Pass([] { return false; }, [] {});
    }

    // Waits while in_isHolding answers true and in_isStopped false, asking again at each WakeUp and after
    // every interval (for a condition nothing can wake the latch for, such as a file of another process).
    void WaitWhile(const std::function<bool()>& in_isHolding, const std::function<bool()>& in_isStopped,
                   std::chrono::milliseconds in_interval);

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_isArmed = false;
    bool m_isHeld = false;
};
} // namespace Velmo::TestDSIDriver
