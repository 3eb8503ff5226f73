// Fuzz target of the odbc.ini reading: the bytes as one file's text, a data source's section looked up in it by
// the name its first line gives (or "DSN"). Every listed key must be non-empty and appear in the text.

#include "ODBC/ConnectionSettings/ODBCIniCache.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string_view text(reinterpret_cast<const char*>(in_data), in_size);
    const std::size_t newline = text.find('\n');
    std::string section(text.substr(0, std::min(newline, text.size())));
    if (section.empty())
        section = "DSN";
    for (const auto& [name, value] : Velmo::ODBC::ODBCIniCache::ReadSectionOfText(text, section))
    {
        if (name.empty() || (std::string_view::npos == text.find(name)))
            std::abort();
        if (!value.empty() && (std::string_view::npos == text.find(value)))
            std::abort();
    }
    return 0;
}
