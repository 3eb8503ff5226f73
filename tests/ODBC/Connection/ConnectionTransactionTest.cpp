// Transactions of a connection of the test DSI driver: begun in manual-commit mode, ended by SQLEndTran on
// the connection or the environment, reported by the DSI connection itself, refused where the data source has
// none, and the suspended state a failed commit leaves.

#include "ConnectionTestSupport.h"

#include "DSI/ITransactionEvents.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::ODBC::ConnectionTest::ConnectionTransactionTestFile
{
namespace TransactionTest
{
using namespace Support;

constexpr char MANUAL_COMMIT[] = "DRIVER=x;ConnectionProperty.136=2";

// A connected connection with autocommit off.
void ConnectInManualCommit(ConnectionScope& io_scope, const std::string& in_extra = "")
{
    ASSERT_EQ(SQL_SUCCESS, io_scope.DriverConnect(MANUAL_COMMIT + in_extra));
    ASSERT_EQ(SQL_SUCCESS, io_scope.SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    TestDSIDriverControl::ClearCalls();
}

std::vector<std::string> TransactionCalls()
{
    std::vector<std::string> calls;
    for (const char* name :
         {"TestConnection::BeginTransaction", "TestConnection::Commit", "TestConnection::Rollback"})
    {
        for (const std::string& call : CallsStartingWith(name))
            calls.push_back(call);
    }
    return calls;
}

TEST(ConnectionTransactionTest, AutocommitNeedsNoTransaction)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect(MANUAL_COMMIT));
    EXPECT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_FALSE(scope.Get().IsInTransaction());
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_TRUE(TransactionCalls().empty());
}

TEST(ConnectionTransactionTest, CommitAndRollbackReachTheDataSource)
{
    ConnectionScope scope;
    ConnectInManualCommit(scope);
    // Without a transaction there is nothing to end.
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_TRUE(TransactionCalls().empty());

    ASSERT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(6, scope.State());
    // A transaction is open: the connection cannot disconnect, nor change some attributes.
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLDisconnect());
    EXPECT_EQ(std::vector<std::string>{"25000"}, scope.States());
    EXPECT_EQ(SQL_ERROR, scope.SetAttribute(SQL_ATTR_TXN_ISOLATION, SQL_TXN_SERIALIZABLE));
    EXPECT_EQ(std::vector<std::string>{"HY011"}, scope.States());
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLEndTran(SQL_HANDLE_DBC, 7));
    EXPECT_EQ(std::vector<std::string>{"HY012"}, scope.States());

    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_EQ(4, scope.State());
    ASSERT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(SQL_SUCCESS, scope.GetEnvironment().SQLEndTran(SQL_ROLLBACK));
    EXPECT_FALSE(scope.Get().IsInTransaction());
    // Autocommit on commits an open transaction first.
    ASSERT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(SQL_SUCCESS, scope.SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    EXPECT_FALSE(scope.Get().IsInTransaction());
    EXPECT_EQ(
        (std::vector<std::string>{"TestConnection::BeginTransaction", "TestConnection::BeginTransaction",
                                  "TestConnection::BeginTransaction", "TestConnection::Commit",
                                  "TestConnection::Commit", "TestConnection::Rollback"}),
        TransactionCalls());
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLDisconnect());
}

TEST(ConnectionTransactionTest, WithoutTransactionSupportNoneBegins)
{
    // Autocommit was switched off while the data source had transactions; now it has none.
    ConnectionScope scope;
    ConnectInManualCommit(scope);
    ASSERT_EQ(SQL_SUCCESS, scope.Get().SQLDisconnect());
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect("DRIVER=x;ConnectionProperty.136=0"));
    EXPECT_FALSE(scope.Get().GetTransactionManager().IsAutoCommit());
    EXPECT_FALSE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(std::vector<std::string>{"HYC00"}, scope.States());
    EXPECT_FALSE(scope.Get().IsInTransaction());
    EXPECT_TRUE(TransactionCalls().empty());
}

TEST(ConnectionTransactionTest, AFailedCommitSuspendsTheTransactionAndDisconnectIsStillAllowed)
{
    ConnectionScope scope;
    ConnectInManualCommit(scope, ";FailCommit=1");
    ASSERT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_EQ(std::vector<std::string>{"40001"}, scope.States());
    EXPECT_TRUE(scope.Get().IsInTransaction());
    EXPECT_TRUE(scope.Get().GetTransactionManager().IsAbandonable());
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLDisconnect());
    EXPECT_EQ(2, scope.State());
    EXPECT_TRUE(scope.Get().GetTransactionManager().IsAutoCommit());
}

// Against a data source that runs one transaction at a time: a transaction whose end failed holds the others
// back only until its connection disconnects (which rolls it back once more) or goes; either way the
// environment no longer counts it.
TEST(ConnectionTransactionTest, AnAbandonedTransactionIsGivenBackToTheEnvironment)
{
    ConnectionScope scope;
    ConnectInManualCommit(scope, ";FailCommit=1;ConnectionProperty.87=N");
    Connection* other = scope.AllocConnection();
    std::u16string text = Wide(std::string(MANUAL_COMMIT) + ";ConnectionProperty.87=N");
    ASSERT_EQ(SQL_SUCCESS, other->SQLDriverConnectW(nullptr, WidePointer(text), SQL_NTS, nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT));
    ASSERT_EQ(SQL_SUCCESS, other->SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, 0));

    ASSERT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(SQL_ERROR, scope.Get().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_FALSE(other->BeginTransaction(nullptr));
    TestDSIDriverControl::ClearCalls();
    EXPECT_EQ(SQL_SUCCESS, scope.Get().SQLDisconnect());
    EXPECT_EQ(std::vector<std::string>{"TestConnection::Rollback"}, TransactionCalls());
    EXPECT_FALSE(scope.Get().IsInTransaction());
    ClearDiagnostics(other->GetDiagManager());
    EXPECT_TRUE(other->BeginTransaction(nullptr));

    // A connection that goes with its transaction open gives it back too.
    Connection* third = scope.AllocConnection();
    ASSERT_EQ(SQL_SUCCESS, third->SQLDriverConnectW(nullptr, WidePointer(text), SQL_NTS, nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT));
    ASSERT_EQ(SQL_SUCCESS, third->SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, 0));
    EXPECT_FALSE(third->BeginTransaction(nullptr));
    ASSERT_EQ(SQL_SUCCESS, scope.GetEnvironment().SQLFreeHandle(SQL_HANDLE_DBC, other->GetHandle()));
    EXPECT_TRUE(third->BeginTransaction(nullptr));
}

TEST(ConnectionTransactionTest, AFailedBeginLeavesNoTransactionAndTheNextOneBegins)
{
    ConnectionScope scope;
    ConnectInManualCommit(scope, ";FailBegin=1;ConnectionProperty.87=N");
    EXPECT_FALSE(scope.Get().BeginTransaction(nullptr));
    const std::vector<ODBCTest::DiagRecordText> records = scope.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("begin refused", records[0].m_message);
    EXPECT_FALSE(scope.Get().IsInTransaction());
    // The undone begin left the environment's count as it was: another connection may begin.
    Connection* other = scope.AllocConnection();
    std::u16string text = Wide(std::string(MANUAL_COMMIT) + ";ConnectionProperty.87=N");
    ASSERT_EQ(SQL_SUCCESS, other->SQLDriverConnectW(nullptr, WidePointer(text), SQL_NTS, nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT));
    ASSERT_EQ(SQL_SUCCESS, other->SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, 0));
    EXPECT_TRUE(other->BeginTransaction(nullptr));
    // With one transaction open in the environment, a second is refused.
    ClearDiagnostics(scope.Get().GetDiagManager());
    EXPECT_FALSE(scope.Get().BeginTransaction(nullptr));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, scope.States());
    ASSERT_EQ(SQL_SUCCESS, other->SQLEndTran(SQL_HANDLE_DBC, SQL_ROLLBACK));
    // The failed begin did not leave the connection waiting to tell its statements about an end.
    EXPECT_TRUE(scope.Get().BeginTransaction(nullptr));
    EXPECT_TRUE(scope.Get().IsInTransaction());
}

TEST(ConnectionTransactionTest, TheDataSourceReportsTransactionsItBeganOrEnded)
{
    ConnectionScope scope;
    ASSERT_EQ(SQL_SUCCESS, scope.DriverConnect(MANUAL_COMMIT));
    DSI::ITransactionEvents* events = scope.Get().GetDSIConnection()->GetTransactionEventsListener();
    ASSERT_EQ(&scope.Get().GetTransactionManager(), events);

    events->NotifyBegin();
    EXPECT_EQ(6, scope.State());
    EXPECT_EQ("InvalidTransState", TestUtils::Capture([&] { events->NotifyBegin(); }).key);
    events->NotifyCommit(false);
    EXPECT_EQ(4, scope.State());
    // The end is told to the statements before another transaction may begin.
    EXPECT_EQ("InvalidTransState", TestUtils::Capture([&] { events->NotifyBegin(); }).key);
    scope.Get().NotifyStatementsOfTransactionEnd();
    events->NotifyBegin();
    events->NotifyRollback(true);
    EXPECT_EQ("InvalidTransState", TestUtils::Capture([&] { events->NotifyRollback(false); }).key);
    EXPECT_TRUE(TransactionCalls().empty());
}
} // namespace TransactionTest
} // namespace Velmo::ODBC::ConnectionTest::ConnectionTransactionTestFile
