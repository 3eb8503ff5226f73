#include "DriverSupport/Product/ProductTestUtils.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace DSProductHelperTestFile
{
extern char** environ;
} // namespace DSProductHelperTestFile

namespace Velmo::DriverSupport::DSProductHelperTestFile
{
namespace
{
using ProductTest::IdentityDocument;
using ProductTest::ProductFixture;
using ProductTest::W;
using Support::Registry;
using Support::RegistryValue;
using Support::velmo_wstring;
using Support::VelmoSettingReader;
using Support::FileTest::RecordingLogger;

// Exit status of the program, -1 when it could not be run.
int RunProgram(std::vector<std::string> in_arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : in_arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (0 != ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ))
        return -1;
    int status = 0;
    if ((pid != ::waitpid(pid, &status, 0)) || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string Utf8(const velmo_wstring& in_text)
{
    return in_text.IsNull() ? "<null>" : in_text.GetAsUTF8();
}

class DSProductHelperTest : public ProductFixture
{
  protected:
    // Registers with an identity file of these properties (none: no file at all).
    void RegisterWith(const std::vector<std::pair<std::string, std::string>>& in_properties,
                      const velmo_wstring& in_iniFileName = W(".quintarisodbc.ini"))
    {
        ResetIdentity();
        Register(in_properties.empty() ? UniqueName("absent.did")
                                       : WriteIdentityFile(IdentityDocument(in_properties)),
                 in_iniFileName);
    }
};

TEST_F(DSProductHelperTest, AnIdentityFileOfTheWriterRenamesTheProduct)
{
    const std::string vendor = "Sample" + std::to_string(::getpid());
    Support::FileTest::TempDir source;
    const std::string document =
        IdentityDocument({{"vendor-name", vendor},
                          {"driver-name", "Sample ODBC Driver"},
                          {"version-number", "9.8.7"},
                          {"check-cert-revocation", "0"},
                          {"use-system-trust-store", "1"},
                          {"min-tls", " Unrestricted "},
                          {"driver-log-file-name-prefix", "sample_driver"},
                          {"connection-log-file-name-prefix", "sample_connection_"}});
    Support::RegistryTest::WriteFile(source.File("identity.xml"), document);
    const std::string identityName = UniqueName("written.did");
    m_files.push_back(DriverDirectory() + identityName);
    ASSERT_EQ(0, RunProgram(
                     {VELMO_IDENTITY_WRITER, source.File("identity.xml"), DriverDirectory() + identityName}));

    // The product's INI file is named after the vendor the identity file gives.
    std::string iniName = vendor + ".quintarisodbc.ini";
    for (char& c : iniName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WriteDriverFile(iniName, "[Driver]\nOnlyInProductIni=found\n");

    Register(identityName);
    EXPECT_EQ(vendor, Utf8(DSProductHelper::GetVendorName()));
    EXPECT_EQ("Sample ODBC Driver", Utf8(DSProductHelper::GetDriverName()));
    EXPECT_EQ("9.8.7", Utf8(DSProductHelper::GetVersionNumber()));
    EXPECT_FALSE(DSProductHelper::GetDefaultCheckCertRevocation());
    EXPECT_TRUE(DSProductHelper::GetDefaultUseSystemTrustStore());
    EXPECT_EQ("unrestricted", Utf8(DSSSLHelperMethods::GetDefaultMinTlsText()));
    EXPECT_EQ("sample_driver.log", Utf8(DSProductHelper::GetDriverLogFileName()));
    EXPECT_EQ("sample_connection_7.log", Utf8(DSProductHelper::GetConnectionLogFileName(7)));
    EXPECT_EQ(iniName, Utf8(VelmoSettingReader::GetIniFileName()));
    // Nothing read a setting before the registration: the product's INI file is the one read.
    EXPECT_EQ("found", VelmoSettingReader::ReadSetting("OnlyInProductIni"));

    RecordingLogger logger(Support::LOG_INFO);
    DSProductHelper::LogProductInfo(&logger);
    EXPECT_EQ(0u, logger.Count(Support::LOG_WARNING, ""));
}

TEST_F(DSProductHelperTest, SettingsReadBeforeTheRegistrationIgnoreTheProductIniWithAWarning)
{
    WriteDriverFile("velmo.quintarisodbc.ini", "[Driver]\nOnlyInProductIni=found\n");
    Support::VelmoSettingReader::SetConfiguration(W(UniqueName("generic.ini")), W("Velmo"), W("Driver"));
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("LogLevel"));

    Register(UniqueName("absent.did"));
    EXPECT_EQ("", VelmoSettingReader::ReadSetting("OnlyInProductIni"));
    RecordingLogger logger(Support::LOG_INFO);
    DSProductHelper::LogProductInfo(&logger);
    EXPECT_EQ(1u,
              logger.Count(Support::LOG_WARNING, "Driver-wide settings were read before the product INI file "
                                                 "name was set; velmo.quintarisodbc.ini is ignored"));
}

TEST_F(DSProductHelperTest, WithoutIdentityFileTheRegisteredValuesApply)
{
    RegisterWith({});
    EXPECT_EQ("Velmo", Utf8(DSProductHelper::GetVendorName()));
    EXPECT_EQ("Quintaris ODBC Driver", Utf8(DSProductHelper::GetDriverName()));
    EXPECT_EQ("2.1.10", Utf8(DSProductHelper::GetVersionNumber()));
    EXPECT_TRUE(DSProductHelper::GetDefaultCheckCertRevocation());
    EXPECT_FALSE(DSProductHelper::GetDefaultUseSystemTrustStore());
    EXPECT_TRUE(DSProductHelper::GetProductProperty(W("vendor-name")).IsNull());
    EXPECT_EQ("velmo.quintarisodbc.ini", Utf8(VelmoSettingReader::GetIniFileName()));
    EXPECT_EQ("quintarisodbcdriver.log", Utf8(DSProductHelper::GetDriverLogFileName()));
    EXPECT_EQ("quintarisodbcdriver_connection_0.log", Utf8(DSProductHelper::GetConnectionLogFileName(0)));

    ResetIdentity();
    Register(UniqueName("absent.did"), W(".quintarisodbc.ini"), "Other Vendor");
    EXPECT_EQ("Other Vendor", Utf8(DSProductHelper::GetVendorName()));
    EXPECT_EQ("othervendor.quintarisodbc.ini", Utf8(VelmoSettingReader::GetIniFileName()));
}

TEST_F(DSProductHelperTest, ProductFlagsReadTheirExactTexts)
{
    struct Case
    {
        const char* m_key;
        const char* m_value;
        std::function<bool()> m_flag;
        bool m_expected;
    };
    const std::function<bool()> revocation = &DSProductHelper::GetDefaultCheckCertRevocation;
    const std::function<bool()> trustStore = &DSProductHelper::GetDefaultUseSystemTrustStore;
    const std::function<bool()> undetermined =
        &DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke;
    const std::function<bool()> callingApp = &DSProductHelper::GetDisableCallingAppName;
    const std::function<bool()> maxPrepared = &DSProductHelper::GetDisableMaxPreparedStmt;
    const Case cases[] = {
        {"check-cert-revocation", "0", revocation, false},
        {"check-cert-revocation", "yes", revocation, true},
        {"check-cert-revocation", "false", revocation, true},
        {"use-system-trust-store", "1", trustStore, true},
        {"use-system-trust-store", "true", trustStore, false},
        {"disable-nonbinary-setccr-allowundeterminedrevoke", "1", undetermined, true},
        {"disable-nonbinary-setccr-allowundeterminedrevoke", " 1", undetermined, true},
        {"disable-callingappname", "1", callingApp, true},
        {"disable-callingappname", "TRUE", callingApp, false},
        {"disable-maxpreparedstmt", "1", maxPrepared, true},
        {"disable-maxpreparedstmt", "01", maxPrepared, false},
    };
    for (const Case& c : cases)
    {
        RegisterWith({{c.m_key, c.m_value}});
        EXPECT_EQ(c.m_expected, c.m_flag()) << c.m_key << "=" << c.m_value;
    }
}

TEST_F(DSProductHelperTest, BooleanProductPropertiesAreSetOnlyByBooleanTexts)
{
    struct Case
    {
        const char* m_value; // null: the property is absent
        bool m_isSet;
        bool m_value_after;
    };
    const Case cases[] = {{"1", true, true},  {"TRUE", true, true},   {"True", true, true},
                          {"0", true, false}, {"FaLsE", true, false}, {"yes", false, true},
                          {"", false, true},  {nullptr, false, true}};
    for (const Case& c : cases)
    {
        if (nullptr == c.m_value)
            RegisterWith({{"other", "1"}});
        else
            RegisterWith({{"flag", c.m_value}});
        bool value = true;
        EXPECT_EQ(c.m_isSet, DSProductHelper::GetBooleanProductProperty(W("flag"), value))
            << (c.m_value ? c.m_value : "<absent>");
        EXPECT_EQ(c.m_value_after, value) << (c.m_value ? c.m_value : "<absent>");
    }
}

TEST_F(DSProductHelperTest, IniFileNamesFollowVendorAndDriver)
{
    struct Case
    {
        const char* m_vendor;
        const char* m_driver;
        const char* m_iniFileName; // null: none given
        const char* m_expected;
    };
    const Case cases[] = {
        {"Sample", "Sample ODBC Driver", nullptr, "sample.odbc.ini"},
        {"Sample", "Sample ODBC Driver", ".quintarisodbc.ini", "sample.quintarisodbc.ini"},
        {"My Vendor", "Fast Driver", ".Quintaris ODBC.ini", "myvendor.quintarisodbc.ini"},
        {"Acme", "Acme Trino DRIVER", nullptr, "acme.trino.ini"},
    };
    for (const Case& c : cases)
    {
        RegisterWith({{"vendor-name", c.m_vendor}, {"driver-name", c.m_driver}},
                     (nullptr == c.m_iniFileName) ? velmo_wstring() : W(c.m_iniFileName));
        EXPECT_EQ(c.m_expected, Utf8(VelmoSettingReader::GetIniFileName())) << c.m_driver;
    }
}

TEST_F(DSProductHelperTest, TheSettingsReaderFindsTheRegistryKeyOfTheProductBranding)
{
    ASSERT_EQ(0, Registry::SetValue(Support::REGISTRY_HIVE_CURRENT_USER,
                                    "SOFTWARE\\Sample\\Sample ODBC Driver\\Driver",
                                    RegistryValue::MakeString("LogLevel", W("4"))));
    RegisterWith({{"vendor-name", "Sample"}, {"driver-name", "Sample ODBC Driver"}},
                 W(".absent-" + std::to_string(::getpid()) + ".ini"));
    EXPECT_EQ("4", VelmoSettingReader::ReadSetting("LogLevel"));
}

TEST_F(DSProductHelperTest, ProductInformationLines)
{
    struct Case
    {
        const char* m_accessMode;
        const char* m_expected;
    };
    for (const Case& c : {Case{"rw", "Driver is read-write"}, Case{"RW", "Driver is read-only"},
                          Case{"", "Driver is read-only"}})
    {
        RegisterWith({{"vendor-name", "Sample"}, {"access-mode", c.m_accessMode}});
        RecordingLogger logger(Support::LOG_INFO);
        DSProductHelper::LogProductInfo(&logger);
        std::vector<std::string> lines;
        for (const auto& line : logger.Lines())
            lines.push_back(line.m_message);
        ASSERT_EQ(5u, lines.size());
        EXPECT_EQ("Vendor name: Sample", lines[0]);
        EXPECT_EQ("Driver name: Quintaris ODBC Driver", lines[1]);
        EXPECT_EQ("Driver version: 2.1.10", lines[2]);
        EXPECT_EQ(c.m_expected, lines[3]);
        EXPECT_EQ(Support::Platform::GetProcessExecutablePath().GetAsUTF8() + " loaded this 64-bit driver",
                  lines[4]);

        RecordingLogger quiet(Support::LOG_WARNING);
        DSProductHelper::LogProductInfo(&quiet);
        EXPECT_TRUE(quiet.Lines().empty());
    }
}

TEST_F(DSProductHelperTest, LogFileNamesAreFileSafe)
{
    RegisterWith({{"driver-name", "Sample Driver: X"}});
    EXPECT_EQ("sampledriverx.log", Utf8(DSProductHelper::GetDriverLogFileName()));
    EXPECT_EQ("sampledriverx_connection_0.log", Utf8(DSProductHelper::GetConnectionLogFileName(0)));
    EXPECT_EQ("sampledriverx_connection_18446744073709551615.log",
              Utf8(DSProductHelper::GetConnectionLogFileName(UINT64_MAX)));

    // The registered name, which no XML escaping stands between.
    ResetIdentity();
    DSProductHelper::SetProductInfo(W(UniqueName("absent.did")), W("A#%&{}\\<>*?/$!'\":@+`|=B \v\n\t\r\fC"),
                                    W("1"), velmo_wstring(), W("Velmo"));
    EXPECT_EQ("abc.log", Utf8(DSProductHelper::GetDriverLogFileName()));
}

TEST(DSProductHelperPathTest, SafeDirectoryPaths)
{
    struct Case
    {
        const char* m_path;
        bool m_isSafe;
    };
    const Case cases[] = {
        {"/var/cache", true}, {"/var/cache/", true}, {"/a..b/c", true}, {"cache", false},
        {"./cache", false},   {".cache", false},     {"", false},       {"/a/../b", false},
        {"/a/..", false},     {"../cache", false},   {"/..", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_isSafe, DSProductHelper::IsSafeDirectoryPath(c.m_path)) << c.m_path;
}

TEST_F(DSProductHelperTest, TheDriverLibraryIsWhereTheCodeIs)
{
    EXPECT_EQ(Support::GetModuleDirectory().GetAsUTF8(), Utf8(DSProductHelper::GetDriverDirectory()));
    EXPECT_EQ(Support::GetModuleFileName().GetAsUTF8(), Utf8(DSProductHelper::GetDriverFileName()));
    EXPECT_EQ('/', DSProductHelper::GetDriverDirectory().GetAsUTF8().back());

    static const char s_anchor = 0;
    EXPECT_EQ(nullptr, DSProductHelper::GetModuleHandle());
    DSProductHelper::SetModuleHandle(&s_anchor);
    EXPECT_EQ(&s_anchor, DSProductHelper::GetModuleHandle());
}

// ---- Driver-wide settings

class DSProductHelperDriverWideTest : public ProductFixture
{
  protected:
    // The machine's key and the product INI file of the registered identity (vendor Velmo).
    void WriteSources()
    {
        const char* const key = "SOFTWARE\\Velmo\\Quintaris ODBC Driver\\Driver";
        for (const auto& [name, value] : {std::pair<const char*, const char*>{"LogLevel", "1"},
                                          {"Shared", "registry"},
                                          {"uid", "registryUser"},
                                          {"login", "registryLogin"}})
        {
            ASSERT_EQ(0, Registry::SetValue(Support::REGISTRY_HIVE_LOCAL_MACHINE, key,
                                            RegistryValue::MakeString(name, W(value))));
        }
        // The current user's key is not a source of driver-wide settings.
        ASSERT_EQ(0, Registry::SetValue(Support::REGISTRY_HIVE_CURRENT_USER, key,
                                        RegistryValue::MakeString("UserOnly", W("x"))));
        m_iniName = "velmo" + std::to_string(::getpid()) + ".quintarisodbc.ini";
        WriteDriverFile(m_iniName,
                        "[Driver]\nShared=ini\nLOGIN=iniLogin\nOnlyIni=fromIni\n[Other]\nElsewhere=x\n");
    }

    void RegisterVendor()
    {
        Register(UniqueName("absent.did"), W(std::to_string(::getpid()) + ".quintarisodbc.ini"));
    }

    std::string m_iniName;
};

std::string Lookup(const char* in_key, DriverWideMapSelector in_selector)
{
    return Utf8(DSProductHelper::GetDriverWideSetting(W(in_key), in_selector));
}

TEST_F(DSProductHelperDriverWideTest, TheMachineKeyAndTheProductIniFileTheIniWinning)
{
    WriteSources();
    RegisterVendor();
    for (const DriverWideMapSelector selector :
         {DRIVER_WIDE_MAP_DEFAULT_LOCALE, DRIVER_WIDE_MAP_LOCALE_NEUTRAL})
    {
        EXPECT_EQ("1", Lookup("LOGLEVEL", selector));
        EXPECT_EQ("ini", Lookup("shared", selector));
        EXPECT_EQ("iniLogin", Lookup("Login", selector));
        EXPECT_EQ("registryUser", Lookup("UID", selector));
        EXPECT_EQ("fromIni", Lookup("onlyini", selector));
        EXPECT_EQ("<null>", Lookup("Elsewhere", selector));
        EXPECT_EQ("<null>", Lookup("UserOnly", selector));
        EXPECT_EQ("fallback",
                  Utf8(DSProductHelper::GetDriverWideSetting(W("Missing"), W("fallback"), selector)));
        EXPECT_EQ("ini", Utf8(DSProductHelper::GetDriverWideSetting(W("Shared"), W("fallback"), selector)));
    }
    EXPECT_EQ(5u, DSProductHelper::GetDriverWideSettings(DRIVER_WIDE_MAP_LOCALE_NEUTRAL).size());
}

TEST_F(DSProductHelperDriverWideTest, UnderATurkishDefaultLocaleTheLocaleNeutralMapFindsEveryKey)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(icu::Locale::createFromName("tr_TR"), status);
            WriteSources();
            RegisterVendor();
            const bool ok = velmo_wstring::IsTurkishLocale() &&
                            ("registryUser" == Lookup("UID", DRIVER_WIDE_MAP_LOCALE_NEUTRAL)) &&
                            ("iniLogin" == Lookup("LOGIN", DRIVER_WIDE_MAP_LOCALE_NEUTRAL)) &&
                            ("iniLogin" == Lookup("login", DRIVER_WIDE_MAP_LOCALE_NEUTRAL)) &&
                            ("fromIni" == Lookup("ONLYINI", DRIVER_WIDE_MAP_LOCALE_NEUTRAL)) &&
                            ("ini" == Lookup("Shared", DRIVER_WIDE_MAP_DEFAULT_LOCALE));
            RemoveFiles();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
} // namespace Velmo::DriverSupport::DSProductHelperTestFile
