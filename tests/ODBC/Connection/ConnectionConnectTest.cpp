// Connecting a connection of the test DSI driver in-process: SQLConnect by DSN, SQLDriverConnect with its
// completion modes (no dialog exists, unless a test connection offers one), SQLBrowseConnect rounds, and what
// a connect leaves behind (state, data-source name, connection string, locale).

#include "ConnectionTestSupport.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "Support/SingletonWrapperT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::ODBC::ConnectionTest::ConnectionConnectTestFile
{
namespace ConnectTest
{
using namespace Support;

std::string GetDSIConnectionString(ConnectionScope& io_scope)
{
    return io_scope.Get()
        .GetDSIConnection()
        ->GetProperty(DSI::DSI_CONN_CONNECTION_STRING)
        ->GetWStringValue()
        .GetAsUTF8();
}

TEST(ConnectionConnectTest, ConnectByDataSourceNameMergesTheEntriesOfOdbcIni)
{
    InstallerFiles files("[Sales]\nDriver=/nowhere/libdriver.so\nUID=fromdsn\nHost=db.example\n"
                         "ConnectionProperty.136=2\n");
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.Connect("Sales", "ann", "secret")) << testing::PrintToString(scope.States());
    EXPECT_EQ(4, scope.State());
    EXPECT_TRUE(scope.Get().IsConnected());

    // The user name given wins over the data source's; values of sensitive settings stay out of the log.
    const std::vector<std::string> connects = CallsStartingWith("TestConnection::Connect ");
    ASSERT_EQ(1u, connects.size());
    EXPECT_NE(std::string::npos, connects[0].find("Host=db.example")) << connects[0];
    EXPECT_NE(std::string::npos, connects[0].find("DSN=Sales")) << connects[0];
    EXPECT_EQ(std::string::npos, connects[0].find("fromdsn")) << connects[0];
    EXPECT_EQ(std::string::npos, connects[0].find("secret")) << connects[0];

    const DSI::ConnectionValueRef name = scope.Get().GetInfo(SQL_DATA_SOURCE_NAME);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("Sales", name->GetWStringValue().GetAsUTF8());
    // The output connection string is the application's input alone.
    EXPECT_EQ("DSN=Sales;PWD=secret;UID=ann;", GetDSIConnectionString(scope));
    // A setting of the data source reached the connection: it supports transactions now.
    EXPECT_TRUE(scope.Get().SupportsTransactions());
}

TEST(ConnectionConnectTest, AnEmptyDataSourceNameIsRefused)
{
    ConnectionScope scope;
    EXPECT_EQ(nullptr, scope.Get().GetInfo(SQL_DATA_SOURCE_NAME));
    EXPECT_EQ(SQL_ERROR, scope.Connect("", "ann", "x"));
    EXPECT_EQ(std::vector<std::string>{"IM002"}, scope.States());
    EXPECT_EQ(2, scope.State());
}

TEST(ConnectionConnectTest, ADriverConnectWithoutDsnLeavesAnEmptyDataSourceName)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER={Velmo Test};Host=h;PWD={p;w}"));
    EXPECT_EQ("DRIVER={Velmo Test};Host=h;PWD={p;w};", scope.m_output);
    EXPECT_EQ(static_cast<SQLSMALLINT>(scope.m_output.size()), scope.m_outputLength);
    EXPECT_EQ("", scope.Get().GetInfo(SQL_DATA_SOURCE_NAME)->GetWStringValue().GetAsUTF8());
    EXPECT_EQ(scope.m_output, GetDSIConnectionString(scope));
    // Connecting again is refused; disconnecting returns to the allocated state.
    EXPECT_EQ(SQL_ERROR, scope.DriverConnect("DRIVER={Velmo Test}"));
    EXPECT_EQ(std::vector<std::string>{"08002"}, scope.States());
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLDisconnect());
    EXPECT_EQ(2, scope.State());
    EXPECT_EQ("", GetDSIConnectionString(scope));
    EXPECT_TRUE(HasCallStartingWith("TestConnection::Disconnect"));
}

// What SQLDriverConnect reports when settings are missing, for each completion mode, without a dialog or
// with the test connection's dialog.
TEST(ConnectionConnectTest, MissingSettingsAndTheCompletionModes)
{
    struct Row
    {
        const char* m_name;
        const char* m_connectionString;
        SQLUSMALLINT m_completion;
        SQLRETURN m_result;
        std::vector<std::string> m_states;
        int m_state;
    };
    const Row rows[] = {
        {"no prompt, user missing",
         "DRIVER=x;Require=UID,Host;Host=h",
         SQL_DRIVER_NOPROMPT,
         SQL_ERROR,
         {"28000", "08001"},
         2},
        {"no prompt, only a plain setting missing",
         "DRIVER=x;Require=Host",
         SQL_DRIVER_NOPROMPT,
         SQL_ERROR,
         {"08001"},
         2},
        {"complete without a dialog",
         "DRIVER=x;Require=UID",
         SQL_DRIVER_COMPLETE,
         SQL_ERROR,
         {"28000", "08001", "IM008"},
         2},
        {"complete required without a dialog",
         "DRIVER=x;Require=UID",
         SQL_DRIVER_COMPLETE_REQUIRED,
         SQL_ERROR,
         {"28000", "08001", "IM008"},
         2},
        {"prompt without a dialog", "DRIVER=x;Require=UID", SQL_DRIVER_PROMPT, SQL_ERROR, {"IM008"}, 2},
        {"complete with nothing missing",
         "DRIVER=x;Require=UID;UID=u",
         SQL_DRIVER_COMPLETE,
         SQL_SUCCESS,
         {},
         4},
        {"the dialog fills the settings in",
         "DRIVER=x;Require=UID;CanPrompt=1;PromptAnswer={UID=bob}",
         SQL_DRIVER_COMPLETE,
         SQL_SUCCESS,
         {},
         4},
        {"the user cancels the dialog",
         "DRIVER=x;Require=UID;CanPrompt=1",
         SQL_DRIVER_COMPLETE,
         SQL_NO_DATA,
         {},
         2},
        {"the dialog leaves a required setting out, then is cancelled",
         "DRIVER=x;Require=UID;CanPrompt=1;PromptAnswer={Other=1}",
         SQL_DRIVER_PROMPT,
         SQL_NO_DATA,
         {},
         2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_name);
        ConnectionScope scope;
        EXPECT_EQ(row.m_result, scope.DriverConnect(row.m_connectionString, row.m_completion));
        EXPECT_EQ(row.m_states, scope.States());
        EXPECT_EQ(row.m_state, scope.State());
    }
}

TEST(ConnectionConnectTest, TheMissingSettingsAreNamedInTheMessages)
{
    ConnectionScope scope;
    EXPECT_EQ(SQL_ERROR, scope.DriverConnect("DRIVER=x;Require=UID,PWD,Host"));
    const std::vector<ODBCTest::DiagRecordText> records = scope.Records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("28000", records[0].m_sqlState);
    EXPECT_NE(std::string::npos, records[0].m_message.find("Missing credentials: {[PWD] [UID]}"))
        << records[0].m_message;
    EXPECT_EQ("08001", records[1].m_sqlState);
    EXPECT_NE(
        std::string::npos,
        records[1].m_message.find("Unable to establish a connection; missing settings: {[Host] [PWD] [UID]}"))
        << records[1].m_message;
}

TEST(ConnectionConnectTest, TheDialogAsksForWhatIsMissingAndItsSettingsReachTheOutput)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x;Require=UID;Optional=Role;CanPrompt=1;"
                                               "PromptAnswer={UID=bob;Role=admin}",
                                               SQL_DRIVER_COMPLETE_REQUIRED));
    EXPECT_EQ(std::vector<std::string>{"TestConnection::PromptDialog required 2"},
              CallsStartingWith("TestConnection::PromptDialog"));
    EXPECT_NE(std::string::npos, scope.m_output.find("UID=bob;")) << scope.m_output;
    EXPECT_NE(std::string::npos, scope.m_output.find("Role=admin;")) << scope.m_output;
}

TEST(ConnectionConnectTest, AValueTheDialogChangedReplacesTheApplicationsInTheOutputString)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x;UID=ann;Role={a b};CanPrompt=1;"
                                               "PromptAnswer={UID=bob}",
                                               SQL_DRIVER_PROMPT));
    EXPECT_NE(std::string::npos, scope.m_output.find("UID=bob;")) << scope.m_output;
    EXPECT_EQ(std::string::npos, scope.m_output.find("ann")) << scope.m_output;
    // What the dialog left alone keeps the application's spelling; what it removed leaves.
    EXPECT_NE(std::string::npos, scope.m_output.find("Role={a b};")) << scope.m_output;
    EXPECT_EQ(std::string::npos, scope.m_output.find("PromptAnswer")) << scope.m_output;
}

TEST(ConnectionConnectTest, ACutOutputStringConnectsWithAWarning)
{
    ConnectionScope scope;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              scope.DriverConnect("DRIVER=x;Host=a-long-host-name", SQL_DRIVER_NOPROMPT, 10));
    EXPECT_EQ(std::vector<std::string>{"01004"}, scope.States());
    EXPECT_EQ("DRIVER=x;", scope.m_output);
    EXPECT_EQ(static_cast<SQLSMALLINT>(std::string("DRIVER=x;Host=a-long-host-name;").size()),
              scope.m_outputLength);
    EXPECT_EQ(4, scope.State());
}

TEST(ConnectionConnectTest, AFailedConnectLeavesTheConnectionAllocatedAndTheConnectionStringEmpty)
{
    ConnectionScope scope;
    EXPECT_EQ(SQL_ERROR, scope.DriverConnect("DRIVER=x;FailConnect=08001:host unreachable"));
    const std::vector<ODBCTest::DiagRecordText> records = scope.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("08001", records[0].m_sqlState);
    EXPECT_EQ("host unreachable", records[0].m_message);
    EXPECT_EQ(2, scope.State());
    EXPECT_TRUE(GetDSIConnectionString(scope).empty());
    EXPECT_EQ(SQL_ERROR, scope.DriverConnect("UID=a;PWD=b"));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, scope.States());
}

// SQLBrowseConnect: the requests of each round, the values a round may give, and the connect at the end.
TEST(ConnectionConnectTest, BrowseRoundsAskForRequiredAndOptionalSettings)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_NEED_DATA,
              scope.BrowseConnect("DRIVER=x;Require=UID:User,Host;Optional=Catalog:Catalog=a|b"));
    EXPECT_EQ("Host=?;UID:User=?;*Catalog:Catalog={a,b};", scope.m_output);
    EXPECT_EQ(3, scope.State());

    struct Round
    {
        const char* m_name;
        const char* m_input;
        SQLRETURN m_result;
        std::vector<std::string> m_states;
    };
    const Round rounds[] = {
        {"a required setting missing", "UID=ann", SQL_NEED_DATA, {}},
        {"a value the optional setting does not allow", "UID=ann;Host=h;Catalog=c", SQL_NEED_DATA, {}},
        {"a setting that was not requested", "UID=ann;Host=h;Color=red", SQL_ERROR, {"HY000"}},
        {"everything given", "UID=ann;Host=h;Catalog=a", SQL_SUCCESS, {}},
    };
    for (const Round& round : rounds)
    {
        SCOPED_TRACE(round.m_name);
        EXPECT_EQ(round.m_result, scope.BrowseConnect(round.m_input));
        EXPECT_EQ(round.m_states, scope.States());
        if (SQL_NEED_DATA == round.m_result)
        {
            EXPECT_EQ("Host=?;UID:User=?;*Catalog:Catalog={a,b};", scope.m_output);
        }
    }
    EXPECT_EQ(4, scope.State());
    EXPECT_EQ("DRIVER=x;Catalog=a;Host=h;Optional=Catalog:Catalog=a|b;Require=UID:User,Host;UID=ann;",
              scope.m_output);
}

TEST(ConnectionConnectTest, ABrowseRoundRepeatingAnAcceptedSettingIsRefused)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_NEED_DATA, scope.BrowseConnect("DRIVER=x;Require=UID,PWD"));
    EXPECT_EQ(SQL_ERROR, scope.BrowseConnect("UID=ann;PWD=x;DRIVER=y"));
    const std::vector<ODBCTest::DiagRecordText> records = scope.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("HY000", records[0].m_sqlState);
    EXPECT_NE(std::string::npos, records[0].m_message.find("DRIVER")) << records[0].m_message;
    EXPECT_EQ(3, scope.State());
}

TEST(ConnectionConnectTest, RefusedCredentialsAreAskedForAgain)
{
    // In the first round the connect is made at once; in a later round the round's settings are restored.
    // One driver at a time: each scope ends before the next begins.
    {
        ConnectionScope first;
        EXPECT_EQ(
            SQL_NEED_DATA,
            first.BrowseConnect("DRIVER=x;UID=ann;PWD=bad;Require=UID,PWD;FailConnect=28000:login failed"));
        EXPECT_EQ(std::vector<std::string>{"28000"}, first.States());
        EXPECT_EQ("PWD=?;UID=?;", first.m_output);
        EXPECT_EQ(3, first.State());
    }
    ConnectionScope later;
    ASSERT_EQ(SQL_NEED_DATA, later.BrowseConnect("DRIVER=x;Require=UID,PWD;FailConnect=28000:login failed"));
    EXPECT_EQ(SQL_NEED_DATA, later.BrowseConnect("UID=ann;PWD=bad"));
    EXPECT_EQ(std::vector<std::string>{"28000"}, later.States());
    EXPECT_EQ("PWD=?;UID=?;", later.m_output);
    EXPECT_EQ(3, later.State());
}

TEST(ConnectionConnectTest, AnUnknownAttributeStartsTheBrowseAgainFromTheDriver)
{
    ConnectionScope scope;
    EXPECT_EQ(SQL_NEED_DATA, scope.BrowseConnect("DRIVER={x};Require=UID;Unknown=Shade"));
    EXPECT_EQ(std::vector<std::string>{"01S00"}, scope.States());
    // Only the driver is left, and it asks for nothing more.
    EXPECT_EQ("DRIVER={x};", scope.m_output);
    EXPECT_EQ(3, scope.State());
}

TEST(ConnectionConnectTest, ACutCompleteStringDoesNotConnect)
{
    ConnectionScope scope;
    EXPECT_EQ(SQL_NEED_DATA, scope.BrowseConnect("DRIVER=x;Host=somewhere", 6));
    EXPECT_EQ(std::vector<std::string>{"01004"}, scope.States());
    EXPECT_EQ(3, scope.State());
    EXPECT_FALSE(HasCallStartingWith("TestConnection::Connect "));
}

TEST(ConnectionConnectTest, TheDefaultQueryTimeoutComesFromTheSettingTheConnectionNames)
{
    ConnectionScope scope;
    EXPECT_EQ(0u, scope.Get().GetDefaultQueryTimeout());
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x;QueryTimeout=42"));
    EXPECT_EQ(42u, scope.Get().GetDefaultQueryTimeout());
}
} // namespace ConnectTest
} // namespace Velmo::ODBC::ConnectionTest::ConnectionConnectTestFile
