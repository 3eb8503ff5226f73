#include "DSI/SharedSingletonManager.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSITestSupport.h"
#include "Support/DMCharacteristics.h"
#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/Security/VelmoSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace Velmo::DSI::SharedSingletonManagerTestFile
{
namespace
{
using DSITest::SettingsScope;
using DSITest::TestDriver;
using Support::SingletonWrapperT;

// What the library's driver factory does in these tests; replaced per test.
std::function<AutoPtr<IDriver>()> g_createDriver;
} // namespace
} // namespace Velmo::DSI::SharedSingletonManagerTestFile

// The program's driver factory (one for the whole program, so in the namespace that declares it).
namespace Velmo::DSI
{
AutoPtr<IDriver> CreateDSIDriver(Support::ModuleHandle& out_moduleHandle)
{
    out_moduleHandle = nullptr;
    return SharedSingletonManagerTestFile::g_createDriver();
}
} // namespace Velmo::DSI

namespace Velmo::DSI::SharedSingletonManagerTestFile
{
namespace
{
class SharedSingletonManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TestDriver::s_constructed = 0;
        TestDriver::s_destroyed = 0;
        g_createDriver = [this]
        {
            // The driver factory points the settings reader at the product's file before the driver reads it.
            m_settings.Configure();
            return AutoPtr<IDriver>(new TestDriver());
        };
    }

    static bool IsEverythingInstalled()
    {
        return (nullptr != DSIDriverSingleton::GetInstance()) &&
               SingletonWrapperT<Support::ThreadPool>::HasInstance() &&
               SingletonWrapperT<Support::VelmoSecurity>::HasInstance() &&
               SingletonWrapperT<Support::DMCharacteristics>::HasInstance() &&
               SingletonWrapperT<Support::SqlConverterFactory>::HasInstance() &&
               SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance() &&
               SingletonWrapperT<Support::SqlCDataPool>::HasInstance() &&
               (nullptr != Support::Platform::GetPlatform());
    }

    static bool IsNothingInstalled()
    {
        return (nullptr == DSIDriverSingleton::GetInstance()) &&
               !SingletonWrapperT<Support::ThreadPool>::HasInstance() &&
               !SingletonWrapperT<Support::VelmoSecurity>::HasInstance() &&
               !SingletonWrapperT<Support::DMCharacteristics>::HasInstance() &&
               !SingletonWrapperT<Support::SqlConverterFactory>::HasInstance() &&
               !SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance() &&
               !SingletonWrapperT<Support::SqlCDataPool>::HasInstance() &&
               (nullptr == Support::Platform::GetPlatform());
    }

    SettingsScope m_settings{"LogLevel=0\n"};
};

TEST_F(SharedSingletonManagerTest, OnlyTheFirstInitializeBuildsAndTheLastUninitializeTearsDown)
{
    SharedSingletonManager::Initialize(SharedSingletonManager::DRIVER_TYPE_DRIVER);
    SharedSingletonManager::Initialize(SharedSingletonManager::DRIVER_TYPE_DRIVER);
    EXPECT_EQ(1, TestDriver::s_constructed);
    EXPECT_EQ(2u, SharedSingletonManager::GetInitCount());
    EXPECT_TRUE(IsEverythingInstalled());
    // The process factories answer the conversion switches from the driver.
    EXPECT_EQ(
        DSIDriverSingleton::GetInstance(),
        static_cast<IDriver*>(
            SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->GetConversionSettings()));

    SharedSingletonManager::Uninitialize();
    EXPECT_TRUE(IsEverythingInstalled());
    EXPECT_EQ(0, TestDriver::s_destroyed);
    SharedSingletonManager::Uninitialize();
    EXPECT_TRUE(IsNothingInstalled());
    EXPECT_EQ(1, TestDriver::s_destroyed);
}

TEST_F(SharedSingletonManagerTest, AFailedFirstInitializeLeavesNothingBehind)
{
    // Failing before the driver exists, and after it was installed.
    const std::vector<std::function<AutoPtr<IDriver>()>> failures = {
        []() -> AutoPtr<IDriver> { throw std::runtime_error("no driver"); },
        [this]
        {
            m_settings.Configure();
            AutoPtr<TestDriver> driver(new TestDriver());
            driver->m_onCreateFactory = [] { throw std::runtime_error("no factory"); };
            return AutoPtr<IDriver>(driver.Detach());
        },
    };
    const std::function<AutoPtr<IDriver>()> working = g_createDriver;
    int expectedBuilt = 0;
    for (const auto& failure : failures)
    {
        g_createDriver = failure;
        EXPECT_THROW(SharedSingletonManager::Initialize(SharedSingletonManager::DRIVER_TYPE_DRIVER),
                     std::runtime_error);
        EXPECT_EQ(0u, SharedSingletonManager::GetInitCount());
        EXPECT_TRUE(IsNothingInstalled());
        expectedBuilt = TestDriver::s_constructed;
        EXPECT_EQ(TestDriver::s_constructed, TestDriver::s_destroyed);

        g_createDriver = working;
        SharedSingletonManager::Initialize(SharedSingletonManager::DRIVER_TYPE_DRIVER);
        EXPECT_TRUE(IsEverythingInstalled());
        EXPECT_EQ(expectedBuilt + 1, TestDriver::s_constructed);
        SharedSingletonManager::Uninitialize();
        EXPECT_TRUE(IsNothingInstalled());
        EXPECT_EQ(TestDriver::s_constructed, TestDriver::s_destroyed);
    }
}

TEST_F(SharedSingletonManagerTest, TheVersionLinesAreWrittenWhenTheLogIsOn)
{
    for (const char* level : {"0", "2"})
    {
        SettingsScope settings(std::string("LogLevel=") + level +
                               "\nLogPath=" + m_settings.Directory().File(level) + "\n");
        g_createDriver = [&settings]
        {
            settings.Configure();
            return AutoPtr<IDriver>(new TestDriver());
        };
        SharedSingletonManager::Initialize(SharedSingletonManager::DRIVER_TYPE_DRIVER);
        EXPECT_EQ(std::string(level) == "0" ? Support::LOG_OFF : Support::LOG_ERROR,
                  DSIDriverSingleton::GetInstance()->GetDriverLog()->GetLogLevel());
        SharedSingletonManager::Uninitialize();
        const std::string log = TestUtils::ReadWholeFile(m_settings.Directory().File(level) + "/driver.log");
        if (std::string(level) == "0")
        {
            EXPECT_EQ("", log);
        }
        else
        {
            EXPECT_NE(std::string::npos, log.find("SDK Version: 10.02.10.1052"));
            EXPECT_NE(std::string::npos, log.find("DSII Version: 10.02.1052"));
            EXPECT_NE(std::string::npos, log.find("Executing binary located at /"));
        }
    }
}

TEST_F(SharedSingletonManagerTest, TraceToStdErrIsOnOnlyForOne)
{
    for (const auto& [text, expected] :
         std::vector<std::pair<const char*, bool>>{{"1", true}, {"true", false}})
    {
        SettingsScope settings(std::string("TRACETOSTDERR=") + text + "\n");
        g_createDriver = [&settings]
        {
            settings.Configure();
            return AutoPtr<IDriver>(new TestDriver());
        };
        SharedSingletonManager::Initialize(SharedSingletonManager::DRIVER_TYPE_DRIVER);
        EXPECT_EQ(expected, Support::Platform::GetLogToStdErr()) << text;
        SharedSingletonManager::Uninitialize();
    }
}

TEST(SharedSingletonManagerDeathTest, AnUnmatchedUninitializeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SharedSingletonManager::Uninitialize(), "s_initCount");
}
} // namespace
} // namespace Velmo::DSI::SharedSingletonManagerTestFile
