// A driver connect that prompts, in process: the ODBC layer over the Trino driver and its set-up (as in the
// driver library), a scripted dialog host, and the test server. The connection dialog completes the settings
// and its Catalog list opens its own set-up connection while the prompting connect runs; Cancel is
// SQL_NO_DATA; no window, or a dialog the host could not make, is IM008. The set-up connection's lists come
// from the server whole (NULLs are tested over the test driver in PRSetupConnectionTest).

#include "Setup/PRMainDialog.h"
#include "Setup/PRSetupConnection.h"
#include "Setup/SetupTestFixture.h"
#include "Support/Exceptions/ErrorException.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest
{
namespace
{
using Dialog = PRMainDialog;
using TestUtils::Click;
using TestUtils::Type;

SQLHWND const WINDOW = reinterpret_cast<SQLHWND>(0x5150);

std::u16string U16(const std::string& in_text)
{
    return W(in_text).GetAsU16String();
}

std::string Utf8(const SQLWCHAR* in_text, std::size_t in_length)
{
    return velmo_wstring(std::u16string(reinterpret_cast<const char16_t*>(in_text), in_length)).GetAsUTF8();
}

class PromptThroughTheODBCLayerTest : public SetupFixture
{
  protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        ASSERT_TRUE(m_server.Start());
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
        ASSERT_EQ(SQL_SUCCESS, SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER));
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    }
    void TearDown() override
    {
        if (SQL_NULL_HDBC != m_connection)
        {
            SQLDisconnect(m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        }
        if (SQL_NULL_HENV != m_environment)
            SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        m_server.Stop();
        SetupFixture::TearDown();
    }

    SQLRETURN Connect(SQLHWND in_window, const std::string& in_text, SQLUSMALLINT in_completion)
    {
        std::u16string text = U16(in_text);
        SQLWCHAR output[1024] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLDriverConnectW(m_connection, in_window, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                              output, 1024, &length, in_completion);
        m_output = Utf8(output, static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
        return result;
    }

    // The connection's diagnostics as "STATE message" lines.
    std::vector<std::string> Diagnostics()
    {
        std::vector<std::string> records;
        for (SQLSMALLINT record = 1;; ++record)
        {
            SQLWCHAR state[6] = {0};
            SQLINTEGER native = 0;
            SQLWCHAR message[1024] = {0};
            SQLSMALLINT length = 0;
            if (SQL_SUCCESS !=
                SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, record, state, &native, message, 1024, &length))
                break;
            records.push_back(Utf8(state, 5) + " " + Utf8(message, static_cast<std::size_t>(length)));
        }
        return records;
    }

    std::string Port() const { return std::to_string(m_server.GetPort()); }

    VelmoTest::TrinoTestServer m_server;
    TestUtils::ScriptedDialogHost m_host;
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    std::string m_output;
};

TEST_F(PromptThroughTheODBCLayerTest, TheDialogCompletesTheSettingsWhileASetupConnectionOpens)
{
    ASSERT_NE(nullptr, PRSetupConnection::GetOdbcFunctions());
    // What the Catalog list does first, while the prompting connect runs: a set-up connection of its own (a
    // new environment and connection through the ODBC layer's bodies), connected to the server and closed.
    std::string setupConnection = "not run";
    const TestUtils::DialogAction openSetupConnection =
        [&](TestUtils::MemoryDialogView&, DriverSupport::IDSDialogPresenter&)
    {
        try
        {
            PRSetupConnection connection;
            connection.Connect(W("Driver={Quintaris};UID=alice;Host={127.0.0.1};Port={" + Port() + "}"));
            connection.Close();
            setupConnection = "connected";
        }
        catch (const Support::ErrorException& exception)
        {
            setupConnection = exception.GetMessageKeyOrText().GetAsUTF8();
        }
    };
    m_host.Script(Dialog::DIALOG_ID, {Type(Dialog::ID_HOST, "127.0.0.1"), Type(Dialog::ID_PORT, Port()),
                                      Type(Dialog::ID_SCHEMA, "a;b"), openSetupConnection,
                                      Click(DriverSupport::DS_DIALOG_ID_OK)});
    const SQLRETURN result =
        Connect(WINDOW, "DRIVER={Quintaris};UID=alice;ExtraCredentials=k:v;Host=old.example;TimeZoneID={UTC}",
                SQL_DRIVER_PROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << ::testing::PrintToString(Diagnostics());
    ASSERT_EQ(std::vector<std::int32_t>{Dialog::DIALOG_ID}, m_host.m_shown);
    EXPECT_EQ("connected", setupConnection);
    // The connection dialog: caption, no name, description, Test or Logging.
    TestUtils::MemoryDialogView& initial = m_host.m_initial.at(0);
    EXPECT_NE(std::string::npos,
              initial.m_texts[DriverSupport::DS_DIALOG_ID_CAPTION].GetAsUTF8().find("Connection Dialog"));
    EXPECT_FALSE(initial.IsEnabled(Dialog::ID_DSN));
    EXPECT_FALSE(initial.IsEnabled(Dialog::ID_DESCRIPTION));
    EXPECT_FALSE(initial.IsVisible(Dialog::ID_TEST));
    EXPECT_FALSE(initial.IsVisible(Dialog::ID_LOGGING_OPTIONS));
    EXPECT_EQ("alice", initial.GetText(Dialog::ID_USER).GetAsUTF8());
    // The output connection string holds what the dialog set (a changed value replacing the application's),
    // keeps the spelling of what it left alone, and not the defaults it did not touch.
    EXPECT_EQ(std::string::npos, m_output.find("old.example")) << m_output;
    EXPECT_NE(std::string::npos, m_output.find("TimeZoneID={UTC}")) << m_output;
    EXPECT_NE(std::string::npos, m_output.find("Host=127.0.0.1")) << m_output;
    EXPECT_NE(std::string::npos, m_output.find("Port=" + Port())) << m_output;
    EXPECT_NE(std::string::npos, m_output.find("UID=alice")) << m_output;
    EXPECT_NE(std::string::npos, m_output.find("Schema={a;b};")) << m_output;
    EXPECT_EQ(std::string::npos, m_output.find("MaxDefaultVarCharLength")) << m_output;
    // A further secret leaves the dialog protected: removed in clear, present encrypted.
    EXPECT_EQ(std::string::npos, m_output.find("k:v")) << m_output;
    const std::size_t encrypted = m_output.find("EncryptedExtraCredentials=");
    ASSERT_NE(std::string::npos, encrypted) << m_output;
    std::string value = m_output.substr(encrypted + 26);
    value = value.substr(0, value.find(';'));
    if (!value.empty() && ('{' == value.front()))
        value = value.substr(1, value.size() - 2);
    EXPECT_EQ("k:v", Decrypted(value).first);

    // The connection works.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
    std::u16string query = u"SELECT 1";
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(query.data()), SQL_NTS)));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

TEST_F(PromptThroughTheODBCLayerTest, CancelIsNoDataAndTheConnectionStaysUsable)
{
    m_host.Script(Dialog::DIALOG_ID,
                  {Type(Dialog::ID_HOST, "127.0.0.1"), Click(DriverSupport::DS_DIALOG_ID_CANCEL)});
    EXPECT_EQ(SQL_NO_DATA, Connect(WINDOW, "DRIVER={Quintaris};UID=alice", SQL_DRIVER_PROMPT));
    // Still allocated and unconnected: a connect without a prompt succeeds.
    EXPECT_TRUE(SQL_SUCCEEDED(
        Connect(nullptr, "DRIVER={Quintaris};UID=alice;Host=127.0.0.1;Port=" + Port(), SQL_DRIVER_NOPROMPT)))
        << ::testing::PrintToString(Diagnostics());
}

TEST_F(PromptThroughTheODBCLayerTest, NoWindowOrADialogThatCantBeMadeIsIM008)
{
    // No window: no dialog is even tried.
    EXPECT_EQ(SQL_ERROR, Connect(nullptr, "DRIVER={Quintaris};UID=alice", SQL_DRIVER_PROMPT));
    std::vector<std::string> records = Diagnostics();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ("IM008", records.back().substr(0, 5)) << ::testing::PrintToString(records);
    EXPECT_TRUE(m_host.m_shown.empty());

    // The host says it can, then fails to make the dialog.
    m_host.m_isRunModalFailing = true;
    EXPECT_EQ(SQL_ERROR, Connect(WINDOW, "DRIVER={Quintaris};UID=alice", SQL_DRIVER_PROMPT));
    records = Diagnostics();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ("IM008", records.back().substr(0, 5)) << ::testing::PrintToString(records);
    EXPECT_NE(std::string::npos, records.back().find("could not be created")) << records.back();
}
// The set-up connection over the Trino driver: a catalog name of 600 characters, longer than the list's read
// buffer, comes whole, beside the seed's catalogs.
TEST_F(PromptThroughTheODBCLayerTest, TheSetupConnectionListsLongCatalogNamesWhole)
{
    const std::string long600(600, 'n');
    ASSERT_TRUE(m_server.Configure("{\"extra_catalogs\": [\"" + long600 + "\"]}"));
    PRSetupConnection connection;
    connection.Connect(W(("DRIVER={Quintaris};UID=alice;Host=127.0.0.1;Port=" + Port()).c_str()));
    std::vector<std::string> catalogs;
    for (const velmo_wstring& name : connection.GetCatalogs())
        catalogs.push_back(name.GetAsUTF8());
    connection.Close();
    EXPECT_NE(catalogs.end(), std::find(catalogs.begin(), catalogs.end(), long600));
    EXPECT_NE(catalogs.end(), std::find(catalogs.begin(), catalogs.end(), "tpch"));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest
