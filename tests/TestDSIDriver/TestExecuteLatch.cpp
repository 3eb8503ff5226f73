#include "TestDSIDriver/TestExecuteLatch.h"

#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestLatch.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace Velmo::TestDSIDriver
{
namespace
{
TestLatch& GetLatch()
{
    static TestLatch s_latch;
    return s_latch;
}

// How often a held Execute looks whether the latch file is still there; the file has no way to wake it.
constexpr std::chrono::milliseconds FILE_POLL_INTERVAL(5);

void LogHeld()
{
    TestDSIDriverControl::AppendCall("QueryExecutor::Execute held");
}
} // namespace

void TestExecuteLatch::HoldNextExecute()
{
    GetLatch().Arm();
}

void TestExecuteLatch::WaitUntilHeld()
{
    GetLatch().WaitUntilHeld();
}

void TestExecuteLatch::Release()
{
    GetLatch().Release();
}

void TestExecuteLatch::WakeUp()
{
    GetLatch().WakeUp();
}

bool TestExecuteLatch::Pass(const std::atomic<bool>& in_isCanceled)
{
    const auto isCanceled = [&in_isCanceled] { return in_isCanceled.load(); };
    if (GetLatch().Pass(isCanceled, LogHeld))
        return isCanceled();
    const std::string file = TestDSIDriverControl::GetDriverSwitch("ExecuteLatchFile");
    const auto isFileThere = [&file] { return !file.empty() && std::filesystem::exists(file); };
    if (!isFileThere())
        return false;
    LogHeld();
    // Tells the other process that Execute is held.
    std::ofstream(file + ".held").flush();
    GetLatch().WaitWhile(isFileThere, isCanceled, FILE_POLL_INTERVAL);
    return isCanceled();
}
} // namespace Velmo::TestDSIDriver
