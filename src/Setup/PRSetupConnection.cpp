#include "Setup/PRSetupConnection.h"

#include "Core/PRConstants.h"
#include "Support/Exceptions/ErrorException.h"

#include <atomic>
#include <string>

namespace Velmo::Ravori
{
using Support::velmo_wstring;

namespace
{
std::atomic<const PRSetupOdbcFunctions*> s_functions{nullptr};

// The size of the buffers names and messages are read into, in bytes.
constexpr std::size_t BUFFER_BYTES = 1024;
constexpr std::size_t BUFFER_CHARS = BUFFER_BYTES / sizeof(SQLWCHAR);

bool Succeeded(SQLRETURN in_result)
{
    return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result);
}

Support::ErrorException SetupError(const char16_t* in_key, std::vector<velmo_wstring> in_params = {})
{
    return Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(in_key),
                                   std::move(in_params));
}

velmo_wstring FromSqlWChar(const SQLWCHAR* in_text, std::size_t in_length)
{
    return velmo_wstring(std::u16string(reinterpret_cast<const char16_t*>(in_text), in_length));
}
} // namespace

PRSetupConnection::PRSetupConnection(const PRSetupOdbcFunctions* in_functions)
    : m_functions((nullptr != in_functions) ? in_functions : GetOdbcFunctions())
{
}

PRSetupConnection::~PRSetupConnection()
{
    Close();
}

void PRSetupConnection::SetOdbcFunctions(const PRSetupOdbcFunctions* in_functions)
{
    s_functions.store(in_functions, std::memory_order_release);
}

const PRSetupOdbcFunctions* PRSetupConnection::GetOdbcFunctions()
{
    return s_functions.load(std::memory_order_acquire);
}

void PRSetupConnection::Connect(const velmo_wstring& in_connectionString)
{
    if (nullptr == m_functions)
        throw SetupError(u"PRConnectionErrorGen");
    Close();
    try
    {
        if (!Succeeded(m_functions->m_allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment)) ||
            !Succeeded(m_functions->m_setEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION,
                                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                                                 SQL_IS_INTEGER)) ||
            !Succeeded(m_functions->m_allocHandle(SQL_HANDLE_DBC, m_environment, &m_connection)))
            throw SetupError(u"PRConnectionErrorGen");

        // The wide body takes the text as it is: no round trip through a narrow encoding.
        std::u16string text =
            in_connectionString.IsNull() ? std::u16string() : in_connectionString.GetAsU16String();
        SQLSMALLINT outLength = 0;
        const SQLRETURN result =
            m_functions->m_driverConnectW(m_connection, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                          SQL_NTS, nullptr, 512, &outLength, SQL_DRIVER_NOPROMPT);
        if (!Succeeded(result))
            throw SetupError(u"PRConnectionError", {GetDiagnosticMessage(SQL_HANDLE_DBC, m_connection)});
        m_isConnected = true;
    }
    catch (...)
    {
        Close();
        throw;
    }
}

std::vector<velmo_wstring> PRSetupConnection::GetCatalogs()
{
    return GetNames(true, u"PRCatalogError");
}

std::vector<velmo_wstring> PRSetupConnection::GetSchemas()
{
    return GetNames(false, u"PRSchemaError");
}

std::vector<velmo_wstring> PRSetupConnection::GetNames(bool in_isCatalogs, const char16_t* in_errorKey)
{
    if ((nullptr == m_functions) || (SQL_NULL_HDBC == m_connection))
        throw SetupError(in_errorKey, {velmo_wstring("Unknown")});
    if (SQL_NULL_HSTMT != m_statement)
    {
        m_functions->m_freeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = SQL_NULL_HSTMT;
    }
    if (!Succeeded(m_functions->m_allocHandle(SQL_HANDLE_STMT, m_connection, &m_statement)))
    {
        m_statement = SQL_NULL_HSTMT;
        throw SetupError(in_errorKey, {GetDiagnosticMessage(SQL_HANDLE_DBC, m_connection)});
    }
    // The statement is freed before an error leaves; on success it stays until Close.
    const auto fail = [&]()
    {
        const velmo_wstring message = GetDiagnosticMessage(SQL_HANDLE_STMT, m_statement);
        m_functions->m_freeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = SQL_NULL_HSTMT;
        return SetupError(in_errorKey, {message});
    };

    SQLWCHAR all[] = {u'%', 0};
    SQLWCHAR none[] = {0};
    const SQLRETURN tables =
        in_isCatalogs
            ? m_functions->m_tablesW(m_statement, all, SQL_NTS, none, SQL_NTS, none, SQL_NTS, nullptr, 0)
            : m_functions->m_tablesW(m_statement, none, SQL_NTS, all, SQL_NTS, none, SQL_NTS, nullptr, 0);
    if (!Succeeded(tables))
        throw fail();

    const SQLUSMALLINT column = in_isCatalogs ? 1 : 2;
    std::vector<velmo_wstring> names;
    for (;;)
    {
        const SQLRETURN fetched = m_functions->m_fetch(m_statement);
        if (SQL_NO_DATA == fetched)
            break;
        if (!Succeeded(fetched))
            throw fail();

        // A name longer than the buffer comes in pieces (01004), read by further calls until SQL_NO_DATA or a
        // piece that fits; a piece never adds more than the buffer held, and a NULL adds no name at all.
        std::u16string name;
        bool isNull = false;
        for (;;)
        {
            SQLWCHAR buffer[BUFFER_CHARS];
            SQLLEN indicator = 0;
            const SQLRETURN read =
                m_functions->m_getData(m_statement, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
            if (SQL_NO_DATA == read)
                break;
            if (!Succeeded(read))
                throw fail();
            if (SQL_NULL_DATA == indicator)
            {
                isNull = true;
                break;
            }
            if ((SQL_NO_TOTAL != indicator) && (0 > indicator))
                throw fail();
            const bool isTruncated = (SQL_NO_TOTAL == indicator) || (static_cast<std::size_t>(indicator) >
                                                                     sizeof(buffer) - sizeof(SQLWCHAR));
            const std::size_t length =
                isTruncated ? BUFFER_CHARS - 1 : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
            name.append(reinterpret_cast<const char16_t*>(buffer), length);
            if (!isTruncated || (SQL_SUCCESS == read))
                break;
        }
        if (!isNull)
            names.emplace_back(name);
    }
    return names;
}

void PRSetupConnection::Close()
{
    if (nullptr == m_functions)
        return;
    if (SQL_NULL_HSTMT != m_statement)
        m_functions->m_freeHandle(SQL_HANDLE_STMT, m_statement);
    m_statement = SQL_NULL_HSTMT;
    if (SQL_NULL_HDBC != m_connection)
    {
        if (m_isConnected)
            m_functions->m_disconnect(m_connection);
        m_functions->m_freeHandle(SQL_HANDLE_DBC, m_connection);
    }
    m_connection = SQL_NULL_HDBC;
    m_isConnected = false;
    if (SQL_NULL_HENV != m_environment)
        m_functions->m_freeHandle(SQL_HANDLE_ENV, m_environment);
    m_environment = SQL_NULL_HENV;
}

velmo_wstring PRSetupConnection::GetDiagnosticMessage(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    SQLWCHAR state[6] = {0};
    SQLINTEGER nativeError = 0;
    SQLWCHAR message[BUFFER_CHARS] = {0};
    SQLSMALLINT length = 0;
    const SQLRETURN result =
        m_functions->m_getDiagRecW(in_handleType, in_handle, 1, state, &nativeError, message,
                                   static_cast<SQLSMALLINT>(BUFFER_CHARS), &length);
    // A message longer than the buffer is kept as far as it was written.
    if (!Succeeded(result))
        return velmo_wstring("Unknown");
    std::size_t count = 0;
    while ((count < BUFFER_CHARS - 1) && (0 != message[count]))
        ++count;
    return FromSqlWChar(message, count);
}
} // namespace Velmo::Ravori
