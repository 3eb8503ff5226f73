#pragma once
// Product-identity fixtures: identity files and product INI files written beside the test executable (the
// driver's directory in a test, where the library code is linked in) under names of this process, the
// registry hives in temporary folders, and the process-wide identity and settings reset around each test.

#include "DriverSupport/Product/DSIdentityFile.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmo::DriverSupport::ProductTest
{
using Support::velmo_wstring;

inline velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.c_str());
}

// An identity document with one element per property, in order.
inline std::string IdentityDocument(const std::vector<std::pair<std::string, std::string>>& in_properties)
{
    std::string document = "<?xml version=\"1.0\"?>\n<product>\n";
    for (const auto& [key, value] : in_properties)
        document += "  <" + key + ">" + value + "</" + key + ">\n";
    return document + "</product>\n";
}

class ProductFixture : public ::testing::Test
{
  protected:
    void SetUp() override { ResetIdentity(); }

    void TearDown() override
    {
        ResetIdentity();
        RemoveFiles();
    }

    // The files written so far; a death-test child, which ends without TearDown, calls it itself.
    void RemoveFiles()
    {
        for (const std::string& path : m_files)
            ::unlink(path.c_str());
        m_files.clear();
    }

    static void ResetIdentity()
    {
        DSProductHelper::Reset();
        Support::VelmoSettingReader::Clear();
    }

    static std::string DriverDirectory() { return Support::GetModuleDirectory().GetAsUTF8(); }

    // A name no other test process uses.
    std::string UniqueName(const std::string& in_stem)
    {
        return "dssupport_" + std::to_string(::getpid()) + "_" + std::to_string(m_nameCounter++) + "_" +
               in_stem;
    }

    // Writes a file into the driver's directory and removes it at the end; returns its path.
    std::string WriteDriverFile(const std::string& in_name, const std::string& in_content)
    {
        const std::string path = DriverDirectory() + in_name;
        m_files.push_back(path);
        Support::RegistryTest::WriteFile(path, in_content);
        return path;
    }

    // An identity file of the document beside the "driver"; returns its name.
    std::string WriteIdentityFile(const std::string& in_document)
    {
        const std::string name = UniqueName("identity.did");
        WriteDriverFile(name, DSIdentityFile::EncryptIdentityText(in_document));
        return name;
    }

    // What the start-up does: the settings reader gets its fixed configuration, then the driver registers its
    // identity as the Trino driver does.
    static void Register(const std::string& in_identityFileName,
                         const velmo_wstring& in_iniFileName = W(".quintarisodbc.ini"),
                         const std::string& in_defaultVendor = "Velmo")
    {
        Support::VelmoSettingReader::SetConfiguration(W(".quintarisodbc.ini"), W("Velmo"), W("Driver"));
        DSProductHelper::SetProductInfo(W(in_identityFileName), W("Quintaris ODBC Driver"), W("2.1.10"),
                                        in_iniFileName, W(in_defaultVendor));
    }

    Support::RegistryTest::HiveGuard m_hives;
    std::vector<std::string> m_files;
    int m_nameCounter = 0;
};
} // namespace Velmo::DriverSupport::ProductTest
