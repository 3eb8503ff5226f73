#pragma once
// The data sources' sections of odbc.ini, read by the driver itself from the files unixODBC's installer
// library reads (the user's file, then the system's, as the installer's configuration mode says) and kept
// until one of them changes. The installer's own SQLGetPrivateProfileString keeps part of every answer for
// good and answers an edited value from its cache for about 20 s; a connect asks only for the files' text,
// compares it with the text read before and parses it again when it differs, so that an edit shows at the
// next connect.
//
// The text is read as the installer reads it: lines of at most 999 bytes (a longer line goes on as the next
// one), blanks trimmed at both ends of a line, name and value; '#' and ';' start comment lines; "[name" up to
// ']' starts a section; "name=value" or a bare name (empty value) within it. A file whose first entry comes
// before any section holds nothing. Names of sections and keys compare without regard to ASCII case; a key's
// value is its first entry's; the listing of a section's keys ends at the first empty name. A section of the
// user's file hides a section of the same name in the system's.

#include "Support/ConnectionSettingParser.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmo::ODBC
{
class ODBCIniCache
{
  public:
    // A section's keys and their values, in the order the installer lists them.
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Adds the data source section's pairs to io_pairs, replacing the value of a key already there; other
    // pairs stay. An empty or missing section changes nothing. Safe on any number of threads at once.
    static void GetKeyValuePairs(const Support::velmo_wstring& in_section,
                                 Support::ConnectionSettingMap& io_pairs);

    // The pairs of in_section (UTF-8) in the files of the installer's current configuration.
    static Pairs ReadSection(const std::string& in_section);

    // The pairs of in_section in one file's text, by the same rules (the fuzz target's entry).
    static Pairs ReadSectionOfText(std::string_view in_text, const std::string& in_section);
};
} // namespace Velmo::ODBC
