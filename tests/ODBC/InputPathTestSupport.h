#pragma once
// Helpers of the input path's tests (parameter conversion, parameter sets, pushed data, executions): the
// ODBC driver over the test DSI driver with one connection, and the parameter descriptors and diagnostics of
// one statement, whose parameters the tests bind as SQLBindParameter does.

#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCTestSupport.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "Support/Exceptions/SQLState.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace Velmo::ODBC::ODBCTest
{
// What a call threw: the SQLSTATE of its diagnostic, its key, row and column; empty when nothing.
struct Thrown
{
    std::string m_sqlState;
    std::string m_key;
    Support::velmo_row_t m_row = -1;
    std::int32_t m_column = -1;

    bool operator==(const Thrown&) const = default;
};

inline std::ostream& operator<<(std::ostream& io_stream, const Thrown& in_thrown)
{
    return io_stream << "{" << in_thrown.m_sqlState << ", " << in_thrown.m_key << ", row " << in_thrown.m_row
                     << ", column " << in_thrown.m_column << "}";
}

template <typename TBody> Thrown CatchThrown(TBody&& in_body)
{
    try
    {
        in_body();
    }
    catch (const Support::ErrorException& e)
    {
        return {Support::SQLState(e.GetDiagState()).GetState(), e.GetMessageKeyOrText().GetAsUTF8(),
                e.GetRowNumber(), e.GetColumnNumber()};
    }
    return {};
}

// One SQLBindParameter, as descriptor fields.
struct ParamBinding
{
    SQLSMALLINT m_cType = SQL_C_CHAR;
    SQLSMALLINT m_sqlType = SQL_VARCHAR;
    SQLULEN m_columnSize = 0;
    SQLPOINTER m_data = nullptr;
    SQLLEN m_bufferLength = 0;
    SQLLEN* m_octetLength = nullptr;
    SQLLEN* m_indicator = nullptr;
    SQLSMALLINT m_direction = SQL_PARAM_INPUT;
    SQLSMALLINT m_decimalDigits = 0;
};

// The fixture is also the statement the execution objects serve.
class InputPathTest : public ::testing::Test, public IExecutorStatement
{
  protected:
    explicit InputPathTest(SQLINTEGER in_odbcVersion = SQL_OV_ODBC3,
                           const std::map<std::string, std::string>& in_switches = {})
        : m_scope(std::string(), in_switches), m_odbcVersion(in_odbcVersion)
    {
    }

    void SetUp() override
    {
        Environment* environment = m_scope.AllocEnvironment(m_odbcVersion);
        SQLHANDLE handle = nullptr;
        ASSERT_EQ(SQL_SUCCESS,
                  environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &handle));
        m_connection = Driver::GetDriverUnlocked()->GetConnection(handle);
        m_dsiConnection = m_connection->GetDSIConnection();
        Support::SharedPtr<Support::IMessageSource> messages(m_dsiConnection->GetMessageSource());
        m_apd = std::make_unique<AppDescriptor>(messages, m_connection->GetLog(), false, &m_statementLock,
                                                m_connection);
        m_ipd = std::make_unique<ImplParamDescriptor>(messages, m_connection->GetLog(), &m_statementLock,
                                                      m_connection, nullptr);
        m_ird = std::make_unique<ImplRowDescriptor>(messages, m_connection->GetLog(), &m_statementLock,
                                                    m_connection, nullptr);
        m_diagnostics = std::make_unique<DiagManager>(m_dsiConnection->GetMessageSource(),
                                                      Support::velmo_wstring(), Support::velmo_wstring());
        m_diagnostics->SetODBCVersion(m_odbcVersion);
    }

    void TearDown() override
    {
        m_diagnostics.reset();
        m_ird.reset();
        m_ipd.reset();
        m_apd.reset();
    }

    // Binds parameter in_number as SQLBindParameter does.
    void Bind(std::uint16_t in_number, const ParamBinding& in_binding)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  m_apd->SQLSetDescRec(in_number, in_binding.m_cType, 0, in_binding.m_bufferLength, 0, 0,
                                       in_binding.m_data, in_binding.m_octetLength, in_binding.m_indicator))
            << FirstState(m_apd->GetDiagManager());
        ASSERT_EQ(SQL_SUCCESS, SetIPDField(in_number, SQL_DESC_CONCISE_TYPE, in_binding.m_sqlType));
        ASSERT_EQ(SQL_SUCCESS, SetIPDField(in_number, SQL_DESC_PARAMETER_TYPE, in_binding.m_direction));
        ASSERT_EQ(SQL_SUCCESS,
                  SetIPDField(in_number, SQL_DESC_LENGTH, static_cast<SQLLEN>(in_binding.m_columnSize)));
    }

    // IExecutorStatement
    AppDescriptor* GetAPD() override { return m_apd.get(); }
    ImplParamDescriptor* GetIPD() override { return m_ipd.get(); }
    ImplRowDescriptor* GetIRD() override { return m_ird.get(); }
    DiagManager& GetDiagManager() override { return *m_diagnostics; }
    DSI::IStatement* GetDSIStatement() override { return m_dsiStatement; }
    DSI::IConnection* GetDSIConnection() override { return m_dsiConnection; }
    Support::ILogger* GetLog() override { return m_connection->GetLog(); }
    std::int32_t GetODBCVersion() override { return m_odbcVersion; }

    SQLRETURN SetIPDField(std::uint16_t in_number, SQLSMALLINT in_field, SQLLEN in_value)
    {
        return m_ipd->SQLSetDescFieldW(in_number, in_field, reinterpret_cast<SQLPOINTER>(in_value), 0);
    }

    // SQL_ATTR_PARAMSET_SIZE and SQL_ATTR_PARAM_OPERATION_PTR (null: none).
    void SetParamSetSize(SQLULEN in_size, SQLUSMALLINT* in_operations = nullptr)
    {
        ASSERT_EQ(SQL_SUCCESS,
                  m_apd->SQLSetDescFieldW(0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_size), 0));
        ASSERT_EQ(SQL_SUCCESS, m_apd->SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, in_operations, 0));
    }

    static std::string FirstState(DiagManager& io_diagnostics)
    {
        const std::vector<std::string> states = ReadStates(io_diagnostics);
        return states.empty() ? std::string() : states.front();
    }

    std::vector<std::string> States() { return ReadStates(*m_diagnostics); }

    DriverScope m_scope;
    SQLINTEGER m_odbcVersion;
    Connection* m_connection = nullptr;
    DSI::IConnection* m_dsiConnection = nullptr;
    Support::CriticalSection m_statementLock;
    std::unique_ptr<AppDescriptor> m_apd;
    std::unique_ptr<ImplParamDescriptor> m_ipd;
    std::unique_ptr<ImplRowDescriptor> m_ird;
    std::unique_ptr<DiagManager> m_diagnostics;
    DSI::IStatement* m_dsiStatement = nullptr;
};
} // namespace Velmo::ODBC::ODBCTest
