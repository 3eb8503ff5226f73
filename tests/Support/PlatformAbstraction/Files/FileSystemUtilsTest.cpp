#include "Support/PlatformAbstraction/Files/FileSystemUtils.h"
#include "Support/PlatformAbstraction/Files/FileUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystemUtilsTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::FileTest;

TEST(FileSystemUtilsTest, SplitFilenameExtFollowsTheDotRule)
{
    struct Case
    {
        const char* m_input;
        const char* m_name;
        const char* m_ext;
    };
    const Case cases[] = {
        {"driver.log", "driver", ".log"},
        {"a.b", "a.b", ""},           // dot at index 1
        {".profile", ".profile", ""}, // dot at index 0
        {"a.log", "a.log", ""},
        {".log", ".log", ""},
        {"ab.log", "ab", ".log"},
        {"ab.c.d", "ab.c", ".d"},
        {"noext", "noext", ""},
        {"driver.", "driver", "."},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        velmo_wstring name;
        velmo_wstring ext;
        FileSystemUtils::SplitFilenameExt(velmo_wstring(c.m_input), name, ext);
        EXPECT_EQ(c.m_name, name.GetAsUTF8()) << c.m_input;
        EXPECT_EQ(c.m_ext, ext.GetAsUTF8()) << c.m_input;
        EXPECT_FALSE(ext.IsNull()) << c.m_input;
    }
}

TEST(FileSystemUtilsTest, SplitFilenameExtRefusesADirectorySeparator)
{
    velmo_wstring name;
    velmo_wstring ext;
    try
    {
        FileSystemUtils::SplitFilenameExt(velmo_wstring("logs/driver.log"), name, ext);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Velmo::Support::FileSystemUtils::SplitFilenameExt(): in_basename contained a directory "
                     "separator!",
                     e.what());
    }
}

TEST(FileSystemUtilsTest, SplitPathCutsAfterTheLastSeparator)
{
    struct Case
    {
        const char* m_input;
        const char* m_directory;
        const char* m_file;
    };
    const Case cases[] = {
        {"driver.log", "", "driver.log"}, {"/var/log/driver.log", "/var/log/", "driver.log"},
        {"logs/", "logs/", ""},           {"/", "/", ""},
        {"a/b/c", "a/b/", "c"},
    };
    for (const Case& c : cases)
    {
        velmo_wstring directory;
        velmo_wstring file;
        FileSystemUtils::SplitPath(velmo_wstring(c.m_input), directory, file);
        EXPECT_EQ(c.m_directory, directory.GetAsUTF8()) << c.m_input;
        EXPECT_EQ(c.m_file, file.GetAsUTF8()) << c.m_input;
    }
}

TEST(FileSystemUtilsTest, CreateDirectoryReportsCreatedThenExisting)
{
    TempDir dir;
    const velmo_wstring path = dir.WFile("sub");
    EXPECT_TRUE(FileSystemUtils::CreateDirectoryW(path));
    EXPECT_FALSE(FileSystemUtils::CreateDirectoryW(path));
    struct stat info
    {
    };
    ASSERT_EQ(0, ::stat(dir.File("sub").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(FileSystemUtilsTest, CreateDirectoryWithMissingParentThrowsCannotOpenFile)
{
    TempDir dir;
    const velmo_wstring path = dir.WFile("missing/sub");
    const Diagnostic d = CatchDiagnostic([&] { FileSystemUtils::CreateDirectoryW(path); });
    EXPECT_EQ("CannotOpenFile", d.m_key);
    EXPECT_EQ(3, d.m_component);
    ASSERT_EQ(2u, d.m_params.size());
    EXPECT_EQ(path.GetAsUTF8(), d.m_params[0]);
    EXPECT_EQ(std::string(std::strerror(ENOENT)), d.m_params[1]);
}

TEST(FileSystemUtilsTest, CreateParentDirectoryMakesOneLevelOnly)
{
    TempDir dir;
    FileSystemUtils::CreateParentDirectory(dir.WFile("one/file.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("one")));
    EXPECT_FALSE(Exists(dir.File("one/file.txt")));

    // Already there: accepted.
    FileSystemUtils::CreateParentDirectory(dir.WFile("one/file.txt"));

    // A missing grandparent fails.
    EXPECT_EQ(
        "CannotOpenFile",
        CatchDiagnostic([&] { FileSystemUtils::CreateParentDirectory(dir.WFile("x/y/file.txt")); }).m_key);

    // No separator: nothing happens (and nothing is created in the working directory).
    FileSystemUtils::CreateParentDirectory(velmo_wstring("plainname.txt"));
    EXPECT_FALSE(Exists("plainname.txt"));
}

TEST(FileSystemUtilsTest, RemoveFileTellsDeletedFromMissing)
{
    TempDir dir;
    WriteAll(dir.File("f"), "x");
    EXPECT_TRUE(FileSystemUtils::RemoveFile(dir.WFile("f")));
    EXPECT_FALSE(Exists(dir.File("f")));
    EXPECT_FALSE(FileSystemUtils::RemoveFile(dir.WFile("f")));

    // A directory cannot be removed as a file.
    ASSERT_EQ(0, ::mkdir(dir.File("d").c_str(), 0700));
    const Diagnostic d = CatchDiagnostic([&] { FileSystemUtils::RemoveFile(dir.WFile("d")); });
    EXPECT_EQ("RemoveFileError", d.m_key);
    ASSERT_EQ(2u, d.m_params.size());
    EXPECT_EQ(dir.File("d"), d.m_params[0]);
}

TEST(FileSystemUtilsTest, RenameFileReplacesTheDestination)
{
    TempDir dir;
    WriteAll(dir.File("a"), "new");
    WriteAll(dir.File("b"), "old");
    FileSystemUtils::RenameFile(dir.WFile("a"), dir.WFile("b"));
    EXPECT_FALSE(Exists(dir.File("a")));
    EXPECT_EQ("new", ReadAll(dir.File("b")));
}

TEST(FileSystemUtilsTest, RenameFileOfAMissingSourceThrows)
{
    TempDir dir;
    const Diagnostic d =
        CatchDiagnostic([&] { FileSystemUtils::RenameFile(dir.WFile("nope"), dir.WFile("b")); });
    EXPECT_EQ("RenameFileError", d.m_key);
    ASSERT_EQ(3u, d.m_params.size());
    EXPECT_EQ(dir.File("nope"), d.m_params[0]);
    EXPECT_EQ(dir.File("b"), d.m_params[1]);
    EXPECT_EQ(std::string(std::strerror(ENOENT)), d.m_params[2]);
}

TEST(FileSystemUtilsTest, CurrentWorkingDirectoryMatchesTheSystem)
{
    char buffer[4096];
    ASSERT_NE(nullptr, ::getcwd(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), FileSystemUtils::GetCurrentWorkingDirectory().GetAsUTF8());
}

TEST(FileSystemUtilsTest, DirectorySeparatorIsTheSlash)
{
    EXPECT_EQ("/", FileSystemUtils::GetDirectorySeparator().GetAsUTF8());
    EXPECT_EQ(&FileSystemUtils::GetDirectorySeparator(), &FileSystemUtils::GetDirectorySeparator());
}

TEST(FileSystemUtilsTest, UuidStringsAreVersion4AndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const std::string uuid = FileSystemUtils::CreateUuidString();
        ASSERT_EQ(36u, uuid.size()) << uuid;
        for (std::size_t j = 0; j < uuid.size(); ++j)
        {
            if ((8 == j) || (13 == j) || (18 == j) || (23 == j))
                EXPECT_EQ('-', uuid[j]) << uuid;
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uuid[j])) &&
                            !std::isupper(static_cast<unsigned char>(uuid[j])))
                    << uuid;
        }
        EXPECT_EQ('4', uuid[14]) << uuid;
        EXPECT_NE(std::string::npos, std::string("89ab").find(uuid[19])) << uuid;
        EXPECT_TRUE(seen.insert(uuid).second) << uuid;
    }
}

TEST(FileUtilsTest, ModeStringsOfEveryMode)
{
    const std::pair<FileOpenMode, const char*> cases[] = {
        {OPENMODE_READONLY, "rb"},   {OPENMODE_WRITE_NEW, "wb"},      {OPENMODE_APPEND, "ab"},
        {OPENMODE_READWRITE, "r+b"}, {OPENMODE_READWRITE_NEW, "w+b"}, {OPENMODE_READAPPEND, "a+b"},
        {OPENMODE_SWAP, "w+b"},
    };
    for (const auto& [mode, text] : cases)
    {
        char buffer[FileUtils::MODE_STRING_SIZE];
        std::memset(buffer, 'X', sizeof(buffer));
        FileUtils::GetModeString(mode, buffer);
        EXPECT_STREQ(text, buffer) << mode;
    }
}

TEST(FileUtilsTest, UnknownModeThrowsUnrecognizedOpenMode)
{
    for (std::uint32_t value : {0u, 8u, 0xFFFFFFFFu})
    {
        char buffer[FileUtils::MODE_STRING_SIZE];
        const Diagnostic d =
            CatchDiagnostic([&] { FileUtils::GetModeString(static_cast<FileOpenMode>(value), buffer); });
        EXPECT_EQ("UnrecognizedOpenMode", d.m_key);
        EXPECT_TRUE(d.m_params.empty());
    }
}
} // namespace FileSystemUtilsTestFile
