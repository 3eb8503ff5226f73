#pragma once
// Reads every key/value pair of one section of the ODBC installer's stores (odbc.ini, or odbcinst.ini)
// through the installer library's SQLGetPrivateProfileString. The installer finds the files itself (ODBCINI,
// ODBCSYSINI, the user's and the system's files); its text is UTF-8.

#include "Support/ConnectionSettingParser.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class ODBCIniReader
{
  public:
    enum Selector
    {
        ODBC_INI = 0,
        ODBCINST_INI = 1
    };

    // Adds the section's pairs to io_pairs, replacing the value of a key already there; other pairs stay. An
    // empty or missing section changes nothing. A list or value that never fits fails with HY000
    // "SQLGetPrivateProfileStringGetKeysFailed" or "...GetValueFailed"; pairs read before stay.
    static void GetKeyValuePairs(Selector in_selector, const Support::velmo_wstring& in_section,
                                 Support::ConnectionSettingMap& io_pairs, Support::ILogger* in_log);
};
} // namespace Velmo::ODBC
