#include "DriverSupport/Resources/DSInstaller.h"

#include "Support/PlatformAbstraction/InstallerLock.h"

#include <odbcinst.h>

#include <atomic>
#include <string>

namespace Velmo::DriverSupport
{
using Support::CallInstaller;
using Support::velmo_wstring;

namespace
{
// The installer's largest profile string, in bytes of UTF-8 (a character may take three).
constexpr int PROFILE_BUFFER_BYTES = 32767 * 3 + 1;

std::atomic<IDSInstaller*> s_installer{nullptr};

std::string ToUTF8(const velmo_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsUTF8();
}

// Null for a null text (the installer reads a null pointer as "none").
const char* OrNull(const velmo_wstring& in_text, const std::string& in_utf8)
{
    return in_text.IsNull() ? nullptr : in_utf8.c_str();
}
} // namespace

std::vector<velmo_wstring> DSODBCInstaller::GetKeyNames(const velmo_wstring& in_section,
                                                        const velmo_wstring& in_fileName)
{
    const std::string section = ToUTF8(in_section);
    const std::string fileName = ToUTF8(in_fileName);
    std::vector<char> buffer(PROFILE_BUFFER_BYTES, '\0');
    const int written = CallInstaller(
        [&]
        {
            return SQLGetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(),
                                              static_cast<int>(buffer.size()), fileName.c_str());
        });
    std::vector<velmo_wstring> names;
    if (written < 1)
        return names;
    // Names ended by a NUL each, the list by an empty name.
    for (std::size_t position = 0;
         (position < static_cast<std::size_t>(written)) && ('\0' != buffer[position]);)
    {
        const std::string name(&buffer[position]);
        names.push_back(velmo_wstring::FromUTF8(name.c_str()));
        position += name.size() + 1;
    }
    return names;
}

velmo_wstring DSODBCInstaller::GetValue(const velmo_wstring& in_section, const velmo_wstring& in_key,
                                        const velmo_wstring& in_fileName)
{
    const std::string section = ToUTF8(in_section);
    const std::string key = ToUTF8(in_key);
    const std::string fileName = ToUTF8(in_fileName);
    std::vector<char> buffer(PROFILE_BUFFER_BYTES, '\0');
    const int written = CallInstaller(
        [&]
        {
            return SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", buffer.data(),
                                              static_cast<int>(buffer.size()), fileName.c_str());
        });
    if (written < 1)
        return velmo_wstring("");
    return velmo_wstring::FromUTF8(buffer.data(), written);
}

bool DSODBCInstaller::WritePrivateProfileString(const velmo_wstring& in_section, const velmo_wstring& in_key,
                                                const velmo_wstring& in_value,
                                                const velmo_wstring& in_fileName)
{
    const std::string section = ToUTF8(in_section);
    const std::string key = ToUTF8(in_key);
    const std::string value = ToUTF8(in_value);
    const std::string fileName = ToUTF8(in_fileName);
    return 0 != CallInstaller(
                    [&]
                    {
                        return SQLWritePrivateProfileString(section.c_str(), OrNull(in_key, key),
                                                            OrNull(in_value, value), fileName.c_str());
                    });
}

bool DSODBCInstaller::WriteDSNToIni(const velmo_wstring& in_dsn, const velmo_wstring& in_driver)
{
    const std::string dsn = ToUTF8(in_dsn);
    const std::string driver = ToUTF8(in_driver);
    return 0 != CallInstaller([&] { return SQLWriteDSNToIni(dsn.c_str(), driver.c_str()); });
}

bool DSODBCInstaller::RemoveDSNFromIni(const velmo_wstring& in_dsn)
{
    const std::string dsn = ToUTF8(in_dsn);
    return 0 != CallInstaller([&] { return SQLRemoveDSNFromIni(dsn.c_str()); });
}

bool DSODBCInstaller::ValidDSN(const velmo_wstring& in_dsn)
{
    const std::string dsn = ToUTF8(in_dsn);
    return 0 != CallInstaller([&] { return SQLValidDSN(dsn.c_str()); });
}

bool DSODBCInstaller::GetConfigMode(std::uint16_t& out_mode)
{
    UWORD mode = 0;
    if (0 == CallInstaller([&] { return SQLGetConfigMode(&mode); }))
        return false;
    out_mode = mode;
    return true;
}

void DSODBCInstaller::PostInstallerError(std::int32_t in_errorCode, const velmo_wstring& in_message)
{
    const std::string message = ToUTF8(in_message);
    CallInstaller([&] { return SQLPostInstallerError(static_cast<DWORD>(in_errorCode), message.c_str()); });
}

IDSInstaller& DSInstaller::Get()
{
    static DSODBCInstaller odbcInstaller;
    IDSInstaller* installer = s_installer.load(std::memory_order_acquire);
    return (nullptr != installer) ? *installer : odbcInstaller;
}

void DSInstaller::Set(IDSInstaller* in_installer)
{
    s_installer.store(in_installer, std::memory_order_release);
}
} // namespace Velmo::DriverSupport
