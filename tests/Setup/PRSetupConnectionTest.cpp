// The main dialog's set-up connection: over a scripted ODBC table (names in pieces after 01004, with and
// without a total, NULLs, failures and what stays allocated), and over the ODBC layer's own bodies with the
// test DSI driver, whose catalog list holds a 600-character name and a NULL.

#include "Core/PRConstants.h"
#include "DSI/SharedSingletonManager.h"
#include "Setup/PRSetupConnection.h"
#include "Support/Exceptions/ErrorException.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestUtils/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::Ravori::PRSetupConnectionTestFile
{
namespace
{
using Support::velmo_wstring;
using TestUtils::W;

// The scripted ODBC layer: one result set of names (nullopt: NULL), served in pieces as SQLGetData does.
struct ScriptedOdbc
{
    std::vector<std::optional<std::u16string>> m_names;
    bool m_isNoTotal = false;
    bool m_isConnectRefused = false;
    bool m_isFetchFailing = false;
    std::u16string m_connectionString;
    std::vector<SQLLEN> m_bufferLengths;
    std::vector<std::string> m_calls;
    int m_open = 0;
    // The reading position.
    bool m_isStarted = false;
    std::size_t m_row = 0;
    std::size_t m_offset = 0;
    bool m_isColumnDone = false;
};
ScriptedOdbc* s_odbc = nullptr;

SQLHANDLE Handle(std::uintptr_t in_value)
{
    return reinterpret_cast<SQLHANDLE>(in_value);
}

SQLRETURN AllocHandle(SQLSMALLINT in_type, SQLHANDLE, SQLHANDLE* out_handle)
{
    s_odbc->m_calls.push_back("alloc " + std::to_string(in_type));
    ++s_odbc->m_open;
    *out_handle = Handle(static_cast<std::uintptr_t>(in_type));
    return SQL_SUCCESS;
}
SQLRETURN SetEnvAttr(SQLHENV, SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER)
{
    return ((SQL_ATTR_ODBC_VERSION == in_attribute) && (SQL_OV_ODBC3 == reinterpret_cast<SQLLEN>(in_value)))
               ? SQL_SUCCESS
               : SQL_ERROR;
}
SQLRETURN DriverConnectW(SQLHDBC, SQLHWND in_window, SQLWCHAR* in_text, SQLSMALLINT in_length, SQLWCHAR*,
                         SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT in_completion)
{
    EXPECT_EQ(nullptr, in_window);
    EXPECT_EQ(SQL_NTS, in_length);
    EXPECT_EQ(SQL_DRIVER_NOPROMPT, in_completion);
    s_odbc->m_connectionString = reinterpret_cast<const char16_t*>(in_text);
    return s_odbc->m_isConnectRefused ? SQL_ERROR : SQL_SUCCESS;
}
SQLRETURN TablesW(SQLHSTMT, SQLWCHAR* in_catalog, SQLSMALLINT, SQLWCHAR* in_schema, SQLSMALLINT, SQLWCHAR*,
                  SQLSMALLINT, SQLWCHAR* in_types, SQLSMALLINT)
{
    EXPECT_EQ(nullptr, in_types);
    s_odbc->m_calls.push_back(
        "tables " + velmo_wstring(std::u16string(reinterpret_cast<char16_t*>(in_catalog))).GetAsUTF8() + "/" +
        velmo_wstring(std::u16string(reinterpret_cast<char16_t*>(in_schema))).GetAsUTF8());
    s_odbc->m_row = 0;
    s_odbc->m_isStarted = false;
    return SQL_SUCCESS;
}
SQLRETURN Fetch(SQLHSTMT)
{
    if (s_odbc->m_isFetchFailing)
        return SQL_ERROR;
    if (s_odbc->m_isStarted)
        ++s_odbc->m_row;
    s_odbc->m_isStarted = true;
    s_odbc->m_offset = 0;
    s_odbc->m_isColumnDone = false;
    return (s_odbc->m_row < s_odbc->m_names.size()) ? SQL_SUCCESS : SQL_NO_DATA;
}
SQLRETURN GetData(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT in_type, SQLPOINTER out_value, SQLLEN in_bufferLength,
                  SQLLEN* out_indicator)
{
    EXPECT_EQ(SQL_C_WCHAR, in_type);
    s_odbc->m_bufferLengths.push_back(in_bufferLength);
    const std::optional<std::u16string>& name = s_odbc->m_names.at(s_odbc->m_row);
    if (s_odbc->m_isColumnDone)
        return SQL_NO_DATA;
    if (!name)
    {
        *out_indicator = SQL_NULL_DATA;
        s_odbc->m_isColumnDone = true;
        return SQL_SUCCESS;
    }
    const std::u16string rest = name->substr(s_odbc->m_offset);
    const std::size_t capacity = static_cast<std::size_t>(in_bufferLength) / 2 - 1;
    const std::size_t count = std::min(capacity, rest.size());
    char16_t* buffer = static_cast<char16_t*>(out_value);
    rest.copy(buffer, count);
    buffer[count] = u'\0';
    const bool isTruncated = count < rest.size();
    *out_indicator =
        (isTruncated && s_odbc->m_isNoTotal) ? SQL_NO_TOTAL : static_cast<SQLLEN>(rest.size() * 2);
    s_odbc->m_offset += count;
    s_odbc->m_isColumnDone = !isTruncated;
    return isTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}
SQLRETURN GetDiagRecW(SQLSMALLINT in_type, SQLHANDLE, SQLSMALLINT in_record, SQLWCHAR* out_state, SQLINTEGER*,
                      SQLWCHAR* out_message, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    EXPECT_EQ(1, in_record);
    EXPECT_EQ(512, in_bufferLength);
    const std::u16string text =
        (SQL_HANDLE_DBC == in_type) ? u"[Velmo] no such host" : u"[Velmo] fetch failed";
    std::u16string(u"HY000").copy(reinterpret_cast<char16_t*>(out_state), 5);
    out_state[5] = 0;
    text.copy(reinterpret_cast<char16_t*>(out_message), text.size());
    out_message[text.size()] = 0;
    *out_length = static_cast<SQLSMALLINT>(text.size());
    return SQL_SUCCESS;
}
SQLRETURN Disconnect(SQLHDBC)
{
    s_odbc->m_calls.push_back("disconnect");
    return SQL_SUCCESS;
}
SQLRETURN FreeHandle(SQLSMALLINT in_type, SQLHANDLE)
{
    s_odbc->m_calls.push_back("free " + std::to_string(in_type));
    --s_odbc->m_open;
    return SQL_SUCCESS;
}

constexpr PRSetupOdbcFunctions SCRIPTED = {&AllocHandle, &SetEnvAttr,  &DriverConnectW, &TablesW,   &Fetch,
                                           &GetData,     &GetDiagRecW, &Disconnect,     &FreeHandle};

class PRSetupConnectionTest : public ::testing::Test
{
  protected:
    void SetUp() override { s_odbc = &m_odbc; }
    void TearDown() override { s_odbc = nullptr; }

    static std::vector<std::string> Utf8(const std::vector<velmo_wstring>& in_names)
    {
        std::vector<std::string> names;
        for (const velmo_wstring& name : in_names)
            names.push_back(name.GetAsUTF8());
        return names;
    }

    ScriptedOdbc m_odbc;
};

TEST_F(PRSetupConnectionTest, NamesLongerThanTheBufferComeWholeAndNullsAreLeftOut)
{
    const std::u16string long600(600, u'\u00e9');
    const std::u16string exact511(511, u'b');
    const std::u16string over512(512, u'c');
    for (bool isNoTotal : {false, true})
    {
        m_odbc = ScriptedOdbc();
        m_odbc.m_isNoTotal = isNoTotal;
        m_odbc.m_names = {u"memory", std::nullopt, long600, exact511, over512, u"", u"system"};
        {
            PRSetupConnection connection(&SCRIPTED);
            connection.Connect(W("Driver={T};Host={h}"));
            EXPECT_EQ(u"Driver={T};Host={h}", m_odbc.m_connectionString);
            const std::vector<velmo_wstring> names = connection.GetCatalogs();
            ASSERT_EQ(6u, names.size()) << isNoTotal;
            EXPECT_EQ(u"memory", names[0].GetAsU16String());
            EXPECT_EQ(long600, names[1].GetAsU16String());
            EXPECT_EQ(exact511, names[2].GetAsU16String());
            EXPECT_EQ(over512, names[3].GetAsU16String());
            EXPECT_EQ(u"", names[4].GetAsU16String());
            EXPECT_EQ(u"system", names[5].GetAsU16String());
        }
        // Every read into the 1,024-byte buffer; everything freed.
        for (SQLLEN length : m_odbc.m_bufferLengths)
            EXPECT_EQ(1024, length);
        EXPECT_EQ(0, m_odbc.m_open);
        EXPECT_EQ(std::vector<std::string>({"alloc 1", "alloc 2", "alloc 3", "tables %/", "free 3",
                                            "disconnect", "free 2", "free 1"}),
                  m_odbc.m_calls);
    }

    // Schemas: column 2 with the schema pattern.
    m_odbc = ScriptedOdbc();
    m_odbc.m_names = {u"default", std::nullopt};
    PRSetupConnection connection(&SCRIPTED);
    connection.Connect(W("Host={h}"));
    EXPECT_EQ(std::vector<std::string>{"default"}, Utf8(connection.GetSchemas()));
    EXPECT_EQ("tables /%", m_odbc.m_calls.at(3));
    connection.Close();
    EXPECT_EQ(0, m_odbc.m_open);
}

TEST_F(PRSetupConnectionTest, FailuresCarryTheFirstDiagnosticAndFreeWhatWasAllocated)
{
    m_odbc.m_isConnectRefused = true;
    PRSetupConnection connection(&SCRIPTED);
    try
    {
        connection.Connect(W("Host={h}"));
        ADD_FAILURE() << "no error";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ("PRConnectionError", exception.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(PR_ERROR, exception.GetComponentId());
        ASSERT_EQ(1u, exception.GetMessageParams().size());
        EXPECT_EQ("[Velmo] no such host", exception.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_EQ(0, m_odbc.m_open);

    m_odbc = ScriptedOdbc();
    m_odbc.m_names = {u"a"};
    m_odbc.m_isFetchFailing = true;
    connection.Connect(W("Host={h}"));
    try
    {
        connection.GetSchemas();
        ADD_FAILURE() << "no error";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ("PRSchemaError", exception.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ("[Velmo] fetch failed", exception.GetMessageParams().at(0).GetAsUTF8());
    }
    // The statement was freed before the error left; the connection stays until Close.
    EXPECT_EQ(2, m_odbc.m_open);
    connection.Close();
    EXPECT_EQ(0, m_odbc.m_open);

    // Without the library's table nothing can be opened.
    PRSetupConnection none(nullptr);
    if (nullptr == PRSetupConnection::GetOdbcFunctions())
    {
        try
        {
            none.Connect(W("Host={h}"));
            ADD_FAILURE() << "no error";
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_EQ("PRConnectionErrorGen", exception.GetMessageKeyOrText().GetAsUTF8());
        }
    }
}

TEST_F(PRSetupConnectionTest, TheOdbcLayersOwnBodiesGiveWholeNames)
{
    // The driver library's table, registered when the set-up exports load.
    ASSERT_NE(nullptr, PRSetupConnection::GetOdbcFunctions());
    const std::string long600(600, 'n');
    TestDSIDriver::TestDSIDriverControl::Reset();
    TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("ExtraCatalogs", long600 + "|\\N|gr\xC3\xBC\xC3\x9F"
                                                                                    "e");
    TestDSIDriver::TestDSIDriverControl::SetDriverSwitch("ExtraSchemas", "\\N|" + long600);
    {
        PRSetupConnection connection;
        connection.Connect(W("Driver={Velmo};UID=u"));
        EXPECT_EQ(std::vector<std::string>({"cat", long600,
                                            "gr\xC3\xBC\xC3\x9F"
                                            "e"}),
                  Utf8(connection.GetCatalogs()));
        const std::vector<std::string> schemas = Utf8(connection.GetSchemas());
        EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), long600));
        EXPECT_NE(schemas.end(), std::find(schemas.begin(), schemas.end(), "sales"));
        EXPECT_EQ(schemas.end(), std::find(schemas.begin(), schemas.end(), ""));
        connection.Close();
    }
    TestDSIDriver::TestDSIDriverControl::Reset();
    // The environment is gone: the shared singletons were released.
    EXPECT_EQ(0u, DSI::SharedSingletonManager::GetInitCount());
}
} // namespace
} // namespace Velmo::Ravori::PRSetupConnectionTestFile
