#pragma once
// Reads the keys of one section of an INI text file:
//     # or ; start a comment anywhere in a line
//     [Section]
//     key = value        (value may be enclosed in '...' or "...", which keeps its blanks)
// Keys and values are bytes in the application character encoding.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Files/TextFile.h"
#include "Support/PlatformAbstraction/Settings/ConfigurationMap.h"
#include "Support/PlatformAbstraction/Settings/ModuleHandle.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <string>

namespace Velmo::Support
{
class IniFileConfigurationReader
{
  public:
    enum LineKind
    {
        LINE_BLANK,
        LINE_SECTION,
        LINE_KEY_VALUE
    };

    // Without in_caseSensitiveKeys keys are upper-cased before they are stored. With a module handle, a
    // relative file name is found in the driver library's directory.
    IniFileConfigurationReader(bool in_caseSensitiveKeys, ModuleHandle in_moduleHandle);
    virtual ~IniFileConfigurationReader();

    // Replaces out_map with the keys of the section named by the filter (any letter case; a null filter takes
    // the keys before the first section header) and returns true; false, out_map untouched, when the file
    // cannot be opened. A malformed line throws ProductException "IniParseError" (file name, line number).
    bool LoadConfiguration(ConfigurationMap& out_map, const velmo_wstring& in_fileName,
                           const velmo_wstring* in_sectionFilter);

    // The same, keeping the section (upper-cased) as the outer key.
    bool LoadConfiguration(SectionMap& out_map, const velmo_wstring& in_fileName,
                           const velmo_wstring* in_sectionFilter);

    // The file opened for reading, or null (empty name, missing or unreadable file).
    AutoPtr<TextFile> OpenIniFile(const velmo_wstring& in_fileName);

    // Classifies a line with its comment and outer blanks removed: a section header gives its name in
    // out_first; a key/value line gives key and value (ParseKeyValue). Throws for a malformed line.
    static LineKind ParseLine(const std::string& in_line, velmo_wstring& out_first,
                              velmo_wstring& out_second);

    // Splits "key = value" at the first '=' and unquotes the value.
    static void ParseKeyValue(const std::string& in_line, velmo_wstring& out_key, velmo_wstring& out_value);

    // True when the current section equals the filter under in_order (a null string equals only a null
    // string).
    static bool CheckSegmentFilter(const velmo_wstring& in_currentSection, const velmo_wstring& in_filter,
                                   const CaseInsensitiveWStringLess& in_order);

  private:
    bool m_caseSensitiveKeys;
    ModuleHandle m_moduleHandle;
};
} // namespace Velmo::Support
