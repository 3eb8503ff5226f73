#include "TestDSIDriver/TestExecuteLatch.h"

#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestLatch.h"

#include <filesystem>
#include <fstream>
#include <functional>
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

// Holds the caller on the latch while the file exists (none when the name is empty), after logging the line
// and making <file>.held; true when it held.
bool HoldWhileFile(TestLatch& io_latch, const std::string& in_file, const char* in_heldLine,
                   const std::function<bool()>& in_isStopped)
{
    const auto isFileThere = [&in_file] { return !in_file.empty() && std::filesystem::exists(in_file); };
    if (!isFileThere())
        return false;
    TestDSIDriverControl::AppendCall(in_heldLine);
    // Tells the other process that the caller is held.
    std::ofstream(in_file + ".held").flush();
    io_latch.WaitWhile(isFileThere, in_isStopped, FILE_POLL_INTERVAL);
    return true;
}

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
    return HoldWhileFile(GetLatch(), TestDSIDriverControl::GetDriverSwitch("ExecuteLatchFile"),
                         "QueryExecutor::Execute held", isCanceled) &&
           isCanceled();
}

void TestRetrieveDataLatch::Pass()
{
    static TestLatch s_latch;
    // Read once: every value read passes here.
    static const std::string s_file = TestDSIDriverControl::GetDriverSwitch("RetrieveDataLatchFile");
    HoldWhileFile(s_latch, s_file, "TestTableResult::RetrieveData held", [] { return false; });
}
} // namespace Velmo::TestDSIDriver
