#pragma once
// The main dialog's connection to the server, for its Catalog and Schema lists: an environment and a
// connection of the driver itself, opened with the data source's connection string, asked for the catalog or
// schema names, and closed again.
//
// The calls go to the ODBC layer's own wide bodies, which the driver library hands over (SetOdbcFunctions):
// in a prompt the application's libodbc comes first in the process, so the driver's exported SQL* names
// would reach the Driver Manager (and its trace) instead of the driver. The set-up code does not include the
// ODBC layer; it sees only this table.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <sqlext.h>

#include <vector>

namespace Velmo::Ravori
{
// The ODBC functions a set-up connection calls, with the ODBC signatures of their wide forms.
struct PRSetupOdbcFunctions
{
    SQLRETURN (*m_allocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    SQLRETURN (*m_setEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*m_driverConnectW)
    (SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT);
    SQLRETURN (*m_tablesW)
    (SQLHSTMT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
     SQLSMALLINT);
    SQLRETURN (*m_fetch)(SQLHSTMT);
    SQLRETURN (*m_getData)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
    SQLRETURN (*m_getDiagRecW)
    (SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*);
    SQLRETURN (*m_disconnect)(SQLHDBC);
    SQLRETURN (*m_freeHandle)(SQLSMALLINT, SQLHANDLE);
};

// What the main dialog needs of a connection (a test gives its own).
class IPRSetupConnection
{
  public:
    virtual ~IPRSetupConnection() = default;

    // Throws "PRConnectionErrorGen" when the handles can't be had, "PRConnectionError" with the driver's
    // first diagnostic when the connect fails; nothing stays open then.
    virtual void Connect(const Support::velmo_wstring& in_connectionString) = 0;
    // The names the server reports, NULLs left out. Throw "PRCatalogError" / "PRSchemaError".
    virtual std::vector<Support::velmo_wstring> GetCatalogs() = 0;
    virtual std::vector<Support::velmo_wstring> GetSchemas() = 0;
    // Disconnects and frees whatever is open; never throws.
    virtual void Close() = 0;
};

class PRSetupConnection : public IPRSetupConnection
{
  public:
    // in_functions: the table to call; null takes the one the library handed over.
    explicit PRSetupConnection(const PRSetupOdbcFunctions* in_functions = nullptr);
    ~PRSetupConnection() override;

    PRSetupConnection(const PRSetupConnection&) = delete;
    PRSetupConnection& operator=(const PRSetupConnection&) = delete;

    // The table of the process (not owned; it must outlive every set-up connection).
    static void SetOdbcFunctions(const PRSetupOdbcFunctions* in_functions);
    static const PRSetupOdbcFunctions* GetOdbcFunctions();

    void Connect(const Support::velmo_wstring& in_connectionString) override;
    std::vector<Support::velmo_wstring> GetCatalogs() override;
    std::vector<Support::velmo_wstring> GetSchemas() override;
    void Close() override;

    // The message of the handle's first diagnostic record; "Unknown" when there is none.
    Support::velmo_wstring GetDiagnosticMessage(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

  private:
    // SQLTables with the patterns, then every non-NULL value of the column.
    std::vector<Support::velmo_wstring> GetNames(bool in_isCatalogs, const char16_t* in_errorKey);

    const PRSetupOdbcFunctions* m_functions;
    SQLHENV m_environment = SQL_NULL_HENV;
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    bool m_isConnected = false;
};
} // namespace Velmo::Ravori
