#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/StartupInitException.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"
#include "Support/PlatformAbstraction/Settings/KeyComparator.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace Velmo::Support::VelmoSettingReaderTestFile
{
namespace
{
using RegistryTest::EnvironmentGuard;
using RegistryTest::HiveGuard;
using RegistryTest::TempDirectory;
using RegistryTest::WriteFile;

constexpr char DRIVER_KEY[] = "SOFTWARE\\Velmo\\Quintaris ODBC Driver\\Driver";

// Any non-null address stands for the driver library.
const char s_moduleAddress = 0;

velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()));
}

class RecordingListener : public ISettingListener
{
  public:
    void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                          const std::string& in_newValue) override
    {
        m_calls.emplace_back(in_key, in_oldValue, in_newValue);
        if (nullptr != m_order)
            m_order->push_back(this);
        if (m_onChange)
            m_onChange();
    }

    std::vector<std::tuple<std::string, std::string, std::string>> m_calls;
    std::vector<const RecordingListener*>* m_order = nullptr;
    std::function<void()> m_onChange;
};

class VelmoSettingReaderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        VelmoSettingReader::Clear();
    }
    void TearDown() override { VelmoSettingReader::Clear(); }

    // What the start-up does: the fixed names first, then the product identity's branding, INI file name and
    // module handle.
    static void ConfigureLikeStartUp(const std::string& in_iniFileName)
    {
        VelmoSettingReader::SetConfiguration(W("velmo.ini"), W("Velmo"), W("Driver"));
        VelmoSettingReader::SetBranding(W("Velmo\\Quintaris ODBC Driver"));
        VelmoSettingReader::SetIniFileName(W(in_iniFileName));
        VelmoSettingReader::SetModuleHandle(&s_moduleAddress);
    }

    // The product's INI file, absolute, in the test's folder.
    std::string WriteIni(const std::string& in_content)
    {
        const std::string path = m_directory.File("velmo.quintarisodbc.ini");
        WriteFile(path, in_content);
        return path;
    }

    // Clears, writes the INI file and configures the reader with it.
    void Reload(const std::string& in_content)
    {
        VelmoSettingReader::Clear();
        ConfigureLikeStartUp(WriteIni(in_content));
    }

    std::string AbsentIni() const { return m_directory.File("absent.ini"); }

    HiveGuard m_hives;
    EnvironmentGuard m_ansiVariable{SETTING_APP_ANSI_ENCODING_VARIABLE, nullptr};
    TempDirectory m_directory;
};

TEST_F(VelmoSettingReaderTest, SettingsComeFromTheIniFileBesideTheLibrary)
{
    const std::string name = "velmo_" + std::to_string(::getpid()) + ".quintarisodbc.ini";
    const std::string path = GetModuleDirectory().GetAsUTF8() + name;
    WriteFile(path, "[Driver]\nLogLevel=6\nDriverLocale=de-DE\n[Server]\nLogPath=/server\n");
    struct Remover
    {
        std::string m_path;
        ~Remover() { ::unlink(m_path.c_str()); }
    } remover{path};
    // The registry is not consulted once the INI file opens, not even for keys the file lacks.
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeString("LogLevel", W("1"))));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeString("LogPath", W("/reg"))));

    ConfigureLikeStartUp(name);
    EXPECT_EQ(W(name), VelmoSettingReader::GetIniFileName());
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("de-DE", VelmoSettingReader::GetDriverLocale());
    EXPECT_EQ("./", VelmoSettingReader::GetLogPath());
    EXPECT_TRUE(VelmoSettingReader::IsLoaded());
}

TEST_F(VelmoSettingReaderTest, WithoutTheIniFileTheCurrentUserKeyComesFirstThenTheMachineKey)
{
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_LOCAL_MACHINE, DRIVER_KEY,
                                    RegistryValue::MakeString("LogPath", W("/machine"))));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_LOCAL_MACHINE, DRIVER_KEY,
                                    RegistryValue::MakeDWord("LogLevel", 1)));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeDWord("LogLevel", 2)));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeQWord("LogFileSize", 5000000000ull)));

    ConfigureLikeStartUp(AbsentIni());
    EXPECT_EQ("2", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("5000000000", VelmoSettingReader::GetLogFileSize());
    // The user's key exists, so the machine's is not read.
    EXPECT_EQ("./", VelmoSettingReader::GetLogPath());

    ASSERT_EQ(0, Registry::DeleteKey(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY));
    VelmoSettingReader::Clear();
    ConfigureLikeStartUp(AbsentIni());
    EXPECT_EQ("1", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("/machine/", VelmoSettingReader::GetLogPath());
    EXPECT_EQ("", VelmoSettingReader::GetLogFileSize());
}

TEST_F(VelmoSettingReaderTest, TheRegistryKeyFollowsBrandingAndSection)
{
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "SOFTWARE\\Acme\\Other Driver\\Server",
                                    RegistryValue::MakeString("LogLevel", W("5"))));
    VelmoSettingReader::SetConfiguration(W(AbsentIni()), W("Acme\\Other Driver"), W("Server"));
    EXPECT_EQ("5", VelmoSettingReader::GetLogLevel());
}

TEST_F(VelmoSettingReaderTest, ValuesAreCachedUntilClear)
{
    Reload("[Driver]\nLogLevel=6\n");
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("Missing"));

    WriteIni("[Driver]\nLogLevel=3\nMissing=now here\n");
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("Missing"));

    // Names stored after the load do not reload either.
    VelmoSettingReader::SetIniFileName(W(AbsentIni()));
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());

    Reload("[Driver]\nLogLevel=3\nMissing=now here\n");
    EXPECT_EQ("3", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("now here", VelmoSettingReader::ReadSetting("MISSING"));
}

TEST_F(VelmoSettingReaderTest, KeysIgnoreTheCaseOfAsciiLetters)
{
    Reload("[Driver]\nloglevel=6\nSomeOtherKey=x\n");
    EXPECT_EQ("6", VelmoSettingReader::ReadSetting("LogLevel"));
    EXPECT_EQ("6", VelmoSettingReader::ReadSetting("LOGLEVEL"));
    EXPECT_EQ("x", VelmoSettingReader::ReadSetting("someotherkey"));
}

TEST_F(VelmoSettingReaderTest, DefaultsApplyWhenNothingDefinesTheKeys)
{
    ConfigureLikeStartUp(AbsentIni());
    EXPECT_EQ(ENC_INVALID, VelmoSettingReader::GetAppCharEncoding());
    EXPECT_EQ(ENC_UTF16_LE, VelmoSettingReader::GetDriverManagerEncoding());
    EXPECT_EQ("en-US", VelmoSettingReader::GetDriverLocale());
    EXPECT_FALSE(VelmoSettingReader::GetEnableODBCHandleValidation());
    EXPECT_EQ("/opt/drv/", VelmoSettingReader::GetErrorMessagesPath("/opt/drv"));
    EXPECT_EQ("./", VelmoSettingReader::GetLogPath());
    EXPECT_FALSE(VelmoSettingReader::GetTraceToStdErr());
    EXPECT_FALSE(VelmoSettingReader::GetUseLogPrefix());
    {
        EnvironmentGuard tmp("TMPDIR", "/custom/tmp");
        EXPECT_EQ("/custom/tmp/", VelmoSettingReader::GetSwapFilePath());
    }
    {
        EnvironmentGuard tmp("TMPDIR", nullptr);
        EXPECT_EQ("/tmp/", VelmoSettingReader::GetSwapFilePath());
    }
    for (const auto& getter :
         {&VelmoSettingReader::GetEncryptSwapFile, &VelmoSettingReader::GetLogFileCount,
          &VelmoSettingReader::GetLogFileSize, &VelmoSettingReader::GetLogLevel,
          &VelmoSettingReader::GetLogNamespace, &VelmoSettingReader::GetLogType,
          &VelmoSettingReader::GetMemoryManagerStrategy, &VelmoSettingReader::GetMemoryManagerMemoryLimit,
          &VelmoSettingReader::GetMemoryManagerThresholdPercent,
          &VelmoSettingReader::GetMemoryManagerSwapDiskLimit})
    {
        EXPECT_EQ("", getter());
    }
    // A miss read twice stays empty and stays loaded.
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("NotDefinedAnywhere"));
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("NotDefinedAnywhere"));
    EXPECT_TRUE(VelmoSettingReader::IsLoaded());
}

TEST_F(VelmoSettingReaderTest, RawGettersReturnTheirKeys)
{
    Reload("[Driver]\n"
           "EncryptSwapFile=e\nLogFileCount=7\nLogFileSize=10M\nLogLevel=4\nLogNamespace=ns\nLogType=file\n"
           "MemoryManagerStrategy=1\nMemoryManagerMemoryLimit=2048\nMemoryManagerThresholdPercent=90\n"
           "MemoryManagerSwapDiskLimit=100\nSWAPFILEPATH=/swap\nLogPath=/var/log/velmo/\n");
    EXPECT_EQ("e", VelmoSettingReader::GetEncryptSwapFile());
    EXPECT_EQ("7", VelmoSettingReader::GetLogFileCount());
    EXPECT_EQ("10M", VelmoSettingReader::GetLogFileSize());
    EXPECT_EQ("4", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("ns", VelmoSettingReader::GetLogNamespace());
    EXPECT_EQ("file", VelmoSettingReader::GetLogType());
    EXPECT_EQ("1", VelmoSettingReader::GetMemoryManagerStrategy());
    EXPECT_EQ("2048", VelmoSettingReader::GetMemoryManagerMemoryLimit());
    EXPECT_EQ("90", VelmoSettingReader::GetMemoryManagerThresholdPercent());
    EXPECT_EQ("100", VelmoSettingReader::GetMemoryManagerSwapDiskLimit());
    EXPECT_EQ("/swap/", VelmoSettingReader::GetSwapFilePath());
    EXPECT_EQ("/var/log/velmo/", VelmoSettingReader::GetLogPath());
}

TEST_F(VelmoSettingReaderTest, PathsGetOneTrailingSeparator)
{
    const std::vector<std::pair<std::string, std::string>> separators = {
        {"", ""},   {"/", "/"}, {"a", "a/"}, {"/var/log/", "/var/log/"}, {"/var/log", "/var/log/"},
        {".", "./"}};
    for (const auto& [path, expected] : separators)
        EXPECT_EQ(expected, VelmoSettingReader::EnsureTrailingSeparator(path)) << path;

    const std::vector<std::pair<std::string, std::string>> messagePaths = {
        {"msgs", "/opt/drv/msgs/"},
        {"./msgs/", "/opt/drv/./msgs/"},
        {"/m", "/m/"},
        {"/m/", "/m/"},
    };
    for (const auto& [value, expected] : messagePaths)
    {
        SCOPED_TRACE(value);
        Reload("[Driver]\nERRORMESSAGESPATH=" + value + "\n");
        EXPECT_EQ(expected, VelmoSettingReader::GetErrorMessagesPath("/opt/drv"));
        EXPECT_EQ(expected, VelmoSettingReader::GetErrorMessagesPath("/opt/drv/"));
    }
}

TEST_F(VelmoSettingReaderTest, BooleanSettingsFollowTheirRules)
{
    struct Case
    {
        const char* m_value;
        bool m_traceToStdErr;
        bool m_useLogPrefix;
        bool m_handleValidation;
    };
    const std::vector<Case> cases = {
        {"1", true, true, true},     {"0", false, false, false},     {"true", false, true, true},
        {"TRUE", false, true, true}, {"false", false, false, false}, {"no", false, false, false},
        {"No", false, false, false}, {"N", false, false, false},     {"f", false, false, false},
        {"yes", false, false, true}, {"01", false, false, true},     {"2", false, false, true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_value);
        const std::string value = testCase.m_value;
        Reload("[Driver]\nTRACETOSTDERR=" + value + "\nUseLogPrefix=" + value +
               "\nEnableODBCHandleValidation=" + value + "\n");
        EXPECT_EQ(testCase.m_traceToStdErr, VelmoSettingReader::GetTraceToStdErr());
        EXPECT_EQ(testCase.m_useLogPrefix, VelmoSettingReader::GetUseLogPrefix());
        EXPECT_EQ(testCase.m_handleValidation, VelmoSettingReader::GetEnableODBCHandleValidation());
    }
}

TEST_F(VelmoSettingReaderTest, TheAppAnsiEncodingVariableOverridesTheSetting)
{
    Reload("[Driver]\nANSIENCODING=UTF-32\n");
    EXPECT_EQ(ENC_UTF32_LE, VelmoSettingReader::GetAppCharEncoding());
    {
        EnvironmentGuard variable(SETTING_APP_ANSI_ENCODING_VARIABLE, "UTF-16");
        EXPECT_EQ(ENC_UTF16_LE, VelmoSettingReader::GetAppCharEncoding());
    }
    {
        // Set but empty still wins over the setting.
        EnvironmentGuard variable(SETTING_APP_ANSI_ENCODING_VARIABLE, "");
        EXPECT_EQ(ENC_INVALID, VelmoSettingReader::GetAppCharEncoding());
    }
    {
        EnvironmentGuard variable(SETTING_APP_ANSI_ENCODING_VARIABLE, "ISO-8859-1");
        EXPECT_EQ(ICUUtils::GetEncodingEnum("ISO-8859-1"), VelmoSettingReader::GetAppCharEncoding());
    }
    {
        EnvironmentGuard variable(SETTING_APP_ANSI_ENCODING_VARIABLE, "NOPE-ENC");
        try
        {
            VelmoSettingReader::GetAppCharEncoding();
            ADD_FAILURE() << "no exception";
        }
        catch (const StartupInitException& exception)
        {
            EXPECT_EQ("VelmoSettingReader::GetAppCharEncoding(): \"NOPE-ENC\" is not a legal encoding.",
                      exception.GetMessageKeyOrText().GetAsUTF8());
        }
    }
    // The variable is read at every call, the setting comes from the cache.
    EXPECT_EQ(ENC_UTF32_LE, VelmoSettingReader::GetAppCharEncoding());
}

TEST_F(VelmoSettingReaderTest, AppEncodingNamesGoThroughTheEncodingTable)
{
    const std::vector<std::pair<std::string, EncodingType>> cases = {
        {"UTF-16", ENC_UTF16_LE},
        {"UTF-32", ENC_UTF32_LE},
        {"UTF-8", ENC_UTF8},
        {"windows-1252", ICUUtils::GetEncodingEnum("windows-1252")},
    };
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(name);
        Reload("[Driver]\nANSIENCODING=" + name + "\n");
        EXPECT_EQ(expected, VelmoSettingReader::GetAppCharEncoding());
    }

    // Only the exact spellings are special: any other name is the table's to judge.
    for (const std::string name : {"utf-16", "utf-32", "NOPE-ENC"})
    {
        SCOPED_TRACE(name);
        std::optional<EncodingType> fromTable;
        try
        {
            fromTable = ICUUtils::GetEncodingEnum(name.c_str());
        }
        catch (const ErrorException&)
        {
        }
        Reload("[Driver]\nANSIENCODING=" + name + "\n");
        if (fromTable)
        {
            EXPECT_EQ(*fromTable, VelmoSettingReader::GetAppCharEncoding());
        }
        else
        {
            EXPECT_THROW(VelmoSettingReader::GetAppCharEncoding(), StartupInitException);
        }
    }
}

TEST_F(VelmoSettingReaderTest, DriverManagerEncodingTakesThreeExactNames)
{
    const std::vector<std::pair<std::string, EncodingType>> cases = {
        {"UTF-8", ENC_UTF8}, {"UTF-16", ENC_UTF16_LE}, {"UTF-32", ENC_UTF32_LE}};
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(name);
        Reload("[Driver]\nDRIVERMANAGERENCODING=" + name + "\n");
        EXPECT_EQ(expected, VelmoSettingReader::GetDriverManagerEncoding());
    }
    for (const std::string name : {"utf-16", "UTF-9", "UTF-16LE"})
    {
        SCOPED_TRACE(name);
        Reload("[Driver]\nDRIVERMANAGERENCODING=" + name + "\n");
        try
        {
            VelmoSettingReader::GetDriverManagerEncoding();
            ADD_FAILURE() << "no exception";
        }
        catch (const StartupInitException& exception)
        {
            EXPECT_EQ("VelmoSettingReader::GetDriverManagerEncoding(): \"" + name +
                          "\" is not a legal encoding.",
                      exception.GetMessageKeyOrText().GetAsUTF8());
        }
    }
}

TEST_F(VelmoSettingReaderTest, AMalformedIniFileFailsTheReadAndIsTriedAgain)
{
    Reload("[Driver]\nLogLevel=6\nbroken line\n");
    EXPECT_THROW(VelmoSettingReader::GetLogLevel(), ProductException);
    EXPECT_FALSE(VelmoSettingReader::IsLoaded());
    // The encoding getters and the locale carry on with their defaults.
    EXPECT_EQ(ENC_INVALID, VelmoSettingReader::GetAppCharEncoding());
    EXPECT_EQ(ENC_UTF16_LE, VelmoSettingReader::GetDriverManagerEncoding());
    EXPECT_EQ("en-US", VelmoSettingReader::GetDriverLocale());
    EXPECT_FALSE(VelmoSettingReader::IsLoaded());

    WriteIni("[Driver]\nLogLevel=6\n");
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_TRUE(VelmoSettingReader::IsLoaded());
}

TEST_F(VelmoSettingReaderTest, RegistryDriverValuesAndUnreadableKeys)
{
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeString("Driver", W("/lib.so"))));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeString("", W("default"))));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, DRIVER_KEY,
                                    RegistryValue::MakeString("LogLevel", W("3"))));
    ConfigureLikeStartUp(AbsentIni());
    EXPECT_EQ("3", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("Driver"));

    // A key with a value that cannot be read fails the load, which is tried again at the next question.
    RegistryTest::WriteFile(m_hives.HiveFile(REGISTRY_HIVE_CURRENT_USER),
                            std::string("[") + DRIVER_KEY + "]\nLogLevel=dword:nope\n");
    VelmoSettingReader::Clear();
    ConfigureLikeStartUp(AbsentIni());
    EXPECT_THROW(VelmoSettingReader::GetLogLevel(), std::runtime_error);
    EXPECT_FALSE(VelmoSettingReader::IsLoaded());
}

// The source is fixed by the first read: the start-up sets the product's INI file name before anything reads.
TEST_F(VelmoSettingReaderTest, TheStartUpOrderDecidesTheSource)
{
    const std::string genericIni = m_directory.File("velmo.ini");
    WriteFile(genericIni, "[Driver]\nLogLevel=1\nANSIENCODING=UTF-16\n");
    const std::string productIni = WriteIni("[Driver]\nLogLevel=6\nANSIENCODING=UTF-32\n");

    // Configuring reads nothing, and velmo_wstring asks for its encoding only when it initializes it.
    VelmoSettingReader::SetConfiguration(W(genericIni), W("Velmo"), W("Driver"));
    EXPECT_FALSE(VelmoSettingReader::IsLoaded());
    VelmoSettingReader::SetBranding(W("Velmo\\Quintaris ODBC Driver"));
    VelmoSettingReader::SetIniFileName(W(productIni));
    VelmoSettingReader::SetModuleHandle(&s_moduleAddress);
    EXPECT_FALSE(VelmoSettingReader::IsLoaded());

    // The first read, after the product's names, sees the product's file.
    EXPECT_EQ(ENC_UTF32_LE, WStringConverterRegistry::GetConfiguredAppCharEncoding());
    EXPECT_TRUE(VelmoSettingReader::IsLoaded());
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());

    // A read between the two set-up steps would latch the generic file for good.
    VelmoSettingReader::Clear();
    VelmoSettingReader::SetConfiguration(W(genericIni), W("Velmo"), W("Driver"));
    EXPECT_EQ("1", VelmoSettingReader::GetLogLevel());
    VelmoSettingReader::SetIniFileName(W(productIni));
    EXPECT_EQ("1", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ(ENC_UTF16_LE, WStringConverterRegistry::GetConfiguredAppCharEncoding());

    // After Clear nothing asks the reader until the start-up configures it again.
    VelmoSettingReader::Clear();
    EXPECT_EQ(ENC_INVALID, WStringConverterRegistry::GetConfiguredAppCharEncoding());
    EXPECT_FALSE(VelmoSettingReader::IsLoaded());
}

TEST_F(VelmoSettingReaderTest, ListenersHearChangesOnce)
{
    RecordingListener listener;
    VelmoSettingReader::RegisterListener(&listener, "LogLevel");
    Reload("[Driver]\nLogLevel=6\n");
    // Clear dropped the registration.
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_TRUE(listener.m_calls.empty());

    VelmoSettingReader::Clear();
    ConfigureLikeStartUp(WriteIni("[Driver]\nLogLevel=6\n"));
    VelmoSettingReader::RegisterListener(&listener, "loglevel");
    RecordingListener missListener;
    VelmoSettingReader::RegisterListener(&missListener, "Missing");
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("Missing"));
    ASSERT_EQ(1u, listener.m_calls.size());
    EXPECT_EQ(std::make_tuple(std::string("LOGLEVEL"), std::string(""), std::string("6")),
              listener.m_calls[0]);
    // A remembered miss stores the empty value it already had: no change to report.
    EXPECT_TRUE(missListener.m_calls.empty());
    VelmoSettingReader::UnregisterListener(&listener, "LOGLEVEL");
    VelmoSettingReader::UnregisterListener(&missListener, "Missing");
}

TEST_F(VelmoSettingReaderTest, UnregisteringMovesTheLastListenerIntoTheGap)
{
    std::vector<const RecordingListener*> order;
    RecordingListener first;
    RecordingListener second;
    RecordingListener third;
    for (RecordingListener* listener : {&first, &second, &third})
    {
        listener->m_order = &order;
        VelmoSettingReader::RegisterListener(listener, "LogPath");
    }
    VelmoSettingReader::UnregisterListener(&first, "LogPath");
    ConfigureLikeStartUp(WriteIni("[Driver]\nLogPath=/x\n"));
    VelmoSettingReader::GetLogPath();
    EXPECT_EQ((std::vector<const RecordingListener*>{&third, &second}), order);
    EXPECT_TRUE(first.m_calls.empty());
}

TEST_F(VelmoSettingReaderTest, ListenersMayCallBackIntoTheReader)
{
    RecordingListener listener;
    RecordingListener late;
    std::string seenInside;
    listener.m_onChange = [&]
    {
        seenInside = VelmoSettingReader::ReadSetting("LogPath");
        VelmoSettingReader::RegisterListener(&late, "Other");
    };
    VelmoSettingReader::RegisterListener(&listener, "LogLevel");
    ConfigureLikeStartUp(WriteIni("[Driver]\nLogLevel=6\nLogPath=/p\nOther=o\n"));
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    EXPECT_EQ(1u, listener.m_calls.size());
    // During the load a read sees what is cached so far (LOGPATH comes after LOGLEVEL), not a second load.
    EXPECT_EQ("", seenInside);
    EXPECT_EQ("/p/", VelmoSettingReader::GetLogPath());
    EXPECT_EQ("o", VelmoSettingReader::ReadSetting("Other"));
}

TEST_F(VelmoSettingReaderTest, TheBuiltInListenerSwitchesTheFastConverters)
{
    Platform* platform = Platform::InitializePlatform(false, 0);
    ASSERT_NE(nullptr, platform);
    WideStreamConverterFactory* factory = platform->GetStreamConverterFactory();
    ASSERT_NE(nullptr, factory);
    factory->SetUseFastKernels(true);

    Reload("[Driver]\nDisableOptimizedEncodingConverter=1\n");
    VelmoSettingReader::GetLogLevel();
    EXPECT_FALSE(factory->GetUseFastKernels());

    Reload("[Driver]\nDisableOptimizedEncodingConverter=no\n");
    VelmoSettingReader::GetLogLevel();
    EXPECT_TRUE(factory->GetUseFastKernels());

    // Loading the empty value changes nothing and calls nobody.
    factory->SetUseFastKernels(false);
    Reload("[Driver]\n");
    VelmoSettingReader::GetLogLevel();
    EXPECT_FALSE(factory->GetUseFastKernels());

    Platform::UninitializePlatform();
}

TEST_F(VelmoSettingReaderTest, OverridingTheKeyOrderKeepsOrRefusesTheCache)
{
    Reload("[Driver]\nLogLevel=6\n");
    EXPECT_EQ("6", VelmoSettingReader::GetLogLevel());
    VelmoSettingReader::OverrideKeyComparator(KEY_COMPARATOR_CASE_FOLDED);
    EXPECT_EQ("6", VelmoSettingReader::ReadSetting("loglevel"));
    VelmoSettingReader::OverrideKeyComparator(KEY_COMPARATOR_CASE_FOLDED); // same kind: nothing
    VelmoSettingReader::OverrideKeyComparator(KEY_COMPARATOR_LOCALE_CASE_INSENSITIVE);
    EXPECT_EQ("6", VelmoSettingReader::ReadSetting("LOGLEVEL"));

    // The Turkish and Azeri start-up chooses the case-folded order before anything is loaded.
    VelmoSettingReader::Clear();
    VelmoSettingReader::OverrideKeyComparator(KEY_COMPARATOR_CASE_FOLDED);
    ConfigureLikeStartUp(WriteIni("[Driver]\nLogLevel=5\nDriverLocale=tr-TR\n"));
    EXPECT_EQ("5", VelmoSettingReader::ReadSetting("loglevel"));
    EXPECT_EQ("tr-TR", VelmoSettingReader::GetDriverLocale());

    // Two cached keys that a case-folding order would merge.
    VelmoSettingReader::Clear();
    ConfigureLikeStartUp(WriteIni("[Driver]\n"));
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("STRASSE"));
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("stra\xC3\x9F"
                                                  "e"));
    try
    {
        VelmoSettingReader::OverrideKeyComparator(KEY_COMPARATOR_CASE_FOLDED);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("Overriding key comparator merged existing settings!", error.what());
    }
}

TEST(KeyComparatorTest, KindsOrderKeys)
{
    const KeyComparator ascii = KeyComparator::ForKind(KEY_COMPARATOR_ASCII_CASE_INSENSITIVE);
    EXPECT_FALSE(ascii("LogLevel", "LOGLEVEL"));
    EXPECT_FALSE(ascii("LOGLEVEL", "LogLevel"));
    EXPECT_TRUE(ascii("a", "B"));
    EXPECT_TRUE(ascii("A", "b"));
    EXPECT_TRUE(ascii("abc", "ABCD"));
    EXPECT_TRUE(ascii("_", "a"));               // letters fold to lower case before comparing
    EXPECT_TRUE(ascii("\xC3\x9C", "\xC3\xBC")); // other bytes are compared as they are

    for (const std::int32_t kind : {KEY_COMPARATOR_LOCALE_CASE_INSENSITIVE, KEY_COMPARATOR_CASE_FOLDED})
    {
        const KeyComparator unicode = KeyComparator::ForKind(kind);
        EXPECT_FALSE(unicode("\xC3\x9C", "\xC3\xBC"));
        EXPECT_FALSE(unicode("\xC3\xBC", "\xC3\x9C"));
        EXPECT_TRUE(unicode("a", "B"));
    }
}

TEST(KeyComparatorDeathTest, ANullFunctionOrUnknownKindIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            KeyComparator comparator(nullptr);
            (void)comparator;
        },
        "m_cmpFn");
    EXPECT_DEATH(KeyComparator::ForKind(3), "Invalid enum value 3");
}

using VelmoSettingReaderDeathTest = VelmoSettingReaderTest;

TEST_F(VelmoSettingReaderDeathTest, MisusesAreFatal)
{
    RecordingListener listener;
    EXPECT_DEATH(
        {
            VelmoSettingReader::RegisterListener(&listener, "LogLevel");
            VelmoSettingReader::RegisterListener(&listener, "LOGLEVEL");
        },
        "Attempted to register same <Listener, Key> combination twice.");
    EXPECT_DEATH(VelmoSettingReader::UnregisterListener(&listener, "NoSuchKey"), "No listeners on that key");
    EXPECT_DEATH(
        {
            RecordingListener other;
            VelmoSettingReader::RegisterListener(&other, "LogLevel");
            VelmoSettingReader::UnregisterListener(&listener, "LogLevel");
        },
        "Attempted to unregister <Listener, Key> combination which wasn't registered.");
    EXPECT_DEATH(VelmoSettingReader::ReadSetting(""), "in_valueName.empty");
    EXPECT_DEATH(VelmoSettingReader::OverrideKeyComparator(-1), "Invalid enum value -1");
    EXPECT_DEATH(
        {
            VelmoSettingReader::RegisterListener(nullptr, "LogLevel");
            ConfigureLikeStartUp(WriteIni("[Driver]\nLogLevel=6\n"));
            VelmoSettingReader::GetLogLevel();
        },
        "vecIt");
}

TEST_F(VelmoSettingReaderTest, ConcurrentFirstReadsLoadOnce)
{
    RecordingListener listener;
    VelmoSettingReader::RegisterListener(&listener, "LogLevel");
    ConfigureLikeStartUp(WriteIni("[Driver]\nLogLevel=6\n"));
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (std::size_t index = 0; index < results.size(); ++index)
        threads.emplace_back([&results, index] { results[index] = VelmoSettingReader::GetLogLevel(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ("6", result);
    EXPECT_EQ(1u, listener.m_calls.size());
    VelmoSettingReader::UnregisterListener(&listener, "LogLevel");
}
} // namespace
} // namespace Velmo::Support::VelmoSettingReaderTestFile
