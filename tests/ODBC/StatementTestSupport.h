#pragma once
// Statements of the ODBC layer's in-process tests: allocated on connections of the test DSI driver and
// registered as the driver registers them, freed at the end of the test.

#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/ODBCTestSupport.h"
#include "ODBC/Statement/Statement.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmo::ODBC::ODBCTest
{
class StatementFixture : public ::testing::Test
{
  protected:
    explicit StatementFixture(SQLINTEGER in_odbcVersion = SQL_OV_ODBC3) : m_odbcVersion(in_odbcVersion) {}

    void SetUp() override
    {
        m_connection = AllocConnection(m_scope.AllocEnvironment(m_odbcVersion));
        m_statement = AllocStatement(m_connection);
    }

    void TearDown() override
    {
        for (auto [connection, statement] : m_statements)
        {
            Driver::GetDriverUnlocked()->UnregisterStatement(statement->GetHandle());
            connection->DeleteStatement(statement);
        }
    }

    Connection* AllocConnection(Environment* in_environment)
    {
        SQLHANDLE handle = nullptr;
        EXPECT_EQ(SQL_SUCCESS,
                  in_environment->SQLAllocHandle(SQL_HANDLE_DBC, in_environment->GetHandle(), &handle));
        return Driver::GetDriverUnlocked()->GetConnection(handle);
    }

    Statement* AllocStatement(Connection* in_connection)
    {
        Statement* statement = new Statement(in_connection);
        Driver::GetDriverUnlocked()->RegisterStatement(statement);
        in_connection->AddStatement(statement);
        m_statements.emplace_back(in_connection, statement);
        return statement;
    }

    // Connects the connection to the test data source, as an application's SQLDriverConnect does; the
    // connection's own functions (the catalog functions among them) then reach its statements.
    void ConnectToDataSource(Connection* in_connection)
    {
        char16_t text[] = u"DRIVER=x";
        ASSERT_EQ(SQL_SUCCESS,
                  in_connection->SQLDriverConnectW(nullptr, reinterpret_cast<SQLWCHAR*>(text), SQL_NTS,
                                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }

    ExplicitAppDescriptor* AllocExplicit(Connection* in_connection)
    {
        auto* descriptor =
            new ExplicitAppDescriptor(Support::SharedPtr<Support::IMessageSource>(
                                          in_connection->GetDSIConnection()->GetMessageSource()),
                                      in_connection->GetLog(), in_connection);
        Driver::GetDriverUnlocked()->RegisterAppDescriptor(descriptor);
        in_connection->AddExplicitAppDescriptor(descriptor);
        return descriptor;
    }

    void FreeExplicit(Connection* in_connection, AppDescriptor* in_descriptor)
    {
        Driver::GetDriverUnlocked()->UnregisterAppDescriptor(in_descriptor->GetHandle());
        in_connection->DeleteExplicitAppDescriptor(in_descriptor);
    }

    // The SQLSTATEs of the records of the statement (the fixture's when none is given).
    std::vector<std::string> States(Statement* in_statement = nullptr)
    {
        return ReadStates(((nullptr == in_statement) ? m_statement : in_statement)->GetDiagManager());
    }

    DriverScope m_scope;
    SQLINTEGER m_odbcVersion;
    Connection* m_connection = nullptr;
    Statement* m_statement = nullptr;
    std::vector<std::pair<Connection*, Statement*>> m_statements;
};
} // namespace Velmo::ODBC::ODBCTest
