#include "DriverSupport/Resources/Dialogs/DSSetupException.h"

#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"

#include <odbcinst.h>

#include <array>

namespace Velmo::DriverSupport
{
namespace
{
struct CodeEntry
{
    std::uint32_t m_stringId;
    std::int32_t m_installerCode;
};

// Indexed by the code.
constexpr std::array<CodeEntry, 10> CODE_TABLE = {{
    {DS_STRING_INVALID_WINDOW_HANDLE, ODBC_ERROR_INVALID_HWND},
    {DS_STRING_INVALID_KEYWORD_VALUE, ODBC_ERROR_INVALID_KEYWORD_VALUE},
    {DS_STRING_INVALID_NAME, ODBC_ERROR_INVALID_NAME},
    {DS_STRING_INVALID_REQUEST_TYPE, ODBC_ERROR_INVALID_REQUEST_TYPE},
    {DS_STRING_REQUEST_FAILED, ODBC_ERROR_REQUEST_FAILED},
    {DS_STRING_DRIVER_SPECIFIC_ERROR, ODBC_ERROR_REQUEST_FAILED},
    {DS_STRING_REGISTRY_WRITE_FAILED, ODBC_ERROR_WRITING_SYSINFO_FAILED},
    {DS_STRING_INVALID_DSN, ODBC_ERROR_REQUEST_FAILED},
    {DS_STRING_INVALID_LOG_FILE_COUNT, ODBC_ERROR_REQUEST_FAILED},
    {DS_STRING_INVALID_LOG_FILE_SIZE, ODBC_ERROR_REQUEST_FAILED},
}};

bool IsKnown(std::int32_t in_code)
{
    return (in_code >= 0) && (static_cast<std::size_t>(in_code) < CODE_TABLE.size());
}
} // namespace

Support::velmo_wstring DSSetupException::GetErrorMessage() const
{
    if (!IsKnown(m_code))
        return GetStringLoadErrorText();
    return LoadResourceString(CODE_TABLE[static_cast<std::size_t>(m_code)].m_stringId);
}

std::int32_t DSSetupException::GetErrorCode() const noexcept
{
    return IsKnown(m_code) ? CODE_TABLE[static_cast<std::size_t>(m_code)].m_installerCode
                           : ODBC_ERROR_REQUEST_FAILED;
}
} // namespace Velmo::DriverSupport
