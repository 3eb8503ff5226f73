#pragma once
// The ODBC installer as the set-up code sees it: the profile of the data sources, the registration of a data
// source with its driver, name checks, the configuration mode and the installer's error queue. Texts are
// UTF-16 here and UTF-8 at the installer library, whose ANSI functions are the ones that keep UTF-8 intact.
// The process-wide installer is the installer library; tests put an in-memory one in its place.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <vector>

namespace Velmo::DriverSupport
{
class IDSInstaller
{
  public:
    virtual ~IDSInstaller() = default;

    // The key names of the section of the file ("odbc.ini"); empty when there is no such section.
    virtual std::vector<Support::velmo_wstring> GetKeyNames(const Support::velmo_wstring& in_section,
                                                            const Support::velmo_wstring& in_fileName) = 0;

    // The value of the key; empty when absent.
    virtual Support::velmo_wstring GetValue(const Support::velmo_wstring& in_section,
                                            const Support::velmo_wstring& in_key,
                                            const Support::velmo_wstring& in_fileName) = 0;

    // Writes the key; a null value deletes it. False when the installer refuses.
    virtual bool WritePrivateProfileString(const Support::velmo_wstring& in_section,
                                           const Support::velmo_wstring& in_key,
                                           const Support::velmo_wstring& in_value,
                                           const Support::velmo_wstring& in_fileName) = 0;

    // Registers the data source with the driver (creates its section).
    virtual bool WriteDSNToIni(const Support::velmo_wstring& in_dsn,
                               const Support::velmo_wstring& in_driver) = 0;

    // Removes the data source's section.
    virtual bool RemoveDSNFromIni(const Support::velmo_wstring& in_dsn) = 0;

    // Whether the name may name a data source.
    virtual bool ValidDSN(const Support::velmo_wstring& in_dsn) = 0;

    // The configuration mode (ODBC_BOTH_DSN, ODBC_USER_DSN, ODBC_SYSTEM_DSN); false when it can't be read.
    virtual bool GetConfigMode(std::uint16_t& out_mode) = 0;

    // Posts an error for the installer's caller.
    virtual void PostInstallerError(std::int32_t in_errorCode, const Support::velmo_wstring& in_message) = 0;
};

// The installer library (libodbcinst).
class DSODBCInstaller : public IDSInstaller
{
  public:
    std::vector<Support::velmo_wstring> GetKeyNames(const Support::velmo_wstring& in_section,
                                                    const Support::velmo_wstring& in_fileName) override;
    Support::velmo_wstring GetValue(const Support::velmo_wstring& in_section,
                                    const Support::velmo_wstring& in_key,
                                    const Support::velmo_wstring& in_fileName) override;
    bool WritePrivateProfileString(const Support::velmo_wstring& in_section,
                                   const Support::velmo_wstring& in_key,
                                   const Support::velmo_wstring& in_value,
                                   const Support::velmo_wstring& in_fileName) override;
    bool WriteDSNToIni(const Support::velmo_wstring& in_dsn,
                       const Support::velmo_wstring& in_driver) override;
    bool RemoveDSNFromIni(const Support::velmo_wstring& in_dsn) override;
    bool ValidDSN(const Support::velmo_wstring& in_dsn) override;
    bool GetConfigMode(std::uint16_t& out_mode) override;
    void PostInstallerError(std::int32_t in_errorCode, const Support::velmo_wstring& in_message) override;
};

class DSInstaller
{
  public:
    // The installer in use: the installer library unless a test has set another.
    static IDSInstaller& Get();

    // Puts the installer in place (not owned; null restores the installer library). For tests, while no
    // set-up request runs.
    static void Set(IDSInstaller* in_installer);
};
} // namespace Velmo::DriverSupport
