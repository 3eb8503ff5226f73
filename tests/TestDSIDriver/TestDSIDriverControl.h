#pragma once
// The test DSI driver: a data-source driver for the ODBC layer's tests, built from the DSI base classes and
// steered only by data, so that no test edits its code.
//
// 1. Driver-wide switches, read when the driver is created: in-process from SetDriverSwitch, else from the
//    driver's settings file (the INI beside the library, or the file given to SetSettingsFile), which also
//    holds the driver-wide settings (LogLevel, LogPath, ERRORMESSAGESPATH, EnableODBCHandleValidation, ...).
//    Known switches:
//      DriverProperty.<key>=<value>  the DSI driver property <key> (DSIDriverProperties.h), parsed in the
//                                    property's own type (text for strings, decimal for integers);
//      TestCredentials=<kind>        the credential factory: "NoSecurityAPI" (its local credentials throw
//                                    VE_ERR_NO_SECURITY_API) or "Owned" (test credentials whose destruction
//                                    is logged); empty: the platform's own factory;
//      CallLog=<path>                the call log is also appended to this file;
//      EventHandler=1                the driver's function-start and function-end handler records every
//                                    event in the call log (TestEventHandler.h).
//      FetchNextOnly, RowLimit       the semantics object's answers (TestSemantics.h).
// 2. Connection keys, read by TestConnection::Connect from the connection's settings (TestConnectionKeys.cpp
//    holds one row per key).
// 3. The call log: one line per driver call worth checking ("Class::Operation details"), in memory and, with
//    CallLog, in a file. Sensitive values (user name, password) are never written.
//
// A new switch is read where the driver is made (TestDriver); a new connection key is one row in
// TestConnectionKeys.cpp; a behaviour that needs code goes into a new file of this folder.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Velmo::TestDSIDriver
{
class TestDSIDriverControl
{
  public:
    // The settings file the driver reads (an absolute path, or a name looked for beside the library); the
    // default is "velmotestdriver.ini".
    static void SetSettingsFile(const std::string& in_path);
    static std::string GetSettingsFile();

    // In-process switches; they win over the settings file.
    static void SetDriverSwitch(const std::string& in_name, const std::string& in_value);
    static void ClearDriverSwitches();
    // The switch's value: SetDriverSwitch's, else the driver-wide setting of that name, else empty.
    static std::string GetDriverSwitch(const std::string& in_name);

    // The file the call log is also appended to (empty: none); the driver sets it from CallLog.
    static void SetCallLogFile(const std::string& in_path);
    static void AppendCall(const std::string& in_line);
    static std::vector<std::string> GetCalls();
    static void ClearCalls();

    // Everything back to the defaults.
    static void Reset();

  private:
    struct State
    {
        std::mutex m_lock;
        std::string m_settingsFile = "velmotestdriver.ini";
        std::map<std::string, std::string> m_switches;
        std::vector<std::string> m_calls;
        std::string m_callLogFile;
    };
    static State& GetState();
};
} // namespace Velmo::TestDSIDriver
