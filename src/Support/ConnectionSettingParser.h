#pragma once
// ODBC connection strings: parse them into key/value tables, escape single values, compose the completed
// string and the browse result that lists the settings still to be supplied.

#include "Support/CaseInsensitiveWStringLess.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Variant.h"

#include <cstddef>
#include <map>
#include <vector>

namespace Velmo::Support
{
// Parsed connection settings (wide-string Variants), keys found whatever their case.
using ConnectionSettingMap = std::map<velmo_wstring, Variant, CaseInsensitiveWStringLess>;
// Values to compose a connection string from.
using ConnectionStringMap = std::map<velmo_wstring, velmo_wstring, CaseInsensitiveWStringLess>;

class ConnectionSettingParser
{
  public:
    // Adds every pair of the string to both tables (processed values; values as written, braces included);
    // the first occurrence of a key wins. True when DRIVER comes before DSN, false when DSN comes first or
    // neither appears. A null string or a syntax error throws SupportException VE_ERR_PARSE_CONN_STR, keeping
    // the pairs parsed before the error.
    static bool ParseConnectionString(const velmo_wstring& in_connectionString,
                                      ConnectionSettingMap& io_values, ConnectionSettingMap& io_rawValues);

    // The value enclosed in braces (each '}' doubled) when it holds a character that has a meaning in a
    // connection string or starts or ends with white space; otherwise the value unchanged.
    static velmo_wstring EscapeValue(const velmo_wstring& in_value);

    // "key=value;" per entry in table order; the first DRIVER entry (with in_driverFirst) or DSN entry
    // (without) goes in front. Values are taken as they are (escape them first).
    static velmo_wstring ComposeConnectionString(const ConnectionStringMap& in_values, bool in_driverFirst);

    // "[*]key[:label]=value;" or "[*]key[:label]={v1,v2};" per entry in table order; "*" marks an optional
    // setting. TDescriptionMap maps velmo_wstring keys to descriptions offering IsOptional(), GetLabel()
    // (velmo_wstring) and GetValues() (std::vector<Variant> of allowed values).
    template <typename TDescriptionMap>
    static velmo_wstring ComposeBrowseResult(const TDescriptionMap& in_settings)
    {
        velmo_wstring result(velmo_wstring::GetEmptyString());
        for (const auto& entry : in_settings)
        {
            const auto& values = entry.second.GetValues();
            AppendBrowseEntry(result, entry.first, entry.second.IsOptional(), entry.second.GetLabel(),
                              values.data(), values.size());
        }
        return result;
    }

  private:
    static void AppendBrowseEntry(velmo_wstring& io_result, const velmo_wstring& in_key, bool in_isOptional,
                                  const velmo_wstring& in_label, const Variant* in_values,
                                  std::size_t in_valueCount);
};
} // namespace Velmo::Support
