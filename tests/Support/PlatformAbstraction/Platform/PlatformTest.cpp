#include "PlatformTestUtils.h"

#include "Support/DMCharacteristics.h"
#include "Support/Include/OpenSslWrapperSingleton.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/OpenSslWrapper.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"
#include "Tools/sock.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace PlatformTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

TEST(PlatformTest, CountedStartAndStop)
{
    ASSERT_EQ(nullptr, Platform::GetPlatform());
    const std::size_t sockets = Velmo::sock_init_count();
    Platform* first = Platform::InitializePlatform(false, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Platform::GetPlatform());
    EXPECT_EQ(sockets + 1, Velmo::sock_init_count());
    EXPECT_NE(nullptr, first->GetWStringConverter());
    EXPECT_NE(nullptr, first->GetStreamConverterFactory());
    EXPECT_EQ(velmo_wstring::FromUTF8(icu::Locale::getDefault().getName()), first->GetDefaultLocaleName());

    Platform* second = Platform::InitializePlatform(false, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(sockets + 1, Velmo::sock_init_count());

    Platform::UninitializePlatform();
    EXPECT_EQ(first, Platform::GetPlatform());
    Platform::UninitializePlatform();
    EXPECT_EQ(nullptr, Platform::GetPlatform());
    EXPECT_EQ(sockets, Velmo::sock_init_count());
}

TEST(PlatformTest, LogToStdErrFlag)
{
    const bool original = Platform::SetLogToStdErr(false);
    {
        ::testing::internal::CaptureStderr();
        Platform::InitializePlatform(true, 0);
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos,
                  written.find("Entering Velmo::Platform::InitializePlatform(true) with s_initCount ==0.\n"));
        EXPECT_TRUE(Platform::GetLogToStdErr());

        // A second start without the flag leaves it as the first start set it.
        Platform::InitializePlatform(false, 0);
        EXPECT_TRUE(Platform::GetLogToStdErr());

        ::testing::internal::CaptureStderr();
        Platform::LogToStdErr("start-up note");
        Platform::UninitializePlatform();
        EXPECT_EQ("start-up note\nEntering Velmo::Platform::UninitializePlatform() with s_initCount ==2.\n",
                  ::testing::internal::GetCapturedStderr());

        EXPECT_TRUE(Platform::SetLogToStdErr(false));
        ::testing::internal::CaptureStderr();
        Platform::LogToStdErr("quiet");
        Platform::UninitializePlatform();
        EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    }
    Platform::SetLogToStdErr(original);
}

TEST(PlatformTest, DriverTypes)
{
    ScopedPlatform platform(0);
    EXPECT_TRUE(platform->HasDriverType(0));
    EXPECT_FALSE(platform->HasDriverType(Platform::DRIVER_TYPE_SERVER));
    platform->AddDriverType(2);
    platform->AddDriverType(4);
    EXPECT_TRUE(platform->HasDriverType(6));
    EXPECT_FALSE(platform->HasDriverType(7));
}

TEST(PlatformTest, ODBCStringConverterIsMadeOnce)
{
    ScopedPlatform platform;
    ODBCStringConverter* converter = platform->GetODBCStringConverter();
    ASSERT_NE(nullptr, converter);
    EXPECT_EQ(converter, platform->GetODBCStringConverter());
    EXPECT_EQ(velmo_wstring::GetDriverManagerEncoding(), converter->GetEncoding());
}

namespace
{
class TestWrapperFactory : public Platform::OpenSSLWrapperFactory
{
  public:
    mutable int m_calls = 0;
    const OpenSslWrapper* CreateOpenSslWrapper() const override
    {
        ++m_calls;
        return new OpenSslWrapper();
    }
};
} // namespace

TEST(PlatformTest, OpenSslWrapperIsMadeOnceByTheFactory)
{
    ScopedPlatform platform;
    TestWrapperFactory factory;
    const OpenSslWrapper* wrapper = platform->GetOpenSslWrapper(&factory);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, platform->GetOpenSslWrapper(&factory));
    EXPECT_EQ(wrapper, platform->GetOpenSslWrapper(nullptr));
    EXPECT_EQ(1, factory.m_calls);
    EXPECT_EQ(0u, wrapper->GetVersionText().find("OpenSSL 3"));
    EXPECT_GE(wrapper->GetVersionNumber(), 0x30000000ul);
    EXPECT_EQ("", wrapper->TakeErrorText());
}

TEST(PlatformTest, DriverManagerCharacteristicsReportThisPlatform)
{
    DMCharacteristics characteristics;
    EXPECT_EQ("Linux", characteristics.GetName());
    EXPECT_EQ("Unknown", characteristics.GetVersion());
    EXPECT_TRUE(characteristics.GetDetails().empty());
    EXPECT_EQ(1, characteristics.GetLevel());
}

TEST(PlatformDeathTest, FatalMisuse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Platform::UninitializePlatform(), "Assertion Failed: s_initCount");
    EXPECT_DEATH(
        {
            Platform* platform = Platform::InitializePlatform(false, 0);
            platform->AddDriverType(Platform::DRIVER_TYPE_SERVER);
        },
        "Platform DriverType::SERVER can't be combined with other driver types.");
    EXPECT_DEATH(
        {
            Platform* platform = Platform::InitializePlatform(false, Platform::DRIVER_TYPE_SERVER);
            platform->AddDriverType(2);
        },
        "Platform DriverType is already set to SERVER");
    EXPECT_DEATH(
        {
            Platform* platform = Platform::InitializePlatform(false, 0);
            platform->GetOpenSslWrapper(nullptr);
        },
        "in_openSSLWrapperFactory");
    EXPECT_DEATH(
        {
            Platform::InitializePlatform(false, 0);
            Platform::InitializePlatform(false, 0);
            Platform::UninitializePlatform();
            Platform::UninitializePlatform();
            Platform::UninitializePlatform();
        },
        "Assertion Failed: s_initCount");
}

TEST(ProcessFactsTest, ModulePaths)
{
    const std::string path = GetModuleFilePath().GetAsUTF8();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ('/', path[0]);
    EXPECT_TRUE(std::filesystem::exists(path));
    // This code is linked into the test program, so the module is the program itself.
    EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").string(), path);
    const std::string directory = GetModuleDirectory().GetAsUTF8();
    EXPECT_EQ('/', directory.back());
    EXPECT_EQ(path, directory + GetModuleFileName().GetAsUTF8());
    EXPECT_EQ(path, Platform::GetProcessExecutablePath().GetAsUTF8());
}

TEST(ProcessFactsTest, IsRelativePath)
{
    const struct
    {
        const char* path;
        bool relative;
    } cases[] = {{"", true},    {"./log", true},        {"../log", true},    {".hidden", true},
                 {"log", true}, {"log/file.txt", true}, {"/var/log", false}, {"/", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.relative, IsRelativePath(std::string(c.path))) << c.path;
        EXPECT_EQ(c.relative, IsRelativePath(velmo_wstring(c.path))) << c.path;
    }
    EXPECT_TRUE(IsRelativePath(velmo_wstring()));
}

TEST(ProcessFactsTest, ErrorTexts)
{
    EXPECT_EQ(velmo_wstring("No such file or directory"), GetErrorText(ENOENT));
    EXPECT_EQ("Permission denied", velmo_strerror(EACCES));
    errno = ENOENT;
    EXPECT_EQ(velmo_wstring("No such file or directory"), GetLastErrorText());

    const std::string unknown = GetErrorText(99999).GetAsUTF8();
    EXPECT_EQ("strerror_r() failed while getting error message for error 99999: Invalid argument", unknown);
}

TEST(ProcessFactsTest, EnvironmentAndStrings)
{
    ASSERT_EQ(0, setenv("VELMO_PLATFORM_TEST_VAR", "value=1", 1));
    char* value = velmo_getenv("VELMO_PLATFORM_TEST_VAR");
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ("value=1", value);
    std::free(value);
    unsetenv("VELMO_PLATFORM_TEST_VAR");
    EXPECT_EQ(nullptr, velmo_getenv("VELMO_PLATFORM_TEST_VAR"));

    char dest[6];
    EXPECT_EQ(dest, velmo_strncpy(dest, sizeof(dest), "hello world", 5));
    EXPECT_STREQ("hello", dest);
    EXPECT_EQ(dest, velmo_strncpy(dest, sizeof(dest), "hi", 10));
    EXPECT_STREQ("hi", dest);
    EXPECT_EQ(nullptr, velmo_strncpy(dest, sizeof(dest), "toolong", 7));
    EXPECT_STREQ("", dest);
    EXPECT_EQ(nullptr, velmo_strncpy(dest, 0, "x", 1));
    EXPECT_EQ(nullptr, velmo_strncpy(dest, sizeof(dest), nullptr, 1));
    EXPECT_STREQ("", dest);

    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(nullptr, velmo_fopen(&file, "/nonexistent-dir/velmo/file", "r"));
    EXPECT_EQ(nullptr, file);
    EXPECT_NE(nullptr, velmo_fopen(&file, "/proc/self/status", "r"));
    ASSERT_NE(nullptr, file);
    std::fclose(file);
}

TEST(ProcessFactsTest, ProcessFacts)
{
    passwd* entry = getpwuid(geteuid());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(velmo_wstring::FromUTF8(entry->pw_name), Platform::GetCurrentUserName());
    EXPECT_EQ(velmo_wstring::FromUTF8(std::to_string(getpid()).c_str()), Platform::GetProcessIdString());
    EXPECT_EQ(velmo_wstring::FromUTF8(icu::Locale::getDefault().getLanguage()),
              Platform::GetLocaleLanguage());
}
} // namespace PlatformTestFile
