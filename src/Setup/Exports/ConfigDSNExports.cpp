// The installer's set-up entry points of the driver library. The set-up starts and stops the shared
// singletons under the ODBC layer's environment lock, and its main dialog's set-up connection calls the ODBC
// layer's own wide bodies: this file (part of the library, not of the driver-support layer) hands both over,
// when the library loads, so that a connect's prompt finds them too.

#include "DriverSupport/Resources/ConfigDSN.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/EntryPoint.h"
#include "ODBC/Driver/DriverState.h"
#include "Setup/PRSetupConnection.h"
#include "Setup/PRSetupHooks.h"

#include <odbcinst.h>

#define VELMO_SETUP_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using namespace Velmo::ODBC;

// The set-up connection's calls: the bodies under the floating-point guard of the entry points, never the
// exported names (which the Driver Manager's can shadow).
SQLRETURN SetupAllocHandle(SQLSMALLINT in_type, SQLHANDLE in_input, SQLHANDLE* out_handle)
{
    return RunGuarded([&] { return CInterface::SQLAllocHandle(in_type, in_input, out_handle); });
}

SQLRETURN SetupSetEnvAttr(SQLHENV in_environment, SQLINTEGER in_attribute, SQLPOINTER in_value,
                          SQLINTEGER in_length)
{
    return RunGuarded(
        [&] { return CInterface::SQLSetEnvAttr(in_environment, in_attribute, in_value, in_length); });
}

SQLRETURN SetupDriverConnectW(SQLHDBC in_connection, SQLHWND in_window, SQLWCHAR* in_text,
                              SQLSMALLINT in_length, SQLWCHAR* out_text, SQLSMALLINT in_bufferLength,
                              SQLSMALLINT* out_length, SQLUSMALLINT in_completion)
{
    return RunGuarded(
        [&]
        {
            return CInterface::SQLDriverConnectW(in_connection, in_window, in_text, in_length, out_text,
                                                 in_bufferLength, out_length, in_completion);
        });
}

SQLRETURN SetupTablesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                       SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                       SQLSMALLINT in_tableLength, SQLWCHAR* in_types, SQLSMALLINT in_typesLength)
{
    return RunGuarded(
        [&]
        {
            return CInterface::SQLTablesW(in_statement, in_catalog, in_catalogLength, in_schema,
                                          in_schemaLength, in_table, in_tableLength, in_types,
                                          in_typesLength);
        });
}

SQLRETURN SetupFetch(SQLHSTMT in_statement)
{
    return RunGuarded([&] { return CInterface::SQLFetch(in_statement); });
}

SQLRETURN SetupGetData(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLSMALLINT in_type,
                       SQLPOINTER out_value, SQLLEN in_bufferLength, SQLLEN* out_indicator)
{
    return RunGuarded(
        [&]
        {
            return CInterface::SQLGetData(in_statement, in_column, in_type, out_value, in_bufferLength,
                                          out_indicator);
        });
}

SQLRETURN SetupGetDiagRecW(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLSMALLINT in_record,
                           SQLWCHAR* out_state, SQLINTEGER* out_native, SQLWCHAR* out_message,
                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    return RunGuarded(
        [&]
        {
            return CInterface::SQLGetDiagRecW(in_type, in_handle, in_record, out_state, out_native,
                                              out_message, in_bufferLength, out_length);
        });
}

SQLRETURN SetupDisconnect(SQLHDBC in_connection)
{
    return RunGuarded([&] { return CInterface::SQLDisconnect(in_connection); });
}

SQLRETURN SetupFreeHandle(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    return CInterface::SQLFreeHandle_IMPL(in_type, in_handle);
}

constexpr Velmo::Ravori::PRSetupOdbcFunctions SETUP_ODBC_FUNCTIONS = {
    &SetupAllocHandle, &SetupSetEnvAttr,  &SetupDriverConnectW, &SetupTablesW,   &SetupFetch,
    &SetupGetData,     &SetupGetDiagRecW, &SetupDisconnect,     &SetupFreeHandle};

void RegisterSetupHooks()
{
    static const bool isRegistered = []
    {
        Velmo::Ravori::PRSetupConnection::SetOdbcFunctions(&SETUP_ODBC_FUNCTIONS);
        Velmo::DriverSupport::DSSetupHooks::Register(
            Velmo::Ravori::GetPRSetupHooks(&DriverState::GetEnvironmentLock()));
        return true;
    }();
    (void)isRegistered;
}

// At load: a connect may prompt before any set-up entry is called.
[[maybe_unused]] const bool s_isRegisteredAtLoad = (RegisterSetupHooks(), true);
} // namespace

// The window handle is passed on unchanged, never dereferenced.
VELMO_SETUP_EXPORT BOOL INSTAPI ConfigDSN(HWND hwndParent, WORD fRequest, LPCSTR lpszDriver,
                                          LPCSTR lpszAttributes)
{
    RegisterSetupHooks();
    return Velmo::DriverSupport::ConfigDSN::ConfigDSNNarrow(hwndParent, fRequest, lpszDriver, lpszAttributes);
}

VELMO_SETUP_EXPORT BOOL INSTAPI ConfigDSNW(HWND hwndParent, WORD fRequest, LPCWSTR lpszDriver,
                                           LPCWSTR lpszAttributes)
{
    static_assert(sizeof(*lpszDriver) == sizeof(char16_t), "SQLWCHAR is UTF-16 here");
    RegisterSetupHooks();
    return Velmo::DriverSupport::ConfigDSN::ConfigDSNWide(hwndParent, fRequest,
                                                          reinterpret_cast<const char16_t*>(lpszDriver),
                                                          reinterpret_cast<const char16_t*>(lpszAttributes));
}
