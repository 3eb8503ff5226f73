#pragma once
// The settings of one connect attempt of a connection: the input of SQLConnect (data source, user, password)
// or the connection string of SQLDriverConnect and SQLBrowseConnect, merged with the data source's entries
// and the "ODBC" section of odbc.ini; the settings the DSI connection still requires or offers; the prompt
// dialog; and the results: the output connection string, or the browse request of SQLBrowseConnect.
//
// Setting names compare without regard to case (in the driver's comparison mode) and keep the case in which
// they first arrived. Sensitive values (as the DSI connection says) appear in log lines as "***". The object
// is used only inside its connection's calls and takes no lock.

#include "DSI/DSIConnectionSetting.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <map>

namespace Velmo::ODBC
{
class Connection;

class ConnectionSettings
{
  public:
    // SQLConnect: "DSN", then "UID" and "PWD" when given (null: not given), then the data source's entries.
    ConnectionSettings(const Support::velmo_wstring& in_dsn, const Support::velmo_wstring& in_uid,
                       const Support::velmo_wstring& in_pwd, Connection* in_connection);
    // SQLDriverConnect and SQLBrowseConnect: the string's settings, then the entries of its DSN unless DRIVER
    // comes first. HY000 "InvalidConnStr" for a string with neither; the parser's error for a malformed one.
    ConnectionSettings(const Support::velmo_wstring& in_connectionString, Connection* in_connection);
    ConnectionSettings(const ConnectionSettings& in_other);
    ConnectionSettings& operator=(const ConnectionSettings& in_other);
    ~ConnectionSettings();

    Support::AutoPtr<ConnectionSettings> Clone() const;

    // Empties every map and marks the settings cleared.
    void Clear();
    bool IsSettingClear() const { return m_isSettingClear; }

    // Asks the DSI connection which settings it still requires or offers and takes the values it settled.
    // 08001 "UnableToEstConn" when it asks again for settings that were given.
    void UpdateSettings(Connection* in_connection);

    // The DSI connection's prompt dialog, repeated until nothing required is missing: SQL_SUCCESS, or
    // SQL_NO_DATA when the user cancelled. HY000 "DataSourceDidNotGiveProperResp" when the data source asks
    // again for settings the dialog gave.
    SQLRETURN UpdateSettingsWithDialog(Connection* in_connection, std::intptr_t in_parentWindow,
                                       SQLUSMALLINT in_driverCompletion);

    // A later SQLBrowseConnect string: false (after an error line in the log) when it lacks a requested
    // setting or holds a value the request does not allow; HY000 "ConnAttrAlreadyPresent" or
    // "NonRequestedConnAttr" for a setting that was not requested.
    bool AddAdditionalSettings(Connection* in_connection, const Support::velmo_wstring& in_connectionString);

    // Starts again from the DSN or DRIVER entry alone.
    void RemoveExceptDSNOrDriver();
    // Drops "UID", "PWD" and the lists of missing settings.
    void RemoveUidPwd();

    bool IsRequiredUnknownSettingsEmpty() const { return m_requiredUnknownSettings.empty(); }
    // "{[A] [B]}": the missing required settings; fatal when none is missing.
    Support::velmo_wstring GetMissingRequiredSettingsAsString() const;
    // The same over the missing credential settings; empty when none is missing.
    Support::velmo_wstring GetMissingCredentialSettingsAsString() const;

    // The output connection string: the settings as the application wrote them, DSN or DRIVER first. HY000
    // "GenErr" while required settings are missing.
    Support::velmo_wstring GetResultConnectionString(Connection* in_connection) const;

    // Writes the output connection string (answers true), or while required settings are missing the browse
    // request of the required, then the optional settings (answers false), into the application's buffer
    // (lengths in characters); out_isTruncated tells whether it was cut.
    bool CopyResultConnectionString(Connection* in_connection, bool& out_isTruncated, SQLWCHAR* out_buffer,
                                    SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length) const;

    // A new request over these settings, for the DSI connection.
    Support::AutoPtr<DSI::ConnectionSettingsRequest> GetConnectionSettingsRequest();

    // A copy of the merged settings.
    DSI::DSIConnSettingRequestMap GetSettingsMap() const { return m_masterSettings; }
    // The merged setting of that name, or null.
    const Support::Variant* FindSetting(const Support::velmo_wstring& in_name) const;

  private:
    using UnknownSettingMap =
        std::map<Support::velmo_wstring, DSI::DSIConnectionSetting, Support::CaseInsensitiveWStringLess>;

    void LoadSettings(const Support::velmo_wstring& in_connectionString);
    void InitializeFromDSN(const Support::velmo_wstring& in_dsn);
    // Reads the section of odbc.ini into out_settings; true for the "ODBC" section.
    bool LoadFromOdbcIni(const Support::velmo_wstring& in_section,
                         DSI::DSIConnSettingRequestMap& out_settings);
    // False, with the names listed, when the response asks for settings that in_settings holds.
    bool CompareRequestResponseMaps(const DSI::DSIConnSettingRequestMap& in_settings,
                                    const DSI::DSIConnSettingResponseMap& in_response,
                                    Support::velmo_wstring& out_names);
    void MergeMapContents(const DSI::DSIConnSettingResponseMap& in_response);
    bool CheckRequestCSMap(const DSI::DSIConnSettingRequestMap& in_settings);
    // Each master setting in the log line of the format, with "***" for a sensitive value.
    void LogSettings(const char* in_function, const char* in_format);
    bool IsSensitive(const Support::velmo_wstring& in_name) const;
    Support::velmo_wstring GetShownValue(const Support::velmo_wstring& in_name,
                                         const Support::Variant& in_value, bool in_isHidden) const;

    Connection* m_connection;
    DSI::DSIConnSettingRequestMap m_masterSettings;
    UnknownSettingMap m_requiredUnknownSettings;
    UnknownSettingMap m_optionalUnknownSettings;
    DSI::DSIConnSettingRequestMap m_userInputSettings;
    DSI::DSIConnSettingRequestMap m_odbcSectionSettings;
    bool m_isSettingClear = true;
    bool m_isDriverFirst = false;
};
} // namespace Velmo::ODBC
