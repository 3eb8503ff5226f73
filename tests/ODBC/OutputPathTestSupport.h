#pragma once
// Helpers of the output path's tests (cell converters, cursors): the ODBC driver over the test DSI driver
// with one connection, a DSI statement and a statement's diagnostics; result sets of the test driver built
// from tables; application buffers followed by guard bytes; and text in the encodings applications use.

#include "DSI/Client/IDataEngine.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/DSIStatement.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "TestDSIDriver/TestTableResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest
{
using TestDSIDriver::TestColumn;
using TestDSIDriver::TestRow;
using TestDSIDriver::TestTableResult;
using TestDSIDriver::TestValue;

// The byte a guard holds.
inline constexpr unsigned char GUARD_BYTE = 0xFF;

// A DSI statement with the standard properties; it executes nothing.
class OutputTestStatement : public DSI::DSIStatement
{
  public:
    using DSIStatement::DSIStatement;
    Support::AutoPtr<DSI::IDataEngine> CreateDataEngine() override
    {
        DSI::ThrowGeneralError(Support::velmo_wstring(u"FuncNotSupported"));
    }
};

// An application buffer of in_size bytes followed by guard bytes; all bytes start as guards.
class GuardedBuffer
{
  public:
    explicit GuardedBuffer(std::size_t in_size, std::size_t in_guardSize = 32)
        : m_bytes(in_size + in_guardSize, GUARD_BYTE), m_size(in_size)
    {
    }

    char* Data() { return reinterpret_cast<char*>(m_bytes.data()); }
    SQLLEN Size() const { return static_cast<SQLLEN>(m_size); }
    // Every byte after the buffer still holds the guard.
    bool GuardsIntact() const
    {
        for (std::size_t i = m_size; i < m_bytes.size(); ++i)
        {
            if (GUARD_BYTE != m_bytes[i])
                return false;
        }
        return true;
    }
    // The first in_count bytes.
    std::string Bytes(std::size_t in_count) const
    {
        return std::string(reinterpret_cast<const char*>(m_bytes.data()), std::min(in_count, m_size));
    }

  private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_size;
};

// UTF-8 text in an encoding.
inline std::string Encode(const std::string& in_utf8, Support::EncodingType in_encoding)
{
    return TestTableResult::EncodeText(in_utf8, in_encoding);
}

// The driver, one connection of the test DSI driver, a statement of it with its own diagnostics.
class OutputPathTest : public ::testing::Test
{
  protected:
    explicit OutputPathTest(const std::map<std::string, std::string>& in_switches = {})
        : m_scope(std::string(), in_switches)
    {
    }

    void SetUp() override
    {
        Environment* environment = m_scope.AllocEnvironment(SQL_OV_ODBC3);
        SQLHANDLE handle = nullptr;
        ASSERT_EQ(SQL_SUCCESS,
                  environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &handle));
        m_connection = Driver::GetDriverUnlocked()->GetConnection(handle);
        m_dsiConnection = m_connection->GetDSIConnection();
        m_statement = std::make_unique<OutputTestStatement>(m_dsiConnection);
        m_diagnostics = std::make_unique<DiagManager>(m_dsiConnection->GetMessageSource(),
                                                      Support::velmo_wstring(), Support::velmo_wstring());
        m_diagnostics->SetODBCVersion(SQL_OV_ODBC3);
        m_statement->SetWarningListener(m_diagnostics.get());
    }

    void TearDown() override
    {
        for (Support::AutoPtr<Support::SqlCData>& data : m_cData)
            m_dsiConnection->GetCDataPool()->Release(data);
        m_cData.clear();
        m_results.clear();
        m_diagnostics.reset();
        m_statement.reset();
    }

    // A result set over the table, kept until the test ends.
    TestTableResult* MakeResult(const std::vector<TestColumn>& in_columns,
                                const std::vector<TestRow>& in_rows)
    {
        m_results.push_back(std::make_unique<TestTableResult>(m_dsiConnection, in_columns, in_rows));
        return m_results.back().get();
    }

    // C data of the type over the buffer, from the connection's pool.
    Support::SqlCData* MakeTarget(std::int16_t in_cType, GuardedBuffer& in_buffer)
    {
        m_cData.push_back(m_dsiConnection->GetCDataPool()->Acquire(in_cType));
        Support::SqlCData* data = m_cData.back().Get();
        Retarget(data, in_buffer);
        return data;
    }

    static void Retarget(Support::SqlCData* io_data, GuardedBuffer& in_buffer)
    {
        io_data->SetBuffer(in_buffer.Data());
        io_data->SetOffset(0);
        io_data->GetMetadata()->SetOctetLength(static_cast<std::int32_t>(in_buffer.Size()));
    }

    std::vector<std::string> States() { return ReadStates(*m_diagnostics); }

    DriverScope m_scope;
    Connection* m_connection = nullptr;
    DSI::IConnection* m_dsiConnection = nullptr;
    std::unique_ptr<OutputTestStatement> m_statement;
    std::unique_ptr<DiagManager> m_diagnostics;
    std::vector<std::unique_ptr<TestTableResult>> m_results;
    std::vector<Support::AutoPtr<Support::SqlCData>> m_cData;
};
} // namespace Velmo::ODBC::ODBCTest
