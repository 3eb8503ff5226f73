#include "Support/PlatformAbstraction/Settings/RegistryConfigurationReader.h"

#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::Support::RegistryConfigurationReaderTestFile
{
namespace
{
using RegistryTest::HiveGuard;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr char KEY_PATH[] = "SOFTWARE\\Velmo\\Quintaris ODBC Driver";
// The driver's key below it, whole: GCC 12 warns falsely (-Warray-bounds) on std::string(KEY_PATH) + "..."
// once optimised.
constexpr char DRIVER_KEY_PATH[] = "SOFTWARE\\Velmo\\Quintaris ODBC Driver\\Driver";

velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()));
}

struct Entry
{
    std::string m_key;
    std::string m_text;
    std::int32_t m_type;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& io_stream, const Entry& in_entry)
{
    return io_stream << in_entry.m_key << "=" << in_entry.m_text << " (" << in_entry.m_type << ")";
}

std::vector<Entry> Contents(const ConfigurationMap& in_map)
{
    std::vector<Entry> contents;
    for (const auto& [key, value] : in_map)
        contents.push_back(Entry{key.GetAsUTF8(), value.GetStringValue(), value.GetValueType()});
    return contents;
}

void Set(RegistryHive in_hive, const std::string& in_path, const RegistryValue& in_value)
{
    ASSERT_EQ(0, Registry::SetValue(in_hive, in_path, in_value));
}
} // namespace

TEST(RegistryConfigurationReaderTest, TextAndNumbersAreReadOtherTypesSkipped)
{
    HiveGuard hives;
    const std::string driverKey = DRIVER_KEY_PATH;
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey, RegistryValue::MakeString("LogLevel", W("6")));
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey, RegistryValue::MakeDWord("LogFileCount", 10));
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey, RegistryValue::MakeQWord("Big", UINT64_MAX));
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey,
        RegistryValue::MakeString("Path", W("%TEMP%"), REGISTRY_TYPE_EXPAND_SZ));
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey, RegistryValue("Blob", REGISTRY_TYPE_BINARY, {1, 2}));
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey, RegistryValue::MakeString("Driver", W("/opt/velmo/lib.so")));

    RegistryConfigurationReader reader(false);
    ConfigurationMap settings;
    const velmo_wstring section("Driver");
    reader.LoadConfiguration(settings, velmo_wstring::GetEmptyString(), W(KEY_PATH), &section, false);
    EXPECT_EQ((std::vector<Entry>{{"BIG", "18446744073709551615", Variant::TYPE_UINT64},
                                  {"LOGFILECOUNT", "10", Variant::TYPE_UINT32},
                                  {"LOGLEVEL", "6", Variant::TYPE_WSTRING}}),
              Contents(settings));

    // DRIVER is read only when asked for; names keep their case when case-sensitive.
    RegistryConfigurationReader caseSensitive(true);
    ConfigurationMap withDriver;
    caseSensitive.LoadConfiguration(withDriver, W("HKEY_CURRENT_USER"), W(driverKey), nullptr, true);
    EXPECT_EQ((std::vector<Entry>{{"Big", "18446744073709551615", Variant::TYPE_UINT64},
                                  {"Driver", "/opt/velmo/lib.so", Variant::TYPE_WSTRING},
                                  {"LogFileCount", "10", Variant::TYPE_UINT32},
                                  {"LogLevel", "6", Variant::TYPE_WSTRING}}),
              Contents(withDriver));
}

TEST(RegistryConfigurationReaderTest, TheCurrentUserComesFirstThenTheMachine)
{
    HiveGuard hives;
    const velmo_wstring section("Driver");
    const std::string driverKey = DRIVER_KEY_PATH;
    Set(REGISTRY_HIVE_LOCAL_MACHINE, driverKey, RegistryValue::MakeString("LogLevel", W("machine")));
    Set(REGISTRY_HIVE_LOCAL_MACHINE, driverKey, RegistryValue::MakeString("LogPath", W("/machine")));

    RegistryConfigurationReader reader(false);
    for (const char* root : {"", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"})
    {
        SCOPED_TRACE(root);
        ConfigurationMap settings;
        reader.LoadConfiguration(settings, W(root), W(KEY_PATH), &section, false);
        EXPECT_EQ((std::vector<Entry>{{"LOGLEVEL", "machine", Variant::TYPE_WSTRING},
                                      {"LOGPATH", "/machine", Variant::TYPE_WSTRING}}),
                  Contents(settings));
    }

    // Once the user's key exists, the machine's is not read at all.
    Set(REGISTRY_HIVE_CURRENT_USER, driverKey, RegistryValue::MakeString("LogLevel", W("user")));
    ConfigurationMap settings;
    reader.LoadConfiguration(settings, velmo_wstring(), W(KEY_PATH), &section, false);
    EXPECT_EQ((std::vector<Entry>{{"LOGLEVEL", "user", Variant::TYPE_WSTRING}}), Contents(settings));

    ConfigurationMap machine;
    reader.LoadConfiguration(machine, W("HKEY_LOCAL_MACHINE"), W(KEY_PATH), &section, false);
    EXPECT_EQ(2u, machine.size());
}

TEST(RegistryConfigurationReaderTest, AMissingKeyAddsNothing)
{
    HiveGuard hives;
    RegistryConfigurationReader reader(false);
    ConfigurationMap settings;
    settings.emplace(W("KEEP"), Variant(W("me")));
    const velmo_wstring section("Driver");
    reader.LoadConfiguration(settings, velmo_wstring(), W("SOFTWARE\\Nobody"), &section, false);
    EXPECT_EQ((std::vector<Entry>{{"KEEP", "me", Variant::TYPE_WSTRING}}), Contents(settings));
}

TEST(RegistryConfigurationReaderTest, UnknownRootsAreRefused)
{
    HiveGuard hives;
    RegistryConfigurationReader reader(false);
    ConfigurationMap settings;
    for (const char* root : {"hkey_local_machine", "HKEY_USERS", "HKEY_CURRENT_USER "})
    {
        SCOPED_TRACE(root);
        try
        {
            reader.LoadConfiguration(settings, W(root), W(KEY_PATH), nullptr, false);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ("Invalid root passed to RegistryConfigurationReader::LoadConfiguration().",
                         error.what());
        }
    }
}

TEST(RegistryConfigurationReaderTest, AnUnreadableValueStopsTheLoad)
{
    HiveGuard hives;
    std::filesystem::create_directories(hives.UserDirectory());
    RegistryTest::WriteFile(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER), "[Key]\nA=1\nB=dword:x\n");
    RegistryConfigurationReader reader(false);
    ConfigurationMap settings;
    try
    {
        reader.LoadConfiguration(settings, velmo_wstring(), W("Key"), nullptr, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("RegistryConfigurationReader::LoadConfiguration() failed: RegEnumValueW() failed.",
                     error.what());
    }
}

TEST(RegistryConfigurationReaderTest, StringDataFollowsTheRegistryLayout)
{
    struct Case
    {
        std::vector<unsigned char> m_data;
        const char* m_text;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{'a'}, ""},
        {{0, 0}, ""},
        {{'a', 0, 'b', 0, 0, 0}, "ab"},
        {{'a', 0, 'b', 0}, "ab"},
        {{'a', 0, 'b', 0, 'c'}, "ab"},
        {{'a', 0, 0, 0, 0, 0}, ""},
    };
    for (std::size_t index = 0; index < cases.size(); ++index)
    {
        SCOPED_TRACE(index);
        ConfigurationMap settings;
        RegistryConfigurationReader::RegValueToVariant(REGISTRY_TYPE_SZ, cases[index].m_data.data(),
                                                       cases[index].m_data.size(), W("name"), false,
                                                       settings);
        ASSERT_EQ(1u, settings.size());
        EXPECT_EQ("NAME", settings.begin()->first.GetAsUTF8());
        const velmo_wstring& text = settings.begin()->second.GetWStringValue();
        EXPECT_FALSE(text.IsNull());
        if (6 == index)
        {
            EXPECT_EQ(2, text.GetLength()); // only the last NUL unit goes
        }
        else
        {
            EXPECT_EQ(cases[index].m_text, text.GetAsUTF8());
        }
    }

    ConfigurationMap settings;
    const unsigned char shortNumber[] = {1, 2};
    RegistryConfigurationReader::RegValueToVariant(REGISTRY_TYPE_DWORD, shortNumber, sizeof(shortNumber),
                                                   W("n"), false, settings);
    RegistryConfigurationReader::RegValueToVariant(REGISTRY_TYPE_MULTI_SZ, shortNumber, sizeof(shortNumber),
                                                   W("m"), false, settings);
    EXPECT_TRUE(settings.empty());
}
} // namespace Velmo::Support::RegistryConfigurationReaderTestFile
