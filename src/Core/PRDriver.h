#pragma once
// The Trino driver object: its properties, message components, log and credential factory; the library's
// DSI driver factory CreateDSIDriver (in Factory/PRDriverFactory.cpp) registers the product identity and
// makes it. Also the driver's hooks on ODBC behaviour, and the logger functions the driver and each
// connection use.

#include "DSI/DSIDriver.h"
#include "DSI/ODBCSemantics.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EventTracing.h"

namespace Velmo::DriverSupport
{
class DSLogger;
}

namespace Velmo::Ravori
{
// The event provider of the driver's event logs.
inline constexpr Support::EventGuid DRIVER_ETW_PROVIDER_ID = {
    0xAAB97B71, 0xE323, 0x4C79, {0xAA, 0x18, 0x38, 0xDB, 0xC8, 0x11, 0x5A, 0x1D}};

class PRDriver : public DSI::DSIDriver
{
  public:
    // Starts libcurl's global state: when that fails, the driver is not made (HY000 "PRCurlInitError").
    PRDriver();
    ~PRDriver() override;

    Support::AutoPtr<DSI::DSIEnvironment> CreateEnvironment() override;
    Support::ILogger* GetDriverLog() override;
    // GSSAPI credentials when libgssapi_krb5.so.2 loads, else the DSI default.
    Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;
    Support::AutoPtr<DSI::ODBCSemantics> CreateODBCSemantics() override;
    // The DSI factory, with type metadata whose TINYINT is signed as Trino's is.
    Support::AutoPtr<DSI::SharedSingletonFactory> CreateSharedSingletonFactory() override;

  private:
    Support::AutoPtr<DriverSupport::DSLogger> m_driverLog;
};

class PRODBCSemantics : public DSI::ODBCSemantics
{
  public:
    // The process's default locale is Turkish or Azeri.
    bool IsTurkishOrAzeriLocale(DSI::IConnection* in_connection) override;
    // The connection's ignore-transactions flag.
    bool AllowAutoCommitOffWithoutTransactions(DSI::IConnection* in_connection) override;
    // The current catalog, or a null string when it is empty.
    void GetNullCatalogFilter(Support::velmo_wstring& out_filter, std::int32_t in_catalogFunctionId,
                              DSI::IStatement* in_statement) override;
};

// A driver-support logger writing to the named file (or to the event log when the settings ask).
Support::AutoPtr<DriverSupport::DSLogger> CreateLogger(const Support::velmo_wstring& in_logFileName);
// The text and ":" before each message of an event log.
void SetETWLogPrefix(const Support::velmo_wstring& in_prefix, DriverSupport::DSLogger& in_logger);
// The event provider every later logger uses.
void SetETWProviderId(const Support::EventGuid* in_providerId);
} // namespace Velmo::Ravori
