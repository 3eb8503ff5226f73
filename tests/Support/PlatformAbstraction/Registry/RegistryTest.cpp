#include "Support/PlatformAbstraction/Registry/Registry.h"

#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::Support::RegistryTestFile
{
namespace
{
using RegistryTest::HiveGuard;
using RegistryTest::ReadFile;
using RegistryTest::WriteFile;

constexpr char KEY[] = "SOFTWARE\\Velmo\\Quintaris ODBC Driver\\Driver";

velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()));
}

std::vector<RegistryValue> AllValues(const RegistryKey& in_key)
{
    std::vector<RegistryValue> values;
    for (std::size_t index = 0;; ++index)
    {
        RegistryValue value;
        const int result = in_key.EnumValue(index, value);
        if (REGISTRY_NO_MORE_ITEMS == result)
            break;
        EXPECT_EQ(0, result) << index;
        values.push_back(value);
    }
    return values;
}

unsigned FileMode(const std::string& in_path)
{
    struct stat status;
    EXPECT_EQ(0, ::lstat(in_path.c_str(), &status)) << in_path;
    return status.st_mode & 07777;
}

// Values whose type and data must come back exactly as written.
std::vector<RegistryValue> TypedValues()
{
    return {
        RegistryValue::MakeString("LogLevel", W("6")),
        RegistryValue::MakeString("Empty", W("")),
        RegistryValue::MakeString("NonAscii", W("Z\xC3\xBCrich \xF0\x9F\x98\x80")),
        RegistryValue::MakeString("Tricky", W("a=b;c#d [x] \"q\" back\\slash")),
        RegistryValue::MakeString("Blanks", W("  padded\t")),
        RegistryValue::MakeString("Lines", W("one\ntwo\r\nthree")),
        RegistryValue::MakeString("LooksTyped", W("dword:12")),
        RegistryValue::MakeString("LooksHex", W("HEX(2):00")),
        RegistryValue::MakeString("LooksQuoted", W("\"x\"")),
        RegistryValue::MakeString("Long", W(std::string(70000, 'L'))),
        RegistryValue::MakeString("Path", W("%TEMP%\\x"), REGISTRY_TYPE_EXPAND_SZ),
        RegistryValue::MakeDWord("Zero", 0),
        RegistryValue::MakeDWord("Count", 10),
        RegistryValue::MakeDWord("MaxDword", UINT32_MAX),
        RegistryValue::MakeQWord("MaxQword", UINT64_MAX),
        RegistryValue::MakeQWord("Qword", 4294967296ull),
        RegistryValue("Binary", REGISTRY_TYPE_BINARY, {0x00, 0xFF, 0x10}),
        RegistryValue("EmptyBinary", REGISTRY_TYPE_BINARY, {}),
        RegistryValue("Multi", REGISTRY_TYPE_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}),
        RegistryValue("Odd", 0x1234, {1, 2, 3}),
        // String data that is not plain text keeps its exact bytes.
        RegistryValue("OddSizeSz", REGISTRY_TYPE_SZ, {'a', 0, 'b'}),
        RegistryValue("NoNulSz", REGISTRY_TYPE_SZ, {'a', 0}),
        RegistryValue("InnerNulSz", REGISTRY_TYPE_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}),
        RegistryValue("SurrogateSz", REGISTRY_TYPE_SZ, {0x00, 0xD8, 0, 0}),
        RegistryValue("ShortDword", REGISTRY_TYPE_DWORD, {1, 2}),
        // Names that need quoting.
        RegistryValue::MakeString("", W("default value")),
        RegistryValue::MakeString("name=with=equals", W("1")),
        RegistryValue::MakeString(" spaced name ", W("2")),
        RegistryValue::MakeString("[bracketed]", W("3")),
        RegistryValue::MakeString("#hash", W("4")),
        RegistryValue::MakeString(";semicolon", W("5")),
        RegistryValue::MakeString("\"quoted\"", W("6")),
    };
}
} // namespace

TEST(RegistryTest, TypedValuesSurviveWriteAndRead)
{
    HiveGuard hives;
    const std::vector<RegistryValue> written = TypedValues();
    for (const RegistryValue& value : written)
        ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, KEY, value)) << value.GetName();

    RegistryKey key;
    ASSERT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, KEY, key));
    EXPECT_EQ(KEY, key.GetPath());
    EXPECT_EQ(written, AllValues(key));

    EXPECT_EQ(W("6"), *key.FindValue("loglevel")->GetString());
    EXPECT_EQ(10u, *key.FindValue("COUNT")->GetDWord());
    EXPECT_EQ(UINT64_MAX, *key.FindValue("maxqword")->GetQWord());
    EXPECT_EQ(std::string(70000, 'L'), key.FindValue("Long")->GetString()->GetAsUTF8());
    EXPECT_EQ(nullptr, key.FindValue("Missing"));

    // The other hive is separate.
    EXPECT_EQ(ENOENT, Registry::OpenKey(REGISTRY_HIVE_LOCAL_MACHINE, KEY, key));
}

TEST(RegistryTest, NewFilesAreWrittenForTheirHive)
{
    HiveGuard hives;
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, KEY, RegistryValue::MakeDWord("A", 1)));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_LOCAL_MACHINE, KEY, RegistryValue::MakeDWord("A", 2)));

    EXPECT_EQ(0600u, FileMode(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER)));
    EXPECT_EQ(0700u, FileMode(hives.UserDirectory()));
    // Every user must be able to read the machine's settings.
    EXPECT_EQ(0644u, FileMode(hives.HiveFile(REGISTRY_HIVE_LOCAL_MACHINE)));

    // A rewrite keeps the bits an administrator chose.
    ASSERT_EQ(0, ::chmod(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER).c_str(), 0640));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, KEY, RegistryValue::MakeDWord("B", 1)));
    EXPECT_EQ(0640u, FileMode(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER)));

    // No temporary files are left behind.
    std::size_t fileCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(hives.UserDirectory()))
    {
        ++fileCount;
        EXPECT_EQ(std::string::npos, entry.path().string().find(".tmp.")) << entry.path();
    }
    EXPECT_EQ(2u, fileCount); // the hive file and its lock file
}

TEST(RegistryTest, HandWrittenFilesAreRead)
{
    HiveGuard hives;
    std::filesystem::create_directories(hives.UserDirectory());
    WriteFile(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER),
              "\xEF\xBB\xBF"
              "; settings of the driver\r\n"
              "Orphan=before any key\r\n"
              "\r\n"
              "[software\\velmo\\QUINTARIS ODBC DRIVER\\driver]\r\n"
              "  LogLevel = 6  \r\n"
              "# comment\r\n"
              "LogPath=/var/log/velmo ; not a comment here\r\n"
              "Count=DWORD:0x10\r\n"
              "Big=qword:18446744073709551615\r\n"
              "Quoted=\"  a\\tb\\x41 \"\r\n"
              "\"Name = odd\"=\"x\"\r\n"
              "Raw=hex(b):01,00,00,00,00,00,00,00\r\n"
              "loglevel=7\r\n"
              "[SOFTWARE\\Velmo\\Other]\r\n"
              "LogLevel=99\r\n");

    RegistryKey key;
    ASSERT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER,
                                   "\\SOFTWARE\\\\Velmo\\Quintaris ODBC Driver\\Driver\\", key));
    const std::vector<RegistryValue> values = AllValues(key);
    const std::vector<RegistryValue> expected = {
        RegistryValue::MakeString("loglevel", W("7")), // the later line of the same name wins, in place
        RegistryValue::MakeString("LogPath", W("/var/log/velmo ; not a comment here")),
        RegistryValue::MakeDWord("Count", 16),
        RegistryValue::MakeQWord("Big", UINT64_MAX),
        RegistryValue::MakeString("Quoted", W("  a\tbA ")),
        RegistryValue::MakeString("Name = odd", W("x")),
        RegistryValue::MakeQWord("Raw", 1),
    };
    EXPECT_EQ(expected, values);
}

TEST(RegistryTest, UnreadableValueLinesAreReportedWhereTheyAre)
{
    HiveGuard hives;
    std::filesystem::create_directories(hives.UserDirectory());
    WriteFile(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER), "[Key]\n"
                                                          "Good=1\n"
                                                          "NoEquals\n"
                                                          "Bad=dword:4294967296\n"
                                                          "Unclosed=\"abc\n"
                                                          "Hex=hex:1,2\n"
                                                          "After=2\n"
                                                          "[Other]\n"
                                                          "also bad\n");
    RegistryKey key;
    ASSERT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "Key", key));
    ASSERT_EQ(6u, key.GetEntryCount());
    RegistryValue value;
    EXPECT_EQ(0, key.EnumValue(0, value));
    EXPECT_EQ("Good", value.GetName());
    for (std::size_t index = 1; index <= 4; ++index)
        EXPECT_EQ(EILSEQ, key.EnumValue(index, value)) << index;
    EXPECT_EQ("Good", value.GetName()); // left unchanged
    EXPECT_EQ(0, key.EnumValue(5, value));
    EXPECT_EQ("After", value.GetName());
    EXPECT_EQ(REGISTRY_NO_MORE_ITEMS, key.EnumValue(6, value));
}

TEST(RegistryTest, KeysExistWhenThemselvesOrKeysBelowThemExist)
{
    HiveGuard hives;
    RegistryKey key;
    EXPECT_EQ(ENOENT, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, KEY, key)); // no file yet

    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, KEY, RegistryValue::MakeDWord("A", 1)));
    EXPECT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "SOFTWARE\\Velmo", key));
    EXPECT_EQ(0u, key.GetEntryCount());
    EXPECT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "software", key));
    EXPECT_EQ(ENOENT, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "SOFTWARE\\Velm", key));
    EXPECT_EQ(ENOENT, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, std::string(KEY) + "\\Deeper", key));
    EXPECT_EQ(EINVAL, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "\\\\", key));

    std::size_t maxName = 99;
    std::size_t maxData = 99;
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, KEY,
                                    RegistryValue::MakeString("Longer\xC3\xA9", W("abc"))));
    ASSERT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, KEY, key));
    key.QueryInfo(maxName, maxData);
    EXPECT_EQ(7u, maxName); // UTF-16 units
    EXPECT_EQ(8u, maxData); // "abc" and its NUL
}

TEST(RegistryTest, SetReplacesDeleteRemovesCreateAdds)
{
    HiveGuard hives;
    const std::string file = hives.HiveFile(REGISTRY_HIVE_CURRENT_USER);
    ASSERT_EQ(0, Registry::CreateKey(REGISTRY_HIVE_CURRENT_USER, "A\\B"));
    EXPECT_EQ("[A\\B]\n", ReadFile(file));
    ASSERT_EQ(0, Registry::CreateKey(REGISTRY_HIVE_CURRENT_USER, "a")); // exists through A\B
    EXPECT_EQ("[A\\B]\n", ReadFile(file));

    ASSERT_EQ(0,
              Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "a\\b", RegistryValue::MakeString("X", W("1"))));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "A", RegistryValue::MakeString("Y", W("2"))));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "A\\B", RegistryValue::MakeDWord("x", 3)));
    EXPECT_EQ("[A\\B]\nx=dword:3\n\n[A]\nY=2\n", ReadFile(file));

    // Hand-made duplicates go when the value is written; comments stay.
    WriteFile(file, "; keep me\n[K]\nV=1\n# and me\nv=2\n[k]\nV=3\nW=4\n");
    ASSERT_EQ(0,
              Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "K", RegistryValue::MakeString("V", W("new"))));
    EXPECT_EQ("; keep me\n[K]\nV=new\n# and me\n[k]\nW=4\n", ReadFile(file));

    EXPECT_EQ(0, Registry::DeleteValue(REGISTRY_HIVE_CURRENT_USER, "K", "w"));
    EXPECT_EQ(ENOENT, Registry::DeleteValue(REGISTRY_HIVE_CURRENT_USER, "K", "W"));
    EXPECT_EQ(ENOENT, Registry::DeleteValue(REGISTRY_HIVE_CURRENT_USER, "Nope", "V"));
    EXPECT_EQ("; keep me\n[K]\nV=new\n# and me\n[k]\n", ReadFile(file));

    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "K\\Sub", RegistryValue::MakeDWord("Z", 1)));
    ASSERT_EQ(0, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "Kept", RegistryValue::MakeDWord("Z", 1)));
    EXPECT_EQ(0, Registry::DeleteKey(REGISTRY_HIVE_CURRENT_USER, "k"));
    EXPECT_EQ(ENOENT, Registry::DeleteKey(REGISTRY_HIVE_CURRENT_USER, "K"));
    RegistryKey key;
    EXPECT_EQ(ENOENT, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "K\\Sub", key));
    EXPECT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "Kept", key));
    EXPECT_EQ("; keep me\n[Kept]\nZ=dword:1\n", ReadFile(file));
}

TEST(RegistryTest, InvalidKeyPathsAreRefused)
{
    HiveGuard hives;
    for (const std::string& path :
         {std::string(""), std::string("\\"), std::string("A\nB"), std::string("A\\B\r")})
    {
        EXPECT_EQ(EINVAL,
                  Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, path, RegistryValue::MakeDWord("A", 1)));
        EXPECT_EQ(EINVAL, Registry::CreateKey(REGISTRY_HIVE_CURRENT_USER, path));
    }
    EXPECT_FALSE(std::filesystem::exists(hives.HiveFile(REGISTRY_HIVE_CURRENT_USER)));
}

TEST(RegistryTest, WritesNeverFollowLinks)
{
    HiveGuard hives;
    const RegistryTest::TempDirectory elsewhere;
    const std::string victim = elsewhere.File("victim");
    WriteFile(victim, "untouched");
    std::filesystem::create_directories(hives.UserDirectory());

    // A linked lock file is refused.
    const std::string lockFile = hives.HiveFile(REGISTRY_HIVE_CURRENT_USER) + ".lock";
    ASSERT_EQ(0, ::symlink(victim.c_str(), lockFile.c_str()));
    EXPECT_EQ(ELOOP, Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, KEY, RegistryValue::MakeDWord("A", 1)));
    EXPECT_EQ("untouched", ReadFile(victim));
    ASSERT_EQ(0, ::unlink(lockFile.c_str()));

    // A linked hive file is read through, but a write replaces the link, not its target.
    const std::string hiveFile = hives.HiveFile(REGISTRY_HIVE_CURRENT_USER);
    WriteFile(victim, "[Key]\nA=1\n");
    ASSERT_EQ(0, ::symlink(victim.c_str(), hiveFile.c_str()));
    RegistryKey key;
    ASSERT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, "Key", key));
    EXPECT_EQ(W("1"), *key.FindValue("A")->GetString());
    ASSERT_EQ(0,
              Registry::SetValue(REGISTRY_HIVE_CURRENT_USER, "Key", RegistryValue::MakeString("A", W("2"))));
    EXPECT_EQ("[Key]\nA=1\n", ReadFile(victim));
    EXPECT_FALSE(std::filesystem::is_symlink(hiveFile));
    EXPECT_EQ("[Key]\nA=2\n", ReadFile(hiveFile));
}

TEST(RegistryTest, ConcurrentWritersLoseNothing)
{
    HiveGuard hives;
    constexpr int THREAD_COUNT = 4;
    constexpr int VALUES_PER_THREAD = 25;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < THREAD_COUNT; ++thread)
    {
        threads.emplace_back(
            [thread]
            {
                for (int index = 0; index < VALUES_PER_THREAD; ++index)
                {
                    const std::string name = "T" + std::to_string(thread) + "_" + std::to_string(index);
                    EXPECT_EQ(0, Registry::SetValue(
                                     REGISTRY_HIVE_CURRENT_USER, KEY,
                                     RegistryValue::MakeDWord(name, static_cast<std::uint32_t>(index))));
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    RegistryKey key;
    ASSERT_EQ(0, Registry::OpenKey(REGISTRY_HIVE_CURRENT_USER, KEY, key));
    EXPECT_EQ(static_cast<std::size_t>(THREAD_COUNT * VALUES_PER_THREAD), key.GetEntryCount());
    for (int thread = 0; thread < THREAD_COUNT; ++thread)
    {
        for (int index = 0; index < VALUES_PER_THREAD; ++index)
        {
            const RegistryValue* value =
                key.FindValue("T" + std::to_string(thread) + "_" + std::to_string(index));
            ASSERT_NE(nullptr, value);
            EXPECT_EQ(static_cast<std::uint32_t>(index), *value->GetDWord());
        }
    }
}

TEST(RegistryTest, HiveFoldersFollowTheXdgRules)
{
    Registry::ResetHiveDirectories();
    {
        RegistryTest::EnvironmentGuard xdg("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ("/xdg/config/Velmo", Registry::GetHiveDirectory(REGISTRY_HIVE_CURRENT_USER));
        EXPECT_EQ("/xdg/config/Velmo/registry.ini", Registry::GetHiveFilePath(REGISTRY_HIVE_CURRENT_USER));
    }
    {
        RegistryTest::EnvironmentGuard xdg("XDG_CONFIG_HOME", "relative/config");
        RegistryTest::EnvironmentGuard home("HOME", "/home/someone");
        EXPECT_EQ("/home/someone/.config/Velmo", Registry::GetHiveDirectory(REGISTRY_HIVE_CURRENT_USER));
    }
    {
        RegistryTest::EnvironmentGuard xdg("XDG_CONFIG_HOME", nullptr);
        RegistryTest::EnvironmentGuard home("HOME", "/home/someone");
        EXPECT_EQ("/home/someone/.config/Velmo", Registry::GetHiveDirectory(REGISTRY_HIVE_CURRENT_USER));
    }
    EXPECT_EQ("/etc/Velmo", Registry::GetHiveDirectory(REGISTRY_HIVE_LOCAL_MACHINE));
    EXPECT_EQ("/etc/Velmo/registry.ini", Registry::GetHiveFilePath(REGISTRY_HIVE_LOCAL_MACHINE));

    Registry::SetHiveDirectories("/tmp/u", "");
    EXPECT_EQ("/tmp/u", Registry::GetHiveDirectory(REGISTRY_HIVE_CURRENT_USER));
    EXPECT_EQ("/etc/Velmo", Registry::GetHiveDirectory(REGISTRY_HIVE_LOCAL_MACHINE));
    Registry::ResetHiveDirectories();
}

TEST(RegistryTest, TheMachineHiveFolderMayBeNamedByTheEnvironment)
{
    Registry::ResetHiveDirectories();
    {
        RegistryTest::EnvironmentGuard machine(REGISTRY_MACHINE_FOLDER_VARIABLE, "/tmp/machine-hive");
        EXPECT_EQ("/tmp/machine-hive", Registry::GetHiveDirectory(REGISTRY_HIVE_LOCAL_MACHINE));
        EXPECT_EQ("/tmp/machine-hive/registry.ini", Registry::GetHiveFilePath(REGISTRY_HIVE_LOCAL_MACHINE));
        // A folder set by the process still wins.
        Registry::SetHiveDirectories("", "/tmp/m");
        EXPECT_EQ("/tmp/m", Registry::GetHiveDirectory(REGISTRY_HIVE_LOCAL_MACHINE));
        Registry::ResetHiveDirectories();
    }
    {
        RegistryTest::EnvironmentGuard machine(REGISTRY_MACHINE_FOLDER_VARIABLE, "relative/machine");
        EXPECT_EQ("/etc/Velmo", Registry::GetHiveDirectory(REGISTRY_HIVE_LOCAL_MACHINE));
    }
}

TEST(RegistryTest, NormalizeKeyPathAndNameComparison)
{
    EXPECT_EQ("A\\B\\C", Registry::NormalizeKeyPath("\\A\\\\B\\C\\"));
    EXPECT_EQ("", Registry::NormalizeKeyPath("\\\\"));
    EXPECT_EQ("Name With Space", Registry::NormalizeKeyPath("Name With Space"));

    EXPECT_TRUE(Registry::AreNamesEqual("LogLevel", "LOGLEVEL"));
    EXPECT_TRUE(Registry::AreNamesEqual("Z\xC3\xBCrich", "Z\xC3\x9CRICH"));
    EXPECT_FALSE(Registry::AreNamesEqual("LogLevel", "LogLevel2"));
    EXPECT_FALSE(Registry::AreNamesEqual("", "x"));
}

TEST(RegistryValueTest, AccessorsCheckTypeAndSize)
{
    EXPECT_EQ(W("abc"), *RegistryValue::MakeString("n", W("abc")).GetString());
    EXPECT_TRUE(RegistryValue::MakeString("n", W("abc")).GetString()->GetLength() == 3);
    EXPECT_FALSE(RegistryValue::MakeDWord("n", 1).GetString());
    EXPECT_FALSE(RegistryValue::MakeString("n", W("1")).GetDWord());
    EXPECT_FALSE(RegistryValue("n", REGISTRY_TYPE_DWORD, {1, 0, 0}).GetDWord());
    EXPECT_FALSE(RegistryValue("n", REGISTRY_TYPE_QWORD, {1, 0, 0, 0}).GetQWord());
    EXPECT_EQ(0x04030201u, *RegistryValue("n", REGISTRY_TYPE_DWORD, {1, 2, 3, 4}).GetDWord());
    EXPECT_EQ((std::vector<unsigned char>{'a', 0, 0, 0}), RegistryValue::MakeString("n", W("a")).GetData());
    EXPECT_EQ((std::vector<unsigned char>{0, 0}), RegistryValue::MakeString("n", velmo_wstring()).GetData());
}
} // namespace Velmo::Support::RegistryTestFile
