#pragma once
// Reads a connect's settings into the connection's settings record: each key with its way of reading, its
// default and its checks, in the order the connect reads them. What the connect needs beyond the record (the
// event-log prefix, kinit, the connection test, the server version to assume, the capability overrides)
// comes back in PRConnectOptions.
//
// Settings that end up in request headers must not hold CR, LF or NUL: such a value fails the read with
// "PRInvalidSettingCharacterError" (HY024) naming the key, never the value.

#include "Core/PRConnectionSettings.h"
#include "DSI/DSIConnectionSetting.h"
#include "DriverSupport/Core/DSConnSettingProperties.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <optional>
#include <string>

namespace Velmo::DSI
{
class DSIConnection;
}

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::Ravori
{
struct PRConnectOptions
{
    // "ActivityId": the prefix of the connection's event-log messages.
    std::optional<Support::velmo_wstring> m_activityId;
    // Kinit before connecting (Kerberos through GSSAPI without existing credentials), its mode and, for the
    // password mode, the password (never logged).
    bool m_isKinitNeeded = false;
    PRKinitMode m_kinitMode = PR_KINIT_KEYTAB;
    std::string m_kerberosPassword;
    // "ConnectionTest": whether the connect runs "SELECT version()".
    bool m_isConnectionTestOn = true;
    // "ServerVersion": the version to assume.
    std::optional<std::string> m_serverVersion;
    // "CharSupported", "RealSupported", "PrepareSupported", "DescribeInputOutSupported" when present with
    // "1" or "0".
    std::optional<bool> m_isCharSupported;
    std::optional<bool> m_isRealSupported;
    std::optional<bool> m_isPrepareSupported;
    std::optional<bool> m_isDescribeInputOutputSupported;
};

class PRSettingsReader
{
  public:
    // Every key into io_settings (absent keys leave their fields) and out_options. Failures throw; the record
    // is then partly filled.
    static void Read(const DSI::DSIConnSettingRequestMap& in_settings,
                     const DSI::DSIConnection* in_connection,
                     const DriverSupport::DSConnSettingProperties& in_properties, Support::ILogger* in_logger,
                     PRConnectionSettings& io_settings, PRConnectOptions& out_options);

    // Absent: false and the flag stays; exactly "1" sets it, exactly "0" clears it, any other text keeps it.
    static bool ReadBooleanOption(const DSI::DSIConnSettingRequestMap& in_settings,
                                  const Support::velmo_wstring& in_key, bool& io_flag);

    // The process's default locale is Turkish or Azeri.
    static bool IsTurkishOrAzeriLocale();

    // The effective settings at info level; never a password or token.
    static void LogSettings(const PRConnectionSettings& in_settings, Support::ILogger* in_logger);
};
} // namespace Velmo::Ravori
