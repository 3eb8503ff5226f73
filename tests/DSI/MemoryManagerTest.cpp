#include "DSI/MemoryManager.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSITestSupport.h"
#include "Support/PlatformAbstraction/Files/SwapFile.h"
#include "Support/PlatformAbstraction/Threading/ThreadingTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Velmo::DSI::MemoryManagerTestFile
{
namespace
{
using DSITest::DriverScope;
using DSITest::SettingsScope;
using TestUtils::Capture;

constexpr std::uint64_t MB = 1048576;

// A query: its address is its query ID.
class Requester : public IMemoryRequester
{
  public:
    explicit Requester(std::uint32_t in_waitTimeout = 0) : m_waitTimeout(in_waitTimeout) {}

    const std::atomic<bool>& GetCancelFlag() const override { return m_cancel; }
    const void* GetQueryID() const override { return this; }
    std::uint32_t GetWaitTimeout() const override { return m_waitTimeout; }

    std::atomic<bool> m_cancel{false};
    std::uint32_t m_waitTimeout;
};

// Reserve tokens are just distinct addresses.
using Token = char;

// A manager that opens a gate each time a reservation starts to wait.
class ObservedManager : public MemoryManager
{
  public:
    using MemoryManager::MemoryManager;

    std::atomic<int> m_waits{0};

  protected:
    bool WaitForRelease(std::uint32_t in_milliseconds) override
    {
        ++m_waits;
        return MemoryManager::WaitForRelease(in_milliseconds);
    }
};

// A manager whose clock and waits are scripted: each wait moves the clock to the next wake-up time and
// reports a wake-up; with no wake-up left it reports a time-out.
class ScriptedClockManager : public MemoryManager
{
  public:
    ScriptedClockManager() : MemoryManager(1000, 1000) {}

    std::deque<std::uint64_t> m_wakeUps;
    std::vector<std::uint32_t> m_waits;

  protected:
    std::uint64_t GetTickMilliseconds() override { return m_now; }

    bool WaitForRelease(std::uint32_t in_milliseconds) override
    {
        m_waits.push_back(in_milliseconds);
        if (m_wakeUps.empty())
            return false;
        m_now = m_wakeUps.front();
        m_wakeUps.pop_front();
        return true;
    }

  private:
    std::uint64_t m_now = 0;
};

AutoPtr<AttributeData> U16(std::uint16_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(in_value));
}

AutoPtr<AttributeData> UN(std::uintptr_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttrData(in_value));
}

// The driver's four memory-manager properties, as the driver-wide settings give them.
struct ManagerSettings
{
    std::uint16_t m_strategy;
    std::uintptr_t m_limitMB;
    std::uint16_t m_percent;
    std::uintptr_t m_swapMB;
};

void InstallSettings(DriverScope& io_driver, const ManagerSettings& in_settings)
{
    io_driver.Driver().SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, U16(in_settings.m_strategy));
    io_driver.Driver().SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, UN(in_settings.m_limitMB));
    io_driver.Driver().SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, U16(in_settings.m_percent));
    io_driver.Driver().SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT, UN(in_settings.m_swapMB));
}

TEST(MemoryManagerCreationTest, TheDriverPropertiesSizeTheManager)
{
    SettingsScope settings;
    struct Case
    {
        const char* m_name;
        std::optional<ManagerSettings> m_settings; // none: no driver installed
        std::uint16_t m_strategy;
        std::uint64_t m_maximum;
        std::uint64_t m_threshold;
        std::uint64_t m_swapLimit;
    };
    // The strategy is process-wide: a row without a valid one keeps the previous row's.
    const Case cases[] = {
        {"the driver's defaults", ManagerSettings{2, 1024, 80, 0}, 2, 1024 * MB, 858993459, 0},
        {"strategy 1 ignores threshold and swap", ManagerSettings{1, 16, 50, 10}, 1, 16 * MB, 16 * MB, 0},
        {"strategy 3 with a swap limit", ManagerSettings{3, 4095, 0, 10}, 3, 4293918720ULL, 0, 10 * MB},
        {"a limit of 0", ManagerSettings{2, 0, 100, 1}, 2, 1024 * MB, 1024 * MB, MB},
        {"a limit above 4095 MB", ManagerSettings{2, 8192, 25, 0}, 2, 8192 * MB, 2048 * MB, 0},
        {"a limit whose bytes overflow", ManagerSettings{2, UINTPTR_MAX, 80, 0}, 2, 1024 * MB, 858993459, 0},
        {"strategy 1 again", ManagerSettings{1, 1, 80, 0}, 1, MB, MB, 0},
        {"an invalid strategy keeps the current one", ManagerSettings{4, 1, 80, 0}, 1, MB, MB, 0},
        {"no driver", std::nullopt, 1, 1024 * MB, 1024 * MB, 0},
    };
    for (const Case& c : cases)
    {
        std::optional<DriverScope> driver;
        if (c.m_settings)
        {
            driver.emplace();
            InstallSettings(*driver, *c.m_settings);
        }
        MemoryManagerSingleton holder;
        MemoryManager* manager = holder.GetInstance();
        EXPECT_EQ(c.m_strategy, manager->GetStrategy()) << c.m_name;
        EXPECT_EQ(c.m_maximum, manager->GetMaximumMemorySize()) << c.m_name;
        EXPECT_EQ(c.m_threshold, manager->GetLowMemoryThreshold()) << c.m_name;
        EXPECT_EQ(c.m_swapLimit, Support::SwapFile::GetSwapFileLimit()) << c.m_name;
        EXPECT_EQ(1 != c.m_strategy, manager->IsSwapEnabled()) << c.m_name;
        EXPECT_EQ(2 == c.m_strategy ? 5u : 0u, manager->ApplyStrategyToSize(5)) << c.m_name;
        EXPECT_EQ(manager, holder.GetInstance()) << c.m_name;
    }
    EXPECT_TRUE(IsValidMemoryStrategy(3));
    EXPECT_FALSE(IsValidMemoryStrategy(0));
    EXPECT_FALSE(IsValidMemoryStrategy(4));
}

// A manager of 1000 bytes with the given threshold, queries a and b and their tokens.
class MemoryManagerTest : public ::testing::Test
{
  protected:
    MemoryManager m_manager{1000, 1000};
    Requester m_a, m_b;
    Token m_a1 = 0, m_a2 = 0, m_b1 = 0;
};

TEST_F(MemoryManagerTest, ReservationsAllocationsAndReleasesKeepTheBudget)
{
    // Reserve 400, use 300 of it, then ask for 200 more than is left: the 100 left go back first.
    m_manager.ReserveBlocks(m_a, &m_a1, 4, 100);
    EXPECT_EQ(400u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(3u, m_manager.AllocateBlocks(m_a, &m_a1, 3, 100, true));
    EXPECT_EQ(400u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(2u, m_manager.AllocateBlocks(m_a, &m_a1, 2, 100, true));
    EXPECT_EQ(500u, m_manager.GetAllocatedMemorySize());

    // 10 blocks of 100 with 950 free: 9 blocks.
    m_manager.ReleaseBlock(&m_a1, 450);
    EXPECT_EQ(9u, m_manager.AllocateBlocks(m_b, &m_b1, 10, 100, false));
    EXPECT_EQ(950u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(0u, m_manager.AllocateBlocks(m_b, &m_b1, 1, 200, false));

    // A third of the free 950.
    m_manager.ReleaseBlock(&m_b1, 900);
    EXPECT_EQ(316u, m_manager.ReserveMax(&m_b1));
    EXPECT_EQ(366u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(1u, m_manager.AllocateBlocks(m_b, &m_b1, 1, 534, false));

    // A memory-file block costs its size and 16 bytes, and comes zero-filled.
    MemoryFileBlock* block = m_manager.AllocateMemoryFileBlock(84);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(84u, block->GetBlockSize());
    EXPECT_EQ(std::vector<std::uint8_t>(84, 0),
              std::vector<std::uint8_t>(block->GetBuffer(), block->GetBuffer() + 84));
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());
    EXPECT_EQ(nullptr, m_manager.AllocateMemoryFileBlock(1));
    EXPECT_FALSE(m_manager.TryAllocate(m_a, &m_a2, 1));
    EXPECT_FALSE(m_manager.IsMemoryAvailable(1));
    EXPECT_TRUE(m_manager.ReleaseMemoryFileBlock(block));
    EXPECT_TRUE(m_manager.ReleaseMemoryFileBlock(nullptr));
    EXPECT_EQ(900u, m_manager.GetAllocatedMemorySize());
    EXPECT_TRUE(m_manager.IsMemoryAvailable(100));
    EXPECT_FALSE(m_manager.IsMemoryAvailable(101));
    EXPECT_TRUE(m_manager.TryAllocate(m_a, &m_a2, 100));
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());

    // Give everything back; b's reservation is used first, then released.
    m_manager.ReleaseBlock(&m_a1, 50);
    m_manager.ReleaseBlock(&m_a2, 100);
    m_manager.ReleaseBlock(&m_b1, 534);
    EXPECT_EQ(1u, m_manager.AllocateBlocks(m_b, &m_b1, 1, 316, true));
    m_manager.ReleaseBlock(&m_b1, 316);
    EXPECT_EQ(0u, m_manager.GetAllocatedMemorySize());
}

TEST_F(MemoryManagerTest, RefusedRequestsChangeNothing)
{
    Token fresh = 0, unknown = 0;
    struct Case
    {
        const char* m_name;
        std::function<void()> m_call;
        const char* m_key;
    };
    const Case cases[] = {
        {"a zero block count", [&] { m_manager.AllocateBlocks(m_a, &m_a1, 0, 10, false); },
         "InvalidArgument"},
        {"a zero block size", [&] { m_manager.AllocateBlocks(m_a, &m_a1, 10, 0, false); }, "InvalidArgument"},
        {"a request that overflows",
         [&] { m_manager.AllocateBlocks(m_a, &m_a1, 2, UINT64_MAX / 2 + 1, false); }, "InvalidArgument"},
        {"a reservation that overflows", [&] { m_manager.ReserveBlocks(m_a, &m_a1, 3, UINT64_MAX / 2); },
         "InvalidArgument"},
        {"a memory-file block of 0", [&] { m_manager.AllocateMemoryFileBlock(0); }, "InvalidArgument"},
        {"a size of 0", [&] { m_manager.IsMemoryAvailable(0); }, "InvalidArgument"},
        {"a reservation that was never made", [&] { m_manager.AllocateBlocks(m_a, &fresh, 1, 10, true); },
         "DSIMemAllocErr"},
        {"a token used by a second query", [&] { m_manager.TryAllocate(m_b, &m_a1, 10); }, "DSIMemAllocErr"},
        {"a null token", [&] { m_manager.TryAllocate(m_a, nullptr, 10); }, "DSIMemAllocErr"},
        {"a release without a record", [&] { m_manager.ReleaseBlock(&unknown, 1); }, "DSIMemAllocErr"},
        {"a maximum reservation without a record", [&] { m_manager.ReserveMax(&unknown); }, "DSIMemAllocErr"},
        {"a query over the whole budget", [&] { m_manager.ReserveBlocks(m_a, &m_a2, 1, 901); },
         "DSIMemAllocErr"},
    };
    // Query a holds 100 under token a1.
    m_manager.ReserveBlocks(m_a, &m_a1, 1, 100);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_key, Capture(c.m_call).key) << c.m_name;
        EXPECT_EQ(100u, m_manager.GetAllocatedMemorySize()) << c.m_name;
    }
    // The refused 901 left nothing behind in the query: 900 more still fit it.
    m_manager.ReserveBlocks(m_a, &m_a2, 1, 900);
    EXPECT_EQ(1000u, m_manager.GetAllocatedMemorySize());
}

TEST(MemoryManagerThresholdTest, AtAZeroThresholdOnlyReservationsAndBlocksAreServed)
{
    MemoryManager manager(1000, 0);
    Requester query;
    Token token = 0;
    EXPECT_FALSE(manager.IsMemoryAvailable(1));
    EXPECT_FALSE(manager.TryAllocate(query, &token, 1));
    EXPECT_EQ(nullptr, manager.AllocateMemoryFileBlock(1));
    manager.ReserveBlocks(query, &token, 5, 100);
    EXPECT_EQ(5u, manager.AllocateBlocks(query, &token, 5, 100, true));
    EXPECT_EQ(5u, manager.AllocateBlocks(query, &token, 5, 100, false));
    EXPECT_EQ(1000u, manager.GetAllocatedMemorySize());
}

TEST(MemoryManagerDeathTest, BrokenInvariantsAreFatal)
{
    MemoryManager manager(1000, 1000);
    Requester query;
    Token token = 0;
    manager.ReserveBlocks(query, &token, 1, 100);
    EXPECT_EQ(1u, manager.AllocateBlocks(query, &token, 1, 100, true));
    EXPECT_DEATH(manager.ReleaseBlock(&token, 101), "Assertion Failed");
    EXPECT_DEATH(manager.ReserveBlocks(query, nullptr, 1, 1), "Assertion Failed");
    EXPECT_DEATH(manager.ReserveMax(nullptr), "Assertion Failed");
    EXPECT_DEATH(MemoryFileBlock(0), "Assertion Failed");
}

TEST(MemoryManagerWaitTest, AQuerySpendsItsWaitBudgetByTheTimeItWaited)
{
    struct Case
    {
        const char* m_name;
        std::uint32_t m_budget;
        std::deque<std::uint64_t> m_wakeUps; // clock times of the wake-ups, from the start
        std::vector<std::uint32_t> m_waits;  // the waits asked for, the last one timing out
        std::uint32_t m_nextBudget;          // what a second reservation of the query waits at first
    };
    const Case cases[] = {
        {"wake-ups at 3000 and 5000", 5000, {3000, 5000}, {5000, 2000, 1}, 1},
        {"wake-ups at 1000 and 2000", 5000, {1000, 2000}, {5000, 4000, 3000}, 3000},
        {"no wake-up", 5000, {}, {5000}, 5000},
        {"no limit", 0, {10, 20000}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        ScriptedClockManager manager;
        Requester full, query(c.m_budget);
        Token fullToken = 0, token = 0;
        manager.ReserveBlocks(full, &fullToken, 1, 1000);
        manager.m_wakeUps = c.m_wakeUps;
        EXPECT_EQ("DSIMemAllocErr", Capture([&] { manager.ReserveBlocks(query, &token, 1, 10); }).key)
            << c.m_name;
        EXPECT_EQ(c.m_waits, manager.m_waits) << c.m_name;

        manager.m_waits.clear();
        EXPECT_EQ("DSIMemAllocErr", Capture([&] { manager.ReserveBlocks(query, &token, 1, 10); }).key)
            << c.m_name;
        EXPECT_EQ(std::vector<std::uint32_t>{c.m_nextBudget}, manager.m_waits) << c.m_name;
    }
}

// Each strategy sizes the manager; threads then reserve, wait, allocate and release against one budget.
class MemoryManagerThreadsTest : public ::testing::TestWithParam<std::uint16_t>
{
  protected:
    void SetUp() override
    {
        InstallSettings(m_driver, ManagerSettings{GetParam(), 1, 50, 4});
        const MemoryManager* sized = m_holder.GetInstance();
        m_manager =
            std::make_unique<ObservedManager>(sized->GetMaximumMemorySize(), sized->GetLowMemoryThreshold());
    }

    // Runs the call on a thread and returns once it waits for memory.
    std::thread StartWaiting(std::function<void()> in_call)
    {
        const int waits = m_manager->m_waits.load();
        std::thread thread(std::move(in_call));
        EXPECT_TRUE(Support::Test::Eventually([&] { return m_manager->m_waits.load() > waits; }));
        return thread;
    }

    SettingsScope m_settings;
    DriverScope m_driver;
    MemoryManagerSingleton m_holder;
    std::unique_ptr<ObservedManager> m_manager;
};

TEST_P(MemoryManagerThreadsTest, WaitersGetTheirMemoryWhenItIsReleasedOrGiveUp)
{
    const std::uint64_t budget = m_manager->GetMaximumMemorySize();
    ASSERT_EQ(MB, budget);
    EXPECT_EQ(1 == GetParam() ? MB : MB / 2, m_manager->GetLowMemoryThreshold());

    Requester holder;
    Token held = 0;
    m_manager->ReserveBlocks(holder, &held, 1, budget);
    EXPECT_FALSE(m_manager->IsMemoryAvailable(1));

    // A waiter without a wait budget gets half once it is released.
    Requester patient;
    Token patientToken = 0;
    std::thread waiter =
        StartWaiting([&] { m_manager->ReserveBlocks(patient, &patientToken, 2, budget / 4); });
    EXPECT_EQ(1u, m_manager->AllocateBlocks(holder, &held, 1, budget, true));
    m_manager->ReleaseBlock(&held, budget / 2);
    waiter.join();
    EXPECT_EQ(budget, m_manager->GetAllocatedMemorySize());

    // A waiter with a short wait budget gives up with the memory error.
    Requester hurried(20);
    Token hurriedToken = 0;
    std::string hurriedKey;
    std::thread timedOut(
        [&] { hurriedKey = Capture([&] { m_manager->ReserveBlocks(hurried, &hurriedToken, 1, 1); }).key; });
    timedOut.join();
    EXPECT_EQ("DSIMemAllocErr", hurriedKey);

    // A cancelled waiter gives up when woken.
    Requester cancelled;
    Token cancelledToken = 0;
    std::string cancelledKey;
    std::thread cancelledWaiter = StartWaiting(
        [&]
        { cancelledKey = Capture([&] { m_manager->ReserveBlocks(cancelled, &cancelledToken, 1, 1); }).key; });
    cancelled.m_cancel = true;
    m_manager->NotifyWaiters();
    cancelledWaiter.join();
    EXPECT_EQ("OperationCanceled", cancelledKey);
    EXPECT_EQ(budget, m_manager->GetAllocatedMemorySize());

    // Threads churn reservations of half the budget each; at most two fit at once, the others wait.
    m_manager->ReleaseBlock(&held, budget / 2);
    EXPECT_EQ(2u, m_manager->AllocateBlocks(patient, &patientToken, 2, budget / 4, true));
    m_manager->ReleaseBlock(&patientToken, budget / 2);
    EXPECT_EQ(0u, m_manager->GetAllocatedMemorySize());
    constexpr int THREADS = 4;
    // Every query and token exists before the first thread starts: the threads index these vectors, so
    // they must not grow (and move their elements) while the threads run.
    std::vector<Requester> queries(THREADS);
    std::vector<Token> tokens(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    m_manager->ReserveBlocks(queries[t], &tokens[t], 1, budget / 2);
                    EXPECT_LE(m_manager->GetAllocatedMemorySize(), budget);
                    EXPECT_EQ(1u, m_manager->AllocateBlocks(queries[t], &tokens[t], 1, budget / 2, true));
                    m_manager->ReleaseBlock(&tokens[t], budget / 2);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0u, m_manager->GetAllocatedMemorySize());

    // Past the threshold only reservations and blocks are served.
    Token last = 0;
    EXPECT_EQ(1u, m_manager->AllocateBlocks(holder, &last, 1, m_manager->GetLowMemoryThreshold(), false));
    EXPECT_FALSE(m_manager->IsMemoryAvailable(1));
    EXPECT_FALSE(m_manager->TryAllocate(holder, &last, 1));
    EXPECT_EQ(nullptr, m_manager->AllocateMemoryFileBlock(1));
}

TEST_P(MemoryManagerThreadsTest, AReservationTooSmallForItsBlocksWakesWaitersForWhatItLeavesFree)
{
    const std::uint64_t budget = m_manager->GetMaximumMemorySize();
    Requester holder;
    Token held = 0;
    m_manager->ReserveBlocks(holder, &held, 1, budget / 2);
    Requester other;
    Token otherToken = 0;
    m_manager->ReserveBlocks(other, &otherToken, 1, budget / 2);

    // A waiter with a wait budget long enough to show a missed wake-up as a time-out, not as a hang.
    Requester patient(60000);
    Token patientToken = 0;
    std::string patientKey = "not run";
    std::thread waiter = StartWaiting(
        [&] {
            patientKey =
                Capture([&] { m_manager->ReserveBlocks(patient, &patientToken, 1, budget / 8); }).key;
        });
    // The holder's half goes back to the budget and one block of three eighths is served from it: an eighth
    // is left free, which the waiter takes.
    EXPECT_EQ(1u, m_manager->AllocateBlocks(holder, &held, 2, budget / 8 * 3, true));
    waiter.join();
    EXPECT_EQ("", patientKey);
    EXPECT_EQ(budget, m_manager->GetAllocatedMemorySize());
}

INSTANTIATE_TEST_SUITE_P(EachStrategy, MemoryManagerThreadsTest, ::testing::Values(1, 2, 3));
} // namespace
} // namespace Velmo::DSI::MemoryManagerTestFile
