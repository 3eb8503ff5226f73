#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Core/EncryptionTestUtils.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSProtectedDataTestFile
{
namespace
{
using EncryptionTest::CanCreateMachineKey;
using EncryptionTest::ThrownKey;
using Support::Registry;
using Support::RegistryTest::HiveGuard;
using Support::RegistryTest::ReadFile;
using Support::RegistryTest::WriteFile;

constexpr uid_t NOBODY = 65534;

const DSEncryptionOptions SETTING_OPTIONS("_", "_", "_", nullptr, nullptr, 32,
                                          DS_ENCRYPTION_MODE_DATA_PROTECTION, false, true);

std::vector<unsigned char> Protect(const std::string& in_value, DSProtectionScope in_scope)
{
    return DSProtectedData::Protect(in_value, in_scope);
}

std::string Unprotect(const std::vector<unsigned char>& in_blob, DSProtectionScope in_scope)
{
    return DSProtectedData::Unprotect(in_blob, in_scope);
}

mode_t ModeOf(const std::string& in_path)
{
    struct stat status;
    return (0 == ::lstat(in_path.c_str(), &status)) ? (status.st_mode & 07777) : 0;
}

// Runs the action in a child process and returns its exit status (-1 when it did not exit).
template <typename F> int InChild(F&& in_action)
{
    const pid_t pid = ::fork();
    if (0 == pid)
        ::_exit(in_action());
    int status = 0;
    if ((pid < 0) || (pid != ::waitpid(pid, &status, 0)) || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class DSProtectedDataTest : public ::testing::Test
{
  protected:
    HiveGuard m_hives;
};

TEST_F(DSProtectedDataTest, KeysAreMadeOnFirstUseWithTheirModes)
{
    const std::string userKey = DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_CURRENT_USER);
    EXPECT_EQ(m_hives.UserDirectory() + "/protection.key", userKey);
    EXPECT_FALSE(std::filesystem::exists(userKey));
    // Decrypting never makes a key.
    EXPECT_EQ(
        "DSDecryptError",
        ThrownKey([] { Unprotect(std::vector<unsigned char>(40, 1), DS_PROTECTION_SCOPE_CURRENT_USER); }));
    EXPECT_FALSE(std::filesystem::exists(userKey));

    const std::vector<unsigned char> blob = Protect("value", DS_PROTECTION_SCOPE_CURRENT_USER);
    EXPECT_EQ(1 + 12 + 5 + 16u, blob.size());
    EXPECT_EQ(1, blob[0]);
    EXPECT_EQ(0600u, ModeOf(userKey));
    EXPECT_EQ(0700u, ModeOf(m_hives.UserDirectory()));
    EXPECT_EQ(32u, ReadFile(userKey).size());
    EXPECT_EQ("value", Unprotect(blob, DS_PROTECTION_SCOPE_CURRENT_USER));

    if (!CanCreateMachineKey())
        GTEST_SKIP() << "only root makes the machine's key";
    const std::string machineKey = DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_LOCAL_MACHINE);
    EXPECT_EQ(m_hives.MachineDirectory() + "/protection.key", machineKey);
    const std::vector<unsigned char> machineBlob = Protect("shared", DS_PROTECTION_SCOPE_LOCAL_MACHINE);
    EXPECT_EQ(0644u, ModeOf(machineKey));
    struct stat status;
    ASSERT_EQ(0, ::stat(machineKey.c_str(), &status));
    EXPECT_EQ(0u, status.st_uid);
    EXPECT_NE(ReadFile(userKey), ReadFile(machineKey));
    EXPECT_EQ("shared", Unprotect(machineBlob, DS_PROTECTION_SCOPE_LOCAL_MACHINE));
}

TEST_F(DSProtectedDataTest, AnotherUsersKeyOpensNothingButMachineValues)
{
    std::string userText;
    DSEncryptionUtils::EncryptValue(userText, SETTING_OPTIONS, "mine", false);
    std::string machineText;
    if (CanCreateMachineKey())
        DSEncryptionUtils::EncryptValue(machineText, SETTING_OPTIONS, "ours", true);

    // Another user: another configuration folder, the same machine.
    Registry::SetHiveDirectories(m_hives.Root().File("other/Velmo"), m_hives.MachineDirectory());
    std::string value;
    EXPECT_EQ("DSDecryptError",
              ThrownKey([&] { DSEncryptionUtils::DecryptValue(value, SETTING_OPTIONS, userText); }));
    DSEncryptionUtils::EncryptValue(value, SETTING_OPTIONS, "theirs", false);
    EXPECT_EQ("DSDecryptError",
              ThrownKey([&] { DSEncryptionUtils::DecryptValue(value, SETTING_OPTIONS, userText); }));
    if (!CanCreateMachineKey())
        GTEST_SKIP() << "only root makes the machine's key";
    EXPECT_TRUE(DSEncryptionUtils::DecryptValue(value, SETTING_OPTIONS, machineText));
    EXPECT_EQ("ours", value);
}

TEST_F(DSProtectedDataTest, TheScopeIsAuthenticated)
{
    if (!CanCreateMachineKey())
        GTEST_SKIP() << "needs a root-owned machine key";
    // The same key for both scopes: only the authenticated scope tells the blobs apart.
    const std::vector<unsigned char> userBlob = Protect("value", DS_PROTECTION_SCOPE_CURRENT_USER);
    Protect("value", DS_PROTECTION_SCOPE_LOCAL_MACHINE);
    const std::string machineKey = DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_LOCAL_MACHINE);
    WriteFile(machineKey, ReadFile(DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_CURRENT_USER)));
    EXPECT_EQ("DSDecryptError", ThrownKey([&] { Unprotect(userBlob, DS_PROTECTION_SCOPE_LOCAL_MACHINE); }));
    EXPECT_EQ("value", Unprotect(userBlob, DS_PROTECTION_SCOPE_CURRENT_USER));
}

TEST_F(DSProtectedDataTest, UnfitKeyFilesAreRefusedAndKept)
{
    const std::string keyPath = DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_CURRENT_USER);
    const std::string elsewhere = m_hives.Root().File("elsewhere.key");
    struct Case
    {
        const char* m_name;
        std::function<void()> m_make;
        const char* m_reason;
    };
    const Case cases[] = {
        {"symbolic link",
         [&]
         {
             WriteFile(elsewhere, std::string(32, 'k'));
             ::chmod(elsewhere.c_str(), 0600);
             ASSERT_EQ(0, ::symlink(elsewhere.c_str(), keyPath.c_str()));
         },
         "symbolic link"},
        {"writable by the group",
         [&]
         {
             WriteFile(keyPath, std::string(32, 'k'));
             ::chmod(keyPath.c_str(), 0620);
         },
         "read or written by other users"},
        {"short",
         [&]
         {
             WriteFile(keyPath, std::string(31, 'k'));
             ::chmod(keyPath.c_str(), 0600);
         },
         "32-byte"},
        {"a folder", [&] { ASSERT_EQ(0, ::mkdir(keyPath.c_str(), 0700)); }, "regular file"},
    };
    for (const Case& c : cases)
    {
        std::filesystem::create_directories(m_hives.UserDirectory());
        c.m_make();
        const TestUtils::Thrown thrown =
            TestUtils::Capture([] { Protect("value", DS_PROTECTION_SCOPE_CURRENT_USER); });
        EXPECT_EQ("DSEncryptError", thrown.key) << c.m_name;
        ASSERT_EQ(1u, thrown.params.size()) << c.m_name;
        EXPECT_NE(std::string::npos, thrown.params[0].find(c.m_reason))
            << c.m_name << ": " << thrown.params[0];
        // Nothing replaces a key file that is there, fit or not.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(keyPath))) << c.m_name;
        std::error_code ignored;
        std::filesystem::remove_all(keyPath, ignored);
    }
}

// A user's key file is that user's alone: any bit for the group or others refuses it, for protecting and
// unprotecting alike, and the file stays as it is; back at 0600 it serves again.
TEST_F(DSProtectedDataTest, TheUserKeyServesOnlyWithMode0600)
{
    const std::vector<unsigned char> blob = Protect("secret", DS_PROTECTION_SCOPE_CURRENT_USER);
    const std::string keyPath = DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_CURRENT_USER);
    const std::string key = ReadFile(keyPath);
    ASSERT_EQ(32u, key.size());
    for (const mode_t mode : {0640, 0644, 0660, 0604, 0602, 0610})
    {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, ::chmod(keyPath.c_str(), mode));
        for (const TestUtils::Thrown& thrown :
             {TestUtils::Capture([] { Protect("value", DS_PROTECTION_SCOPE_CURRENT_USER); }),
              TestUtils::Capture([&] { Unprotect(blob, DS_PROTECTION_SCOPE_CURRENT_USER); })})
        {
            EXPECT_TRUE(("DSEncryptError" == thrown.key) || ("DSDecryptError" == thrown.key)) << thrown.key;
            ASSERT_EQ(1u, thrown.params.size());
            EXPECT_NE(std::string::npos,
                      thrown.params[0].find(keyPath + " can be read or written by other users"))
                << thrown.params[0];
        }
        EXPECT_EQ(mode, ModeOf(keyPath));
        EXPECT_EQ(key, ReadFile(keyPath));
    }
    ASSERT_EQ(0, ::chmod(keyPath.c_str(), 0600));
    EXPECT_EQ("secret", Unprotect(blob, DS_PROTECTION_SCOPE_CURRENT_USER));
    EXPECT_EQ("secret", Unprotect(Protect("secret", DS_PROTECTION_SCOPE_CURRENT_USER),
                                  DS_PROTECTION_SCOPE_CURRENT_USER));
}

TEST_F(DSProtectedDataTest, AnOrdinaryUserCannotMakeTheMachineKey)
{
    const auto attempt = []
    {
        const TestUtils::Thrown thrown =
            TestUtils::Capture([] { Protect("value", DS_PROTECTION_SCOPE_LOCAL_MACHINE); });
        const bool noKeyMade =
            !std::filesystem::exists(DSProtectedData::GetKeyFilePath(DS_PROTECTION_SCOPE_LOCAL_MACHINE));
        return (("DSEncryptError" == thrown.key) && noKeyMade) ? 0 : 1;
    };
    if (!CanCreateMachineKey())
    {
        EXPECT_EQ(0, attempt());
        return;
    }
    // As root: the same attempt by another user, who can still read the folders.
    ::chmod(m_hives.Root().Path().c_str(), 0755);
    EXPECT_EQ(0, InChild(
                     [&]
                     {
                         if ((0 != ::setgid(NOBODY)) || (0 != ::setuid(NOBODY)))
                             return 2;
                         return attempt();
                     }));
}

TEST_F(DSProtectedDataTest, ProcessesEncryptingFirstAtOnceShareOneKey)
{
    constexpr int PROCESSES = 8;
    std::vector<DSProtectionScope> scopes = {DS_PROTECTION_SCOPE_CURRENT_USER};
    if (CanCreateMachineKey())
        scopes.push_back(DS_PROTECTION_SCOPE_LOCAL_MACHINE);

    int startPipe[2];
    ASSERT_EQ(0, ::pipe(startPipe));
    std::vector<pid_t> children;
    for (int i = 0; i < PROCESSES; ++i)
    {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (0 == pid)
        {
            ::close(startPipe[1]);
            char go = 0;
            if (1 != ::read(startPipe[0], &go, 1))
                ::_exit(2);
            int failures = 0;
            for (const DSProtectionScope scope : scopes)
            {
                try
                {
                    std::string text;
                    DSEncryptionUtils::EncryptValue(text, SETTING_OPTIONS, "value " + std::to_string(i),
                                                    DS_PROTECTION_SCOPE_LOCAL_MACHINE == scope);
                    WriteFile(m_hives.Root().File(std::to_string(scope) + "_" + std::to_string(i)), text);
                }
                catch (...)
                {
                    ++failures;
                }
            }
            ::_exit(failures);
        }
        children.push_back(pid);
    }
    ::close(startPipe[0]);
    const std::string go(PROCESSES, 'g');
    ASSERT_EQ(PROCESSES, ::write(startPipe[1], go.data(), go.size()));
    ::close(startPipe[1]);
    for (const pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && (0 == WEXITSTATUS(status)));
    }

    for (const DSProtectionScope scope : scopes)
    {
        for (int i = 0; i < PROCESSES; ++i)
        {
            std::string value;
            DSEncryptionUtils::DecryptValue(
                value, SETTING_OPTIONS,
                ReadFile(m_hives.Root().File(std::to_string(scope) + "_" + std::to_string(i))));
            EXPECT_EQ("value " + std::to_string(i), value);
        }
        // The losers' keys are gone with their temporary names.
        const std::string directory = (DS_PROTECTION_SCOPE_CURRENT_USER == scope)
                                          ? m_hives.UserDirectory()
                                          : m_hives.MachineDirectory();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename());
        EXPECT_EQ(std::vector<std::string>{"protection.key"}, names);
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSProtectedDataTestFile
