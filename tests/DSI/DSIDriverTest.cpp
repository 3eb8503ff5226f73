#include "DSI/DSIDriver.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSITestSupport.h"
#include "DSI/DSITypeDescriptorSource.h"
#include "DSI/ODBCSemantics.h"
#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Velmo::DSI::DSIDriverTestFile
{
namespace
{
using DSITest::PropertyCase;
using DSITest::SettingsScope;
using DSITest::TestDriver;
using DSITest::ValueText;
using Support::AttributeType;

TEST(DSIDriverTest, PropertiesStartWithTheirDefaults)
{
    SettingsScope settings;
    TestDriver driver;
    const std::vector<PropertyCase> cases = {
        {1, Support::ATTR_UINT16, "0"},          {3, Support::ATTR_WSTRING, ""},
        {4, Support::ATTR_WSTRING, "03.80"},     {5, Support::ATTR_WSTRING, "10.02.1052"},
        {6, Support::ATTR_UINT16, "0"},          {7, Support::ATTR_INT32, "65532"},
        {8, Support::ATTR_INT32, "65532"},       {9, Support::ATTR_INT32, "65532"},
        {10, Support::ATTR_INT32, "0"},          {11, Support::ATTR_UINT32, "1"},
        {12, Support::ATTR_INT16, "1"},          {13, Support::ATTR_UINT32, "2"},
        {15, Support::ATTR_INT16, "1"},          {16, Support::ATTR_WSTRING, "1995"},
        {17, Support::ATTR_UINT32, "0"},         {18, Support::ATTR_UINT16, "2"},
        {19, Support::ATTR_UINT_NATIVE, "1024"}, {20, Support::ATTR_UINT32, "0"},
        {21, Support::ATTR_UINT32, "0"},         {22, Support::ATTR_UINT32, "1"},
        {23, Support::ATTR_UINT16, "80"},        {24, Support::ATTR_WSTRING, ""},
        {25, Support::ATTR_UINT32, "0"},         {26, Support::ATTR_UINT32, "0"},
        {27, Support::ATTR_UINT32, "1"},         {28, Support::ATTR_UINT32, "1"},
        {29, Support::ATTR_UINT32, "1"},         {30, Support::ATTR_UINT32, "1"},
        {31, Support::ATTR_UINT_NATIVE, "0"},    {32, Support::ATTR_UINT32, "0"},
        {33, Support::ATTR_UINT32, "0"},         {34, Support::ATTR_UINT32, "1"},
        {35, Support::ATTR_UINT32, "0"},         {36, Support::ATTR_UINT32, "0"},
        {37, Support::ATTR_UINT32, "0"},         {38, Support::ATTR_UINT32, "1"},
        {39, Support::ATTR_UINT32, "1"},         {40, Support::ATTR_INT32, "4"},
        {2, Support::ATTR_UINT32, "2"},
    };
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(c.m_key);
        AttributeData* value = driver.GetProperty(c.m_key);
        EXPECT_EQ(c.m_type, value->GetAttributeType());
        EXPECT_EQ(c.m_value, ValueText(*value));
    }
    EXPECT_EQ(Support::ATTR_INT16, driver.GetProperty(14)->GetAttributeType());

    for (const std::int32_t key : {0, 41})
    {
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { driver.GetProperty(key); });
        EXPECT_EQ("DSIDriverPropNotFound", thrown.key);
        EXPECT_EQ(std::vector<std::string>{std::to_string(key)}, thrown.params);
    }

    // The conversion switches follow properties 17, 27, 21, 25 and 26.
    EXPECT_FALSE(driver.IsKeepNumStringLeadingZero());
    EXPECT_TRUE(driver.IsTruncateNumStringZero());
    driver.SetProperty(DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO,
                       AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(1)));
    EXPECT_TRUE(driver.IsKeepNumStringLeadingZero());
}

TEST(DSIDriverTest, MemoryManagerAndSwapSettingsAreCheckedReadings)
{
    struct Case
    {
        std::string m_ini;
        std::int32_t m_key;
        std::string m_value;
    };
    const std::vector<Case> cases = {
        {"MemoryManagerStrategy=3", 18, "3"},
        {"MemoryManagerStrategy=0", 18, "2"},
        {"MemoryManagerStrategy=4", 18, "2"},
        {"MemoryManagerStrategy=x", 18, "2"},
        {"MemoryManagerThresholdPercent=0", 23, "0"},
        {"MemoryManagerThresholdPercent=101", 23, "80"},
        {"MemoryManagerThresholdPercent=50", 23, "50"},
        {"MemoryManagerMemoryLimit=0", 19, "1024"},
        {"MemoryManagerMemoryLimit=5000", 19, "5000"},
        {"MemoryManagerMemoryLimit=-1", 19, "1024"},
        {"MemoryManagerSwapDiskLimit=77", 31, "77"},
        {"MemoryManagerSwapDiskLimit=no", 31, "0"},
        {"EncryptSwapFile=1", 33, "1"},
        {"EncryptSwapFile=01", 33, "0"},
        {"EncryptSwapFile=true", 33, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_ini);
        SettingsScope settings(c.m_ini + "\n");
        TestDriver driver;
        EXPECT_EQ(c.m_value, ValueText(*driver.GetProperty(c.m_key)));
    }
}

TEST(DSIDriverTest, SomeHostsSeeNoAsynchronousExecution)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"C:\\Program Files\\Office\\MSQRY32.EXE", true},
        {"/opt/qlik/qv.exe", true},
        {"QV.EXE", false},
        {"/bin/XQV.EXE", true},
        {"/usr/bin/python3", false},
        {"/x/QlikSenseBrowser.exe", true},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(expected, DSIDriver::IsHostWithoutAsyncSupport(velmo_wstring(path))) << path;
}

TEST(DSIDriverTest, VersionAndDataLimitsAreChecked)
{
    SettingsScope settings;
    TestDriver driver;
    driver.SetDefaultDriverVersion(1, 2, 0, 3);
    EXPECT_EQ("01.02.0003", driver.GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue().GetAsUTF8());

    // A chunk size of 0 would never move pushed data on; the retrieve limit may be 0.
    const std::vector<std::pair<std::int32_t, std::int32_t>> refused = {
        {8, 0}, {8, -1}, {9, 0}, {9, -5}, {7, -1}};
    for (const auto& [key, value] : refused)
    {
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            { driver.SetProperty(key, AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(value))); });
        EXPECT_EQ("InvalidArgumentParam", thrown.key) << key << "=" << value;
        EXPECT_EQ(65532, driver.GetProperty(key)->GetInt32Value());
    }
    driver.SetProperty(7, AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(0)));
    driver.SetProperty(8, AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(1)));

    DSIDriverSingleton::SetInstance(&driver, nullptr);
    EXPECT_EQ(0, DSIDriverSingleton::GetMaximumRetrieveDataForLength());
    EXPECT_EQ(1, DSIDriverSingleton::GetMaximumPushParamDataChunkSize());
    EXPECT_EQ(65532, DSIDriverSingleton::GetMaximumRetrieveDataChunkSize());
    EXPECT_EQ(Support::GetModuleDirectory(), driver.GetModuleDirectory());
    DSIDriverSingleton::SetInstance(nullptr, nullptr);
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetInstance());
}

// A driver whose properties bypass the setter's checks, as another IDriver could.
class UncheckedDriver : public TestDriver
{
  public:
    AttributeData* GetProperty(std::int32_t in_key) override
    {
        return (in_key == m_key) ? m_value.Get() : TestDriver::GetProperty(in_key);
    }
    std::int32_t m_key = 0;
    AutoPtr<AttributeData> m_value;
};

TEST(DSIDriverSingletonDeathTest, InstallingAChunkSizeOfZeroIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SettingsScope settings;
            UncheckedDriver driver;
            driver.m_key = 8;
            driver.m_value.Reset(AttributeData::MakeNewInt32AttrData(0));
            DSIDriverSingleton::SetInstance(&driver, nullptr);
        },
        "DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE was 0, must be positive.");
    EXPECT_DEATH(
        {
            SettingsScope settings;
            UncheckedDriver driver;
            driver.m_key = 7;
            driver.m_value.Reset(AttributeData::MakeNewInt32AttrData(-3));
            DSIDriverSingleton::SetInstance(&driver, nullptr);
        },
        "DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH was -3, must be non-negative.");
}

TEST(DSIDriverTest, TheDriverLogIsMadeOnceWithItsPrefix)
{
    for (const bool usePrefix : {false, true})
    {
        SettingsScope settings;
        const std::string folder = settings.Directory().File("logs");
        Support::RegistryTest::WriteFile(settings.IniPath(),
                                         std::string("[Driver]\nLogLevel=4\nLogPath=") + folder +
                                             "\nUseLogPrefix=" + (usePrefix ? "1" : "0") + "\n");
        TestDriver driver;
        Support::ILogger* log = driver.GetDriverLog();
        EXPECT_EQ(log, driver.GetDriverLog());
        log->LogInfo("Velmo::DSI", "C", "M", "hello");
        const std::string expected =
            usePrefix ? (Support::Platform::GetCurrentUserName() + velmo_wstring(u"_") +
                         Support::Platform::GetProcessIdString() + velmo_wstring(u"_driver.log"))
                            .GetAsUTF8()
                      : std::string("driver.log");
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + expected)) << expected;
    }
}

TEST(DSIDriverTest, DefaultHooksAndTheTemporaryDirectory)
{
    SettingsScope settings;
    const std::string temp = settings.Directory().File("driver-temp");
    ASSERT_EQ(0, ::mkdir(temp.c_str(), 0700));
    {
        struct TempDriver : TestDriver
        {
            explicit TempDriver(const std::string& in_path) { m_tempDirectory = velmo_wstring(in_path); }
        } driver(temp);
        EXPECT_EQ(nullptr, driver.GetEventHandler());
        EXPECT_EQ(nullptr, driver.GetThreadEventCallback());
        EXPECT_EQ(temp, driver.GetTempDirectory().GetAsUTF8());
        EXPECT_EQ("10.02.1052", driver.CreateTypeDescriptorSource()->GetDriverVersion().GetAsUTF8());

        AutoPtr<ODBCSemantics> semantics = driver.CreateODBCSemantics();
        EXPECT_EQ(0u, semantics->GetRowLimit(nullptr));
        EXPECT_TRUE(semantics->IsAutoIPDAllowed(nullptr));
        EXPECT_FALSE(semantics->IsTurkishOrAzeriLocale(nullptr));
        EXPECT_TRUE(semantics->IsFullLengthOfTruncatedValueReported(DSI_VALUE_OUTPUT_PARAMETER, nullptr));
        EXPECT_FALSE(semantics->IsFullLengthOfTruncatedValueReported(static_cast<DSIValueKind>(2), nullptr));
    }
    // Only an empty directory is removed.
    EXPECT_FALSE(std::filesystem::exists(temp));
}
} // namespace
} // namespace Velmo::DSI::DSIDriverTestFile
