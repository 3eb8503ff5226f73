#include "TestDSIDriver/TestLatch.h"

namespace Velmo::TestDSIDriver
{
void TestLatch::Arm()
{
    std::lock_guard lock(m_lock);
    m_isArmed = true;
}

void TestLatch::WaitUntilHeld()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_isHeld; });
}

void TestLatch::Release()
{
    std::lock_guard lock(m_lock);
    m_isArmed = false;
    m_changed.notify_all();
}

void TestLatch::WakeUp()
{
    std::lock_guard lock(m_lock);
    m_changed.notify_all();
}

bool TestLatch::Pass(const std::function<bool()>& in_isStopped, const std::function<void()>& in_onHeld)
{
    std::unique_lock lock(m_lock);
    if (!m_isArmed || m_isHeld)
        return false;
    in_onHeld();
    m_isHeld = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_isArmed || in_isStopped(); });
    // One caller per arming, also when the stop condition ended the wait.
    m_isArmed = false;
    m_isHeld = false;
    return true;
}

void TestLatch::WaitWhile(const std::function<bool()>& in_isHolding,
                          const std::function<bool()>& in_isStopped, std::chrono::milliseconds in_interval)
{
    std::unique_lock lock(m_lock);
    while (in_isHolding() && !in_isStopped())
        m_changed.wait_for(lock, in_interval);
}
} // namespace Velmo::TestDSIDriver
