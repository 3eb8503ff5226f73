#pragma once
// The descriptors' tests run over a real connection of the test DSI driver: the ODBC Driver, an environment
// of the ODBC version under test and a connection on it. A statement's four descriptors share one lock, as
// they will under a statement; an explicit descriptor has its own.

#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/Exceptions/SQLState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Velmo::ODBC::DescriptorTest
{
using namespace Support;

// What an internal call threw: the SQLSTATE of its diagnostic state and its key; empty when nothing.
struct Failure
{
    std::string m_sqlState;
    std::string m_key;

    bool operator==(const Failure&) const = default;
};

inline std::ostream& operator<<(std::ostream& io_stream, const Failure& in_failure)
{
    return io_stream << "{" << in_failure.m_sqlState << ", " << in_failure.m_key << "}";
}

template <typename TBody> Failure Fails(TBody&& in_body)
{
    try
    {
        in_body();
    }
    catch (const ErrorException& e)
    {
        return {SQLState(e.GetDiagState()).GetState(), e.GetMessageKeyOrText().GetAsUTF8()};
    }
    return {};
}

// The first diagnostic of an ODBC operation: its SQLSTATE and message text.
inline std::string FirstState(Descriptor& in_descriptor)
{
    const std::vector<std::string> states = ODBCTest::ReadStates(in_descriptor.GetDiagManager());
    return states.empty() ? std::string() : states.front();
}

// An address above 4 GiB, as every heap address of this platform is; never dereferenced.
template <typename T> T* HighAddress(std::uintptr_t in_offset = 0)
{
    return reinterpret_cast<T*>(std::uintptr_t{0x7f1234567890} + in_offset * 16);
}

class DescriptorFixture : public ::testing::Test
{
  protected:
    explicit DescriptorFixture(SQLINTEGER in_odbcVersion = SQL_OV_ODBC3) : m_odbcVersion(in_odbcVersion) {}

    void SetUp() override
    {
        Environment* environment = m_scope.AllocEnvironment(m_odbcVersion);
        SQLHANDLE handle = nullptr;
        ASSERT_EQ(SQL_SUCCESS,
                  environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &handle));
        m_connection = Driver::GetDriverUnlocked()->GetConnection(handle);
    }

    SharedPtr<IMessageSource> GetMessageSource()
    {
        return SharedPtr<IMessageSource>(m_connection->GetDSIConnection()->GetMessageSource());
    }

    // The implicit descriptors of one statement.
    std::unique_ptr<AppDescriptor> MakeARD()
    {
        return std::make_unique<AppDescriptor>(GetMessageSource(), m_connection->GetLog(), true,
                                               &m_statementLock, m_connection);
    }
    std::unique_ptr<AppDescriptor> MakeAPD()
    {
        return std::make_unique<AppDescriptor>(GetMessageSource(), m_connection->GetLog(), false,
                                               &m_statementLock, m_connection);
    }
    std::unique_ptr<ImplParamDescriptor> MakeIPD()
    {
        return std::make_unique<ImplParamDescriptor>(GetMessageSource(), m_connection->GetLog(),
                                                     &m_statementLock, m_connection, nullptr);
    }
    std::unique_ptr<ImplRowDescriptor> MakeIRD()
    {
        return std::make_unique<ImplRowDescriptor>(GetMessageSource(), m_connection->GetLog(),
                                                   &m_statementLock, m_connection, nullptr);
    }
    std::unique_ptr<ExplicitAppDescriptor> MakeExplicit()
    {
        return std::make_unique<ExplicitAppDescriptor>(GetMessageSource(), m_connection->GetLog(),
                                                       m_connection);
    }

    DSI::IConnection* GetDSIConnection() { return m_connection->GetDSIConnection(); }

    ODBCTest::DriverScope m_scope;
    SQLINTEGER m_odbcVersion;
    Connection* m_connection = nullptr;
    CriticalSection m_statementLock;
};

// SQLSetDescField with an integer value, as applications pass it: the value in the pointer's bits.
inline SQLRETURN SetInteger(Descriptor& io_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                            SQLLEN in_value)
{
    return io_descriptor.SQLSetDescFieldW(in_record, in_field, reinterpret_cast<SQLPOINTER>(in_value), 0);
}

// SQLGetDescField of an integer field into an 8-byte buffer filled with 0xAA; the value read in the
// width the call reported.
struct IntegerRead
{
    SQLRETURN m_result = SQL_ERROR;
    std::int64_t m_value = 0;
    SQLINTEGER m_length = -1;
    // Nothing was written past the reported width.
    bool m_isWidthExact = false;
};

inline IntegerRead GetInteger(Descriptor& io_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field)
{
    IntegerRead read;
    unsigned char buffer[8];
    std::memset(buffer, 0xAA, sizeof(buffer));
    read.m_result =
        io_descriptor.SQLGetDescFieldW(in_record, in_field, buffer, sizeof(buffer), &read.m_length);
    switch (read.m_length)
    {
    case 2:
        read.m_value = *reinterpret_cast<SQLSMALLINT*>(buffer);
        break;
    case 4:
        read.m_value = *reinterpret_cast<SQLINTEGER*>(buffer);
        break;
    case 8:
        read.m_value = *reinterpret_cast<SQLLEN*>(buffer);
        break;
    default:
        break;
    }
    read.m_isWidthExact = (read.m_length >= 0) && (read.m_length <= 8) &&
                          std::all_of(buffer + read.m_length, buffer + sizeof(buffer),
                                      [](unsigned char in_byte) { return 0xAA == in_byte; });
    return read;
}
} // namespace Velmo::ODBC::DescriptorTest
