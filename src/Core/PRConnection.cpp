#include "Core/PRConnection.h"

#include "Core/PRUtils.h"
#include "DSI/DSIException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

namespace Velmo::Ravori
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRConnection";
} // namespace

PRConnection::PRConnection(DSI::DSIEnvironment* in_environment, Support::ICredentials* in_credentials)
    : DSCommonConnection(in_environment), m_settings(&m_capabilitiesLock, &m_settingsLock)
{
    m_settings.m_autoIPD = PRUtils::GetDefaultAutoIPD();
    m_settings.m_krbServiceName = PRUtils::GetDefaultKrbServiceName();
    m_settings.m_localCredentials = in_credentials;
}

PRConnection::~PRConnection() = default;

void PRConnection::Disconnect() {}

Support::AutoPtr<DSI::IStatement> PRConnection::CreateStatement()
{
    throw DSI::DSIException(Support::DIAG_GENERAL_ERROR, velmo_wstring(u"FuncNotSupported"));
}

void PRConnection::HandleConnect(const DSI::DSIConnSettingRequestMap&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "HandleConnect");
    throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                  velmo_wstring(u"PRConnectNotAvailable"));
}

void PRConnection::ReadIgnoreTransactions(const DSI::DSIConnSettingRequestMap&,
                                          const DriverSupport::DSConnSettingProperties&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ReadIgnoreTransactions");
}

void PRConnection::VerifyIgnoreTransactions(const DSI::DSIConnSettingRequestMap&,
                                            DSI::DSIConnSettingResponseMap&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "VerifyIgnoreTransactions");
}

void PRConnection::HandleDoReset() {}

void PRConnection::HandleUpdateConnectionSettings(const DSI::DSIConnSettingRequestMap&,
                                                  DSI::DSIConnSettingResponseMap&)
{
}
} // namespace Velmo::Ravori
