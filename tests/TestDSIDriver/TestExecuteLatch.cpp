#include "TestDSIDriver/TestExecuteLatch.h"

#include "TestDSIDriver/TestDSIDriverControl.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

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

// How often a held Execute looks whether the latch file is still there; the file has no way to wake it.
constexpr std::chrono::milliseconds FILE_POLL_INTERVAL(5);
} // namespace

void TestExecuteLatch::HoldNextExecute()
{
    Latch& latch = GetLatch();
    std::lock_guard lock(latch.m_lock);
    latch.m_isArmed = true;
}

void TestExecuteLatch::WaitUntilHeld()
{
    Latch& latch = GetLatch();
    std::unique_lock lock(latch.m_lock);
    latch.m_changed.wait(lock, [&latch] { return latch.m_isHeld; });
}

void TestExecuteLatch::Release()
{
    Latch& latch = GetLatch();
    std::lock_guard lock(latch.m_lock);
    latch.m_isArmed = false;
    latch.m_changed.notify_all();
}

void TestExecuteLatch::WakeUp()
{
    Latch& latch = GetLatch();
    std::lock_guard lock(latch.m_lock);
    latch.m_changed.notify_all();
}

bool TestExecuteLatch::Pass(const std::atomic<bool>& in_isCanceled)
{
    const std::string file = TestDSIDriverControl::GetDriverSwitch("ExecuteLatchFile");
    const auto isFileHolding = [&file] { return !file.empty() && std::filesystem::exists(file); };
    Latch& latch = GetLatch();
    std::unique_lock lock(latch.m_lock);
    const bool isArmed = latch.m_isArmed && !latch.m_isHeld;
    if (!isArmed && !isFileHolding())
        return false;
    TestDSIDriverControl::AppendCall("QueryExecutor::Execute held");
    if (isArmed)
    {
        latch.m_isHeld = true;
        latch.m_changed.notify_all();
        latch.m_changed.wait(lock, [&] { return !latch.m_isArmed || in_isCanceled; });
        // One Execute per arming, also when a cancel ended the wait.
        latch.m_isArmed = false;
        latch.m_isHeld = false;
    }
    else
    {
        // Tells the other process that Execute is held.
        std::ofstream(file + ".held").flush();
        while (isFileHolding() && !in_isCanceled)
            latch.m_changed.wait_for(lock, FILE_POLL_INTERVAL);
    }
    return in_isCanceled;
}
} // namespace Velmo::TestDSIDriver
