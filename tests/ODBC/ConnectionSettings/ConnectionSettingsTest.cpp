// The settings of a connect: a connection string or SQLConnect's arguments merged with the data source's
// entries in odbc.ini, the output connection string, and what the log shows of them.

#include "ODBC/Connection/ConnectionTestSupport.h"

#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Velmo::ODBC::ConnectionTest::ConnectionSettingsTestFile
{
namespace SettingsTest
{
using namespace Support;

std::string Find(const ConnectionSettings& in_settings, const char16_t* in_name)
{
    const Variant* value = in_settings.FindSetting(velmo_wstring(in_name));
    return (nullptr == value) ? std::string("<none>") : value->GetWStringValue().GetAsUTF8();
}

// Which settings a connection string gives, and the output string it makes.
TEST(ConnectionSettingsTest, ConnectionStringsMergeWithTheirDataSource)
{
    InstallerFiles files("[Books]\nHost=fromdsn\nUID=dsnuser\nPort=8080\n");
    struct Row
    {
        const char* m_connectionString;
        const char16_t* m_name;
        const char* m_value;
        const char* m_output;
    };
    const Row rows[] = {
        {"DSN=Books;DRIVER={x}", u"Host", "fromdsn", "DSN=Books;DRIVER={x};"},
        {"DRIVER={x};DSN=Books", u"Host", "<none>", "DRIVER={x};DSN=Books;"},
        {"DSN=Books;dsn=Other", u"DSN", "Books", "DSN=Books;"},
        {"DSN=Books;Host=given", u"host", "given", "DSN=Books;Host=given;"},
        {"DSN=Books;UID=ann", u"UID", "ann", "DSN=Books;UID=ann;"},
        {"DSN=Books;Value={x;y}", u"Value", "x;y", "DSN=Books;Value={x;y};"},
        {"DSN=Books;Value={a}}b}", u"Value", "a}b", "DSN=Books;Value={a}}b};"},
        {"DSN=Books;PWD={se;cret}", u"PWD", "se;cret", "DSN=Books;PWD={se;cret};"},
        {" dsn = Books ;Port=1", u"Port", "1", "dsn=Books ;Port=1;"},
    };
    ConnectionScope scope;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_connectionString);
        ConnectionSettings settings(velmo_wstring::FromUTF8(row.m_connectionString), &scope.Get());
        EXPECT_EQ(row.m_value, Find(settings, row.m_name));
        EXPECT_EQ(row.m_output, settings.GetResultConnectionString(&scope.Get()).GetAsUTF8());
        EXPECT_FALSE(settings.IsSettingClear());
    }
    EXPECT_EQ(
        "InvalidConnStr",
        TestUtils::Capture([&] { ConnectionSettings settings(velmo_wstring(u"UID=a;PWD=b"), &scope.Get()); })
            .key);
}

TEST(ConnectionSettingsTest, SQLConnectArgumentsWinOverTheDataSource)
{
    InstallerFiles files("[Library]\nUID=dsnuser\nPWD=dsnpassword\nHost=h\n");
    ConnectionScope scope;
    ConnectionSettings empty(velmo_wstring(u"Library"), velmo_wstring(u""), velmo_wstring(), &scope.Get());
    EXPECT_EQ("", Find(empty, u"UID"));
    EXPECT_EQ("dsnpassword", Find(empty, u"PWD"));
    EXPECT_EQ("h", Find(empty, u"Host"));
    EXPECT_EQ("DSN=Library;UID=;", empty.GetResultConnectionString(&scope.Get()).GetAsUTF8());

    ConnectionSettings given(velmo_wstring(u"Library"), velmo_wstring(u"ann"), velmo_wstring(u"pw"),
                             &scope.Get());
    EXPECT_EQ("ann", Find(given, u"UID"));
    EXPECT_EQ("pw", Find(given, u"PWD"));

    // A copy keeps everything, and clearing empties it.
    AutoPtr<ConnectionSettings> copy = given.Clone();
    EXPECT_EQ("ann", Find(*copy, u"UID"));
    copy->Clear();
    EXPECT_TRUE(copy->IsSettingClear());
    EXPECT_EQ("<none>", Find(*copy, u"UID"));
    EXPECT_EQ("ann", Find(given, u"UID"));
}

TEST(ConnectionSettingsTest, ADriverAskingForASettingThatWasGivenFailsTheConnect)
{
    ConnectionScope scope;
    ConnectionSettings settings(velmo_wstring(u"DRIVER=x;Host=h;Require=&Host"), &scope.Get());
    const TestUtils::Thrown thrown = TestUtils::Capture([&] { settings.UpdateSettings(&scope.Get()); });
    EXPECT_EQ("UnableToEstConn", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"{[Host]}"}, thrown.params);
}

TEST(ConnectionSettingsTest, SettingsTheDriverSettlesJoinTheOutput)
{
    ConnectionScope scope;
    ConnectionSettings settings(velmo_wstring(u"DRIVER=x;Processed=Schema=main"), &scope.Get());
    settings.UpdateSettings(&scope.Get());
    EXPECT_EQ("main", Find(settings, u"Schema"));
    EXPECT_EQ("DRIVER=x;Processed=Schema=main;Schema=main;",
              settings.GetResultConnectionString(&scope.Get()).GetAsUTF8());
}

TEST(ConnectionSettingsTest, TheLogNeverShowsSensitiveValues)
{
    TempDirectory logs;
    InstallerFiles files("[Secret]\nPWD=wombat\nHost=h\n\n[ODBC]\nPWD=platypus\n");
    ConnectionScope scope(Switches(), SQL_OV_ODBC3_80, "LogLevel=6\nLogPath=" + logs.Path() + "\n");
    ConnectionSettings settings(velmo_wstring(u"DSN=Secret;UID=zanzibar;PWD=quokka;Require=Port"),
                                &scope.Get());
    settings.UpdateSettings(&scope.Get());
    EXPECT_TRUE(settings.AddAdditionalSettings(&scope.Get(), velmo_wstring(u"Port=1")));

    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(logs.Path()))
        log += Support::RegistryTest::ReadFile(entry.path().string());
    EXPECT_NE(std::string::npos, log.find("ConnString setting: \"PWD\" = \"***\"")) << log;
    EXPECT_NE(std::string::npos, log.find("Master setting: \"Host\" = \"h\"")) << log;
    EXPECT_NE(std::string::npos, log.find("Adding setting: \"Port\" = \"1\"")) << log;
    EXPECT_NE(std::string::npos, log.find("Required setting: \"Port\"")) << log;
    for (const char* secret : {"zanzibar", "quokka", "wombat", "platypus"})
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
}

// An edit of the data source between two connects shows at the second, though the value keeps its length and
// the edit comes at once.
TEST(ConnectionSettingsTest, AnEditOfTheDataSourceShowsAtTheNextConnect)
{
    InstallerFiles files("[Edited]\nHost=aaa\nPort=1\n");
    ConnectionScope scope;
    ConnectionSettings first(velmo_wstring(u"DSN=Edited"), &scope.Get());
    EXPECT_EQ("aaa", Find(first, u"Host"));
    EXPECT_EQ("1", Find(first, u"Port"));
    WriteFile(files.Directory().File("odbc.ini"), "[Edited]\nHost=bbb\nUID=u\n");
    ConnectionSettings second(velmo_wstring(u"DSN=Edited"), &scope.Get());
    EXPECT_EQ("bbb", Find(second, u"Host"));
    EXPECT_EQ("<none>", Find(second, u"Port"));
    EXPECT_EQ("u", Find(second, u"UID"));
    EXPECT_EQ("aaa", Find(first, u"Host"));
}
} // namespace SettingsTest
} // namespace Velmo::ODBC::ConnectionTest::ConnectionSettingsTestFile
