#include "ODBC/Connection/ODBCIniReader.h"

#include "ODBC/Driver/ODBCIniNames.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/InstallerLock.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <odbcinst.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr std::int32_t INITIAL_CAPACITY = 4096;
constexpr std::int32_t LARGEST_CAPACITY = 0x7FFFFFFF;
// The installer keeps names of at most this many bytes (its longest line). It lists the keys of a section
// only as far as whole names fit, so a list is complete only when one more name of that length would have
// fitted after it.
constexpr std::int32_t LONGEST_INSTALLER_NAME = 1000;

const char* GetFileName(ODBCIniReader::Selector in_selector)
{
    static const std::string odbcIni = velmo_wstring(ODBC_INI_FILE_NAME).GetAsUTF8();
    static const std::string odbcinstIni = velmo_wstring(ODBCINST_INI_FILE_NAME).GetAsUTF8();
    switch (in_selector)
    {
    case ODBCIniReader::ODBC_INI:
        return odbcIni.c_str();
    case ODBCIniReader::ODBCINST_INI:
        return odbcinstIni.c_str();
    }
    VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_selector));
}

// One read of the section (all key names without a key), grown until the answer fits; -1 when it never does.
std::int32_t ReadProfile(const std::string& in_section, const char* in_key, std::vector<char>& io_buffer,
                         const char* in_fileName, ILogger* in_log)
{
    // Room that must stay free after the answer for it to be whole.
    const std::int32_t spare = (nullptr == in_key) ? LONGEST_INSTALLER_NAME + 2 : 1;
    for (;;)
    {
        const std::int32_t capacity = static_cast<std::int32_t>(io_buffer.size());
        const int written = CallInstaller(
            [&]
            {
                return SQLGetPrivateProfileString(in_section.c_str(), in_key, "", io_buffer.data(), capacity,
                                                  in_fileName);
            });
        if ((written >= 0) && (written < capacity - spare))
            return written;
        if (capacity >= LARGEST_CAPACITY)
        {
            VELMO_TRACE(1, "SQLGetPrivateProfileString result too large.");
            ERROR_LOG(in_log, "Velmo::ODBC", "ODBCIniReader", "GetKeyValuePairsT",
                      "SQLGetPrivateProfileString result too large.");
            return -1;
        }
        const std::int32_t grown = (capacity > LARGEST_CAPACITY / 2) ? LARGEST_CAPACITY : capacity * 2;
        // The old content is not needed: the next read starts over.
        std::vector<char>(static_cast<std::size_t>(grown)).swap(io_buffer);
    }
}
} // namespace

void ODBCIniReader::GetKeyValuePairs(Selector in_selector, const velmo_wstring& in_section,
                                     ConnectionSettingMap& io_pairs, ILogger* in_log)
{
    const char* fileName = GetFileName(in_selector);
    const std::string section = in_section.GetAsUTF8();
    std::vector<char> keys(INITIAL_CAPACITY);
    std::vector<char> value(INITIAL_CAPACITY);

    const std::int32_t keysLength = ReadProfile(section, nullptr, keys, fileName, in_log);
    if (keysLength < 0)
    {
        ThrowODBCInternalException(ODBCInternalException(OdbcErrSQLGetPrivateProfileStringGetKeysFailed,
                                                         {in_section, velmo_wstring::FromUTF8(fileName)}));
    }

    // Names ended by a NUL each, the list by an empty name.
    for (std::int32_t position = 0; (position < keysLength) && (0 != keys[position]);)
    {
        const std::string key(&keys[position]);
        position += static_cast<std::int32_t>(key.size()) + 1;
        const std::int32_t valueLength = ReadProfile(section, key.c_str(), value, fileName, in_log);
        const velmo_wstring name = velmo_wstring::FromUTF8(key.c_str());
        if (valueLength < 0)
        {
            ThrowODBCInternalException(
                ODBCInternalException(OdbcErrSQLGetPrivateProfileStringGetValueFailed,
                                      {name, in_section, velmo_wstring::FromUTF8(fileName)}));
        }
        io_pairs.insert_or_assign(name, Variant(velmo_wstring::FromUTF8(value.data(), valueLength)));
    }
}
} // namespace Velmo::ODBC
