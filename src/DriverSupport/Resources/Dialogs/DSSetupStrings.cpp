#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"

#include "DriverSupport/Core/DSErrors.h"
#include "Support/NumberConverter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
struct StringEntry
{
    std::uint32_t m_id;
    std::string_view m_text;
};

// Sorted by id. The driver is a 64-bit library: both bitness texts say so.
constexpr std::array<StringEntry, 45> STRING_TABLE = {{
    {DS_STRING_HOST, "Host:"},
    {DS_STRING_PORT, "Port:"},
    {DS_STRING_USER, "User:"},
    {DS_STRING_CATALOG, "Catalog:"},
    {DS_STRING_DSN_SETUP, "DSN Setup"},
    {DS_STRING_DATA_SOURCE_NAME, "&Data source name:"},
    {DS_STRING_DESCRIPTION, "Descr&iption:"},
    {DS_STRING_BITNESS_SUFFIX, " (64 bit)"},
    {DS_STRING_TEST, "&Test..."},
    {DS_STRING_CONNECTION_DIALOG, "Connection Dialog"},
    {DS_STRING_SCHEMA, "Schema:"},
    {DS_STRING_SERVICE_NAME, "Service Name:"},
    {DS_STRING_DRIVER_INFO_ODBC_VERSION, "\r\n\r\nODBC Version: "},
    {DS_STRING_DRIVER_INFO_DRIVER_VERSION, "\r\nDriver Version: "},
    {DS_STRING_DRIVER_INFO_BITNESS, "\r\nBitness: 64-bit"},
    {DS_STRING_DRIVER_INFO_BITNESS_64, "\r\nBitness: 64-bit"},
    {DS_STRING_DRIVER_INFO_LOCALE, "\r\nLocale: "},
    {DS_STRING_TEST_RESULTS, "Test Results"},
    {DS_STRING_TEST_FAILED, "FAILED!\r\n\r\n"},
    {DS_STRING_TEST_SUCCEEDED, "SUCCESS! \r\n\r\nSuccessfully connected to data source!"},
    {DS_STRING_IMPORT_CONFIGURATION, "Import Configuration..."},
    {DS_STRING_EXPORT_CONFIGURATION, "Export Configuration..."},
    {DS_STRING_CHOOSE_EXPORT_FILE, "Choose Export Target File"},
    {DS_STRING_CHOOSE_IMPORT_FILE, "Choose Import Target File"},
    {DS_STRING_DSN_CONFIGURATION_ERROR, "DSN Configuration Error"},
    {DS_STRING_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {DS_STRING_INVALID_KEYWORD_VALUE, "Invalid keyword-value pairs."},
    {DS_STRING_INVALID_NAME, "Invalid driver or translator name."},
    {DS_STRING_INVALID_REQUEST_TYPE, "Invalid type of request."},
    {DS_STRING_REQUEST_FAILED, "Request failed."},
    {DS_STRING_DRIVER_SPECIFIC_ERROR, "Driver- or translator-specific error."},
    {DS_STRING_INVALID_DSN,
     "Data Source Name value cannot contain any of the following characters: []{}(),;?*=!@\\"},
    {DS_STRING_REGISTRY_WRITE_FAILED,
     "Error writing changes to registry, ensure proper permissions have been granted."},
    {DS_STRING_INVALID_LOG_FILE_COUNT,
     "Invalid value for the maximum number of log files to use in rotation, "
     "valid values are [0, 4294967295]."},
    {DS_STRING_INVALID_LOG_FILE_SIZE,
     "Invalid value for the maximum size of each log file in MB, valid values are [0, 4096]."},
    {DS_STRING_BROWSE, "Browse..."},
    {DS_STRING_OK, "OK"},
    {DS_STRING_CANCEL, "Cancel"},
    {DS_STRING_MAX_NUMBER_FILES, "Max Number Files:"},
    {DS_STRING_MAX_FILE_SIZE, "Max File Size (MB):"},
    {DS_STRING_LOG_ROTATION, "Log Rotation"},
    {DS_STRING_CHOOSE_LOG_DIRECTORY, "Choose log file target directory."},
    {DS_STRING_LOGGING_OPTIONS, "Logging Options"},
    {DS_STRING_LOG_LEVEL, "Log Level:"},
    {DS_STRING_LOG_PATH, "Log Path:"},
}};

constexpr bool IsSorted()
{
    for (std::size_t index = 1; index < STRING_TABLE.size(); ++index)
    {
        if (STRING_TABLE[index - 1].m_id >= STRING_TABLE[index].m_id)
            return false;
    }
    return true;
}
static_assert(IsSorted(), "the string table is looked up by binary search");

// The text of the id; empty when absent.
std::string_view FindString(std::uint32_t in_id)
{
    const auto found = std::lower_bound(STRING_TABLE.begin(), STRING_TABLE.end(), in_id,
                                        [](const StringEntry& in_entry, std::uint32_t in_wanted)
                                        { return in_entry.m_id < in_wanted; });
    if ((STRING_TABLE.end() == found) || (found->m_id != in_id))
        return std::string_view();
    return found->m_text;
}

velmo_wstring ToWString(std::string_view in_text)
{
    return velmo_wstring::FromUTF8(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}
} // namespace

const velmo_wstring& GetStringLoadErrorText()
{
    static const velmo_wstring text("Error loading the string.");
    return text;
}

velmo_wstring LoadResourceString(std::uint32_t in_id)
{
    const std::string_view text = FindString(in_id);
    return text.empty() ? GetStringLoadErrorText() : ToWString(text);
}

velmo_wstring LoadResourceStringChecked(std::uint32_t in_id)
{
    const std::string_view text = FindString(in_id);
    if (text.empty())
        throw DSError("DSStringResourceError", {Support::NumberConverter::ConvertToWString(in_id)});
    return ToWString(text);
}
} // namespace Velmo::DriverSupport
