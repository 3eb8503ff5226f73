#include "ODBC/Statement/Statement.h"

#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IResult.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/StatementTestSupport.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::StatementTestFile
{
namespace
{
using namespace Support;
using ODBCTest::TestDSIDriverControl;

std::u16string U16(const char* in_text)
{
    return std::u16string(in_text, in_text + std::char_traits<char>::length(in_text));
}

class StatementTest : public ODBCTest::StatementFixture
{
  protected:
    SQLSMALLINT DescriptorCount(Descriptor* in_descriptor)
    {
        CriticalSectionLock lock(in_descriptor->GetLock());
        SQLSMALLINT count = -1;
        in_descriptor->GetHeaderField(SQL_DESC_COUNT, &count, nullptr);
        return count;
    }
};

struct CallCase
{
    const char* m_name;
    std::function<SQLRETURN(Statement&)> m_call;
    SQLRETURN m_result;
    // The single record posted; empty for none.
    const char* m_sqlState;
};

TEST_F(StatementTest, AllocatedStatementAnswersEveryFunctionAsTheStateMachineSays)
{
    SQLSMALLINT count = 0;
    SQLLEN length = 0;
    SQLULEN size = 0;
    SQLPOINTER value = nullptr;
    char16_t text[16] = u"SELECT 1";
    SQLWCHAR* sql = reinterpret_cast<SQLWCHAR*>(text);
    std::vector<Variant> arguments;
    const std::vector<CallCase> cases = {
        {"SQLExecute", [](Statement& s) { return s.SQLExecute(); }, SQL_ERROR, "HY010"},
        {"SQLFetch", [](Statement& s) { return s.SQLFetch(); }, SQL_ERROR, "HY010"},
        {"SQLFetchScroll", [](Statement& s) { return s.SQLFetchScroll(SQL_FETCH_NEXT, 0); }, SQL_ERROR,
         "HY010"},
        {"SQLExtendedFetch",
         [&](Statement& s) { return s.SQLExtendedFetch(SQL_FETCH_NEXT, 0, &size, nullptr); }, SQL_ERROR,
         "HY010"},
        {"SQLNumResultCols", [&](Statement& s) { return s.SQLNumResultCols(&count); }, SQL_ERROR, "HY010"},
        {"SQLNumParams", [&](Statement& s) { return s.SQLNumParams(&count); }, SQL_ERROR, "HY010"},
        {"SQLRowCount", [&](Statement& s) { return s.SQLRowCount(&length); }, SQL_ERROR, "HY010"},
        {"SQLDescribeColW",
         [&](Statement& s)
         { return s.SQLDescribeColW(1, nullptr, 0, nullptr, &count, &size, nullptr, nullptr); },
         SQL_ERROR, "HY010"},
        {"SQLColAttributeW",
         [&](Statement& s) { return s.SQLColAttributeW(1, SQL_DESC_COUNT, nullptr, 0, nullptr, &length); },
         SQL_ERROR, "HY010"},
        {"SQLDescribeParam",
         [&](Statement& s) { return s.SQLDescribeParam(1, &count, &size, nullptr, nullptr); }, SQL_ERROR,
         "HY010"},
        {"SQLGetData", [&](Statement& s) { return s.SQLGetData(1, SQL_C_CHAR, text, 8, &length); }, SQL_ERROR,
         "HY010"},
        {"SQLSetPos", [](Statement& s) { return s.SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE); },
         SQL_ERROR, "HY010"},
        {"SQLParamData", [&](Statement& s) { return s.SQLParamData(&value); }, SQL_ERROR, "HY010"},
        {"SQLPutData", [&](Statement& s) { return s.SQLPutData(text, 2); }, SQL_ERROR, "HY010"},
        {"SQLCloseCursor", [](Statement& s) { return s.SQLCloseCursor(); }, SQL_ERROR, "24000"},
        {"SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER)",
         [&](Statement& s) { return s.SQLGetStmtAttrW(SQL_ATTR_ROW_NUMBER, &size, 0, nullptr); }, SQL_ERROR,
         "24000"},
        {"SQLMoreResults", [](Statement& s) { return s.SQLMoreResults(); }, SQL_NO_DATA, ""},
        {"SQLCancel", [](Statement& s) { return s.SQLCancel(); }, SQL_SUCCESS, ""},
        {"SQLFreeStmt(SQL_CLOSE)", [](Statement& s) { return s.SQLFreeStmt(SQL_CLOSE); }, SQL_SUCCESS, ""},
        {"SQLFreeStmt(SQL_UNBIND)", [](Statement& s) { return s.SQLFreeStmt(SQL_UNBIND); }, SQL_SUCCESS, ""},
        {"SQLFreeStmt(SQL_RESET_PARAMS)", [](Statement& s) { return s.SQLFreeStmt(SQL_RESET_PARAMS); },
         SQL_SUCCESS, ""},
        {"SQLFreeStmt(4)", [](Statement& s) { return s.SQLFreeStmt(4); }, SQL_ERROR, "HY092"},
        {"SQLExecDirectW length 0", [&](Statement& s) { return s.SQLExecDirectW(sql, 0); }, SQL_ERROR,
         "HY090"},
        {"SQLExecDirectW length -1", [&](Statement& s) { return s.SQLExecDirectW(sql, -1); }, SQL_ERROR,
         "HY090"},
        {"SQLPrepareW null text", [](Statement& s) { return s.SQLPrepareW(nullptr, SQL_NTS); }, SQL_ERROR,
         "HY009"},
        {"SQLPrepareW length -5", [&](Statement& s) { return s.SQLPrepareW(sql, -5); }, SQL_ERROR, "HY090"},
        {"SQLBindParameter buffer length -1",
         [&](Statement& s)
         { return s.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, text, -1, &length); },
         SQL_ERROR, "HY090"},
        {"SQLBindCol buffer length -1",
         [&](Statement& s) { return s.SQLBindCol(1, SQL_C_CHAR, text, -1, &length); }, SQL_ERROR, "HY090"},
        // The end of a transaction keeps the records of the application's last call.
        {"EndTransaction", [](Statement& s) { return s.EndTransaction(SQL_COMMIT, false); }, SQL_SUCCESS,
         "HY090"},
    };
    for (const CallCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_result, c.m_call(*m_statement));
        const std::vector<std::string> expected =
            (0 == *c.m_sqlState) ? std::vector<std::string>{} : std::vector<std::string>{c.m_sqlState};
        EXPECT_EQ(expected, States());
        // Still allocated: no cursor, nothing prepared, and execution is still out of sequence.
        EXPECT_FALSE(m_statement->IsCursorOpen());
        EXPECT_FALSE(m_statement->IsPrepared());
        EXPECT_EQ(nullptr, m_statement->GetQueryManager());
    }
    EXPECT_FALSE(m_connection->HasOpenCursors());
}

TEST_F(StatementTest, DefaultCursorNameIsTheFullHandleValue)
{
    const std::string expected =
        "SQL_CUR" + std::to_string(reinterpret_cast<std::uintptr_t>(m_statement->GetHandle()));
    EXPECT_EQ(expected, m_statement->GetCursorName().GetAsUTF8());
    const std::vector<std::string> calls = TestDSIDriverControl::GetCalls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "TestStatement::SetCursorName " + expected));

    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLGetCursorNameW(name, 64, &length));
    EXPECT_EQ(expected, ODBCTest::ToUTF8(name));
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);

    // A short buffer: truncated text, the full length and 01004.
    SQLWCHAR shortName[4] = {};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement->SQLGetCursorNameW(shortName, 4, &length));
    EXPECT_EQ("SQL", ODBCTest::ToUTF8(shortName));
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);
    EXPECT_EQ(std::vector<std::string>{"01004"}, States());
}

TEST_F(StatementTest, CursorNamesWithAReservedPrefixAreRefusedCaseSensitively)
{
    struct NameCase
    {
        const char* m_name;
        bool m_isAccepted;
    };
    const NameCase cases[] = {
        {"SQLCURSOR1", false}, {"SQL_CUR9", false},   {"sql_cur9", true},
        {"Orders", true},      {"SQL_CURSOR", false},
    };
    velmo_wstring current = m_statement->GetCursorName();
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const TestUtils::Thrown thrown =
            TestUtils::Capture([&] { m_statement->SetCursorName(velmo_wstring(U16(c.m_name))); });
        if (c.m_isAccepted)
        {
            EXPECT_FALSE(thrown.thrown);
            current = velmo_wstring(U16(c.m_name));
        }
        else
        {
            EXPECT_EQ("CursorNameBeginWithReservedPrefix", thrown.key);
        }
        // A refused name leaves the old one in place.
        EXPECT_EQ(current.GetAsUTF8(), m_statement->GetCursorName().GetAsUTF8());
    }
}

TEST_F(StatementTest, BindColBindsAndUnbindsColumnsOfTheCurrentARD)
{
    char buffer[16] = {};
    SQLLEN indicator = 0;
    AppDescriptor* ard = m_statement->GetARD();

    EXPECT_EQ(SQL_ERROR, m_statement->SQLBindCol(0, SQL_C_CHAR, buffer, 16, &indicator));
    EXPECT_EQ(std::vector<std::string>{"HYC00"}, States());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLBindCol(1, 12345, buffer, 16, &indicator));
    EXPECT_EQ(std::vector<std::string>{"HYC00"}, States());
    EXPECT_EQ(0, DescriptorCount(ard));

    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindCol(3, SQL_C_CHAR, buffer, 16, &indicator));
    EXPECT_EQ(3, DescriptorCount(ard));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindCol(1, SQL_C_WCHAR, buffer, 16, &indicator));
    EXPECT_EQ(3, DescriptorCount(ard));
    // A null target unbinds, whatever the type; the count falls to the highest record left.
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindCol(3, 12345, nullptr, 0, nullptr));
    EXPECT_EQ(1, DescriptorCount(ard));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_UNBIND));
    EXPECT_EQ(0, DescriptorCount(ard));
}

TEST_F(StatementTest, BindParameterFillsTheAPDAndIPDOrLeavesBothAsTheyWere)
{
    char buffer[16] = {};
    SQLLEN indicator = 0;
    AppDescriptor* apd = m_statement->GetAPD();
    Descriptor* ipd = m_statement->GetIPD();
    struct Refusal
    {
        const char* m_name;
        SQLSMALLINT m_direction;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLPOINTER m_value;
        SQLLEN m_bufferLength;
        const char* m_sqlState;
    };
    for (const Refusal& r : std::vector<Refusal>{
             {"unknown C type", SQL_PARAM_INPUT, 12345, SQL_VARCHAR, buffer, 16, "HY003"},
             {"unknown SQL type", SQL_PARAM_INPUT, SQL_C_CHAR, 12345, buffer, 16, "HY004"},
             {"no conversion", SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_INTEGER, buffer, 16, "07006"},
             {"output without a buffer", SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, nullptr, 10, "HY009"}})
    {
        SCOPED_TRACE(r.m_name);
        EXPECT_EQ(SQL_ERROR, m_statement->SQLBindParameter(2, r.m_direction, r.m_cType, r.m_sqlType, 10, 0,
                                                           r.m_value, r.m_bufferLength, &indicator));
        EXPECT_EQ(std::vector<std::string>{r.m_sqlState}, States());
        EXPECT_EQ(0, DescriptorCount(apd));
        EXPECT_EQ(0, DescriptorCount(ipd));
    }
    // Without a buffer length, or as input, a null value pointer is accepted.
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0,
                                                         nullptr, 0, &indicator));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 12, 0,
                                                         buffer, 16, &indicator));
    EXPECT_EQ(2, DescriptorCount(apd));
    EXPECT_EQ(2, DescriptorCount(ipd));
    SQLULEN length = 0;
    SQLPOINTER data = nullptr;
    SQLSMALLINT type = 0;
    {
        CriticalSectionLock lock(apd->GetLock());
        apd->GetNonStringField(2, SQL_DESC_DATA_PTR, &data);
        apd->GetNonStringField(2, SQL_DESC_CONCISE_TYPE, &type);
    }
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(SQL_C_CHAR, type);
    {
        CriticalSectionLock lock(ipd->GetLock());
        ipd->GetNonStringField(2, SQL_DESC_LENGTH, &length);
        ipd->GetNonStringField(2, SQL_DESC_CONCISE_TYPE, &type);
    }
    EXPECT_EQ(12u, length);
    EXPECT_EQ(SQL_VARCHAR, type);
}

TEST_F(StatementTest, CancelOfARunningCallEndsItAtItsNextCheck)
{
    TestDSIDriverControl::ClearCalls();
    {
        CancelableStatementSection section(*m_statement);
        EXPECT_TRUE(m_statement->IsCancelable());
        m_statement->CheckAndThrowCanceledOperation();

        // The running call's diagnostics stay as they are.
        m_statement->GetDiagManager().PostWarning(SQLState("01000"), ODBC_ERROR, velmo_wstring(u"GenErr1"),
                                                  std::vector<velmo_wstring>{velmo_wstring(u"w")}, -1, -1);
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement->SQLCancel());
        EXPECT_EQ(std::vector<std::string>{"01000"}, States());

        const TestUtils::Thrown thrown =
            TestUtils::Capture([&] { m_statement->CheckAndThrowCanceledOperation(); });
        EXPECT_EQ("OperationCanceled", thrown.key);
    }
    EXPECT_FALSE(m_statement->IsCancelable());
    {
        // The next section clears the cancel left over.
        CancelableStatementSection section(*m_statement);
        m_statement->CheckAndThrowCanceledOperation();
    }
    EXPECT_EQ((std::vector<std::string>{"TestStatement::NotifyCancel", "TestStatement::NotifyCancelCleared"}),
              TestDSIDriverControl::GetCalls());

    // Idle: the cancel keeps the records of the last call (and says they are there) and reaches nothing.
    EXPECT_EQ(SQL_ERROR, m_statement->SQLExecute());
    const std::vector<std::string> failed = States();
    ASSERT_FALSE(failed.empty());
    TestDSIDriverControl::ClearCalls();
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement->SQLCancel());
    EXPECT_EQ(failed, States());
    EXPECT_TRUE(TestDSIDriverControl::GetCalls().empty());
    m_statement->CheckAndThrowCanceledOperation();
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_EQ(std::vector<std::string>{"TestStatement::NotifyCancelCleared"},
              TestDSIDriverControl::GetCalls());
}

TEST_F(StatementTest, CatalogQueryManagerOwnsItsResultAndHasNothingToExecute)
{
    AutoPtr<DSI::IResult> result = m_statement->GetDataEngine()->MakeNewMetadataResult(
        DSI::DSI_TYPE_INFO_METADATA, std::vector<Variant>{Variant(short{SQL_ALL_TYPES})},
        velmo_wstring(u"\\"), velmo_wstring(u"\""), false);
    ASSERT_FALSE(result.IsNull());
    DSI::IResult* borrowed = result.Get();
    m_statement->GetIRD()->SetColumns(borrowed->GetSelectColumns());
    EXPECT_LT(0, DescriptorCount(m_statement->GetIRD()));

    m_statement->SetQueryManager(
        AutoPtr<QueryManager>(new CatalogQueryManager(std::move(result), m_statement)));
    QueryManager* manager = m_statement->GetQueryManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(borrowed, manager->GetCurrentResult());
    EXPECT_EQ(0, manager->GetNumParams());
    EXPECT_FALSE(manager->MoveToNextResult());
    EXPECT_EQ(1u, manager->GetCachedRowsetSize());
    EXPECT_EQ("NoQueryExecutor", TestUtils::Capture([&] { manager->GetQueryExecutor(); }).key);
    manager->CancelExecution(true);

    // The IRD stops describing the closed result.
    EXPECT_TRUE(m_statement->GetIRD()->IsPopulated());
    manager->CloseCursor();
    EXPECT_FALSE(m_statement->GetIRD()->IsPopulated());

    // No query manager: the data engine goes with it.
    m_statement->SetQueryManager(AutoPtr<QueryManager>());
    EXPECT_EQ(nullptr, m_statement->GetQueryManager());
}
} // namespace
} // namespace Velmo::ODBC::StatementTestFile
