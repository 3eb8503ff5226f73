// The data sources' sections as the driver reads them from odbc.ini itself: the same keys and values, in the
// same order, as unixODBC's installer library answers through SQLGetPrivateProfileString for the same files,
// an edit seen at the next read, and reads on many threads while the file changes.

#include "ODBC/ConnectionSettings/ODBCIniCache.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <gtest/gtest.h>

#include <odbcinst.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);

namespace Velmo::ODBC::ODBCIniCacheTestFile
{
namespace ODBCIniCacheTestCases
{
using Support::RegistryTest::TempDirectory;
using Support::RegistryTest::WriteFile;
using Pairs = ODBCIniCache::Pairs;

// ODBCINI and ODBCSYSINI point into one folder for the whole suite: the installer reads ODBCSYSINI once per
// process.
class ODBCIniCacheTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempDirectory();
        ::setenv("ODBCSYSINI", s_folder->Path().c_str(), 1);
        ::setenv("ODBCINI", UserFile().c_str(), 1);
        ::setenv("HOME", s_folder->Path().c_str(), 1);
        ::unsetenv("ODBCSEARCH");
    }

    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        char path[FILENAME_MAX + 1] = {};
        ASSERT_TRUE(_odbcinst_SystemINI(path, 0));
        ASSERT_EQ(SystemFile(), path) << "the installer read another ODBCSYSINI earlier in this process";
    }

    static std::string UserFile() { return s_folder->File("user.ini"); }
    static std::string SystemFile() { return s_folder->File("odbc.ini"); }

    // What the installer library answers: the section's key list, then each key's value.
    static Pairs ReadThroughInstaller(const std::string& in_section)
    {
        std::vector<char> keys(65536);
        const int length = SQLGetPrivateProfileString(in_section.c_str(), nullptr, "", keys.data(),
                                                      static_cast<int>(keys.size()), "odbc.ini");
        Pairs pairs;
        std::vector<char> value(4096);
        for (int position = 0; (position < length) && (0 != keys[position]);)
        {
            const std::string key(&keys[position]);
            position += static_cast<int>(key.size()) + 1;
            const int valueLength =
                SQLGetPrivateProfileString(in_section.c_str(), key.c_str(), "", value.data(),
                                           static_cast<int>(value.size()), "odbc.ini");
            pairs.emplace_back(key,
                               std::string(value.data(), static_cast<std::size_t>(std::max(valueLength, 0))));
        }
        return pairs;
    }

    static TempDirectory* s_folder;
};

TempDirectory* ODBCIniCacheTest::s_folder = nullptr;

std::string Show(const Pairs& in_pairs)
{
    std::string text;
    for (const auto& [name, value] : in_pairs)
        text += "<" + name + ">=<" + value + "> ";
    return text;
}

// Every '%' of a text becomes the row's number: each row reads sections that no earlier row named, as the
// installer keeps values it answered for a while.
std::string Numbered(const std::string& in_text, int in_row)
{
    std::string text;
    for (char c : in_text)
        text += ('%' == c) ? std::to_string(in_row) : std::string(1, c);
    return text;
}

TEST_F(ODBCIniCacheTest, SectionsReadAsTheInstallerReadsThem)
{
    struct Row
    {
        const char* m_user;   // null: no user file
        const char* m_system; // null: no system file
        const char* m_section;
        const char* m_search; // ODBCSEARCH, or null
    };
    const std::string longValue(1200, 'x');
    const std::string longLine = "[s%]\nA=" + longValue + "\nB=2\n";
    const std::string longName = "[s%]\n" + std::string(1100, 'k') + "=v\nB=2\n";
    const Row rows[] = {
        {"[s%]\nHost=h\nPort=8080\n", nullptr, "s%", nullptr},
        {"; comment\n# hash\n[s%]\n  Host =  h1  \nPort=1 ; "
         "inline\nNoEq\n#Key=x\n;Key2=y\nDup=1\ndup=2\nE=\n",
         nullptr, "s%", nullptr},
        {"[s%]\nA=1\n =v\nQ=\"quoted\"\nT=a=b\n", nullptr, "s%", nullptr},
        {"[s%]\n=x\nA=1\n", nullptr, "s%", nullptr},
        {"[s%]\nA=1\n[S%]\nB=2\n", nullptr, "S%", nullptr},
        {"[s%] trailing\nX=1\n  [t%]  \nY=1\n", nullptr, "t%", nullptr},
        {"[s%] trailing\nX=1\n", nullptr, "s%", nullptr},
        {"[s%\nZ=1\n", nullptr, "s%", nullptr},
        {"[ s% ]\nW=1\n", nullptr, "s%", nullptr},
        {"[ s% ]\nW=1\n", nullptr, " s% ", nullptr},
        {"[s%]\r\nK=v\r\nL = w \r\n", nullptr, "s%", nullptr},
        {"[s%]\n\tTab\t=\tv\t\nMy Key = v w \n  Ind=1\n   ; indented comment\n\t# tab comment\n", nullptr,
         "s%", nullptr},
        {"[s%]\n[t%]\nA=1\n", nullptr, "s%", nullptr},
        {"K0=x\n[s%]\nA=1\n", "[s%]\nB=2\n", "s%", nullptr},
        {"[s%]\nA=1\n", "K0=x\n[t%]\nS=1\n", "t%", nullptr},
        {"[s%]\nOnly=user\nBoth=user\n", "[s%]\nBoth=sys\nSysOnly=s\n[t%]\nS=1\n", "s%", nullptr},
        {"[s%]\nOnly=user\n", "[s%]\nBoth=sys\n[t%]\nS=1\n", "t%", nullptr},
        {"[S%]\nOnly=user\n", "[s%]\nBoth=sys\n", "s%", nullptr},
        {"[s%]\n", "[s%]\nBoth=sys\n", "s%", nullptr},
        {nullptr, "[s%]\nS=1\n", "s%", nullptr},
        {"[s%]\nU=1\n", "[s%]\nS=1\n", "s%", "ODBC_SYSTEM_DSN"},
        {"[s%]\nU=1\n", "[t%]\nS=1\n", "t%", "ODBC_USER_DSN"},
        {"[s%]\nU=1\n", "[t%]\nS=1\n", "t%", "ODBC_BOTH_DSN"},
        {"[s%]\nname=caf\xC3\xA9 \xE2\x82\xAC\n", nullptr, "s%", nullptr},
        {"[s%]\nA=1\n", nullptr, "", nullptr},
        {"[s%]\nA=1\n", nullptr, "missing%", nullptr},
        {"", "", "s%", nullptr},
        {longLine.c_str(), nullptr, "s%", nullptr},
        {longName.c_str(), nullptr, "s%", nullptr},
    };
    int number = 0;
    for (const Row& row : rows)
    {
        ++number;
        const std::string section = Numbered(row.m_section, number);
        SCOPED_TRACE("row " + std::to_string(number) + ": [" + section + "] in\n" +
                     (row.m_user ? Numbered(row.m_user, number) : std::string("(no user file)")));
        std::remove(UserFile().c_str());
        std::remove(SystemFile().c_str());
        if (nullptr != row.m_user)
            WriteFile(UserFile(), Numbered(row.m_user, number));
        if (nullptr != row.m_system)
            WriteFile(SystemFile(), Numbered(row.m_system, number));
        if (nullptr != row.m_search)
            ::setenv("ODBCSEARCH", row.m_search, 1);
        const Pairs expected = ReadThroughInstaller(section);
        const Pairs found = ODBCIniCache::ReadSection(section);
        ::unsetenv("ODBCSEARCH");
        EXPECT_EQ(Show(expected), Show(found));
    }
}

// An edit shows at the next read, however little the file changed and however soon; a removed file or section
// is gone, and the system's section shows once the user's is gone.
TEST_F(ODBCIniCacheTest, AnEditShowsAtTheNextRead)
{
    WriteFile(SystemFile(), "[Edited]\nHost=system\n");
    WriteFile(UserFile(), "[Edited]\nHost=aaa\nPort=1\n");
    EXPECT_EQ("<Host>=<aaa> <Port>=<1> ", Show(ODBCIniCache::ReadSection("Edited")));
    EXPECT_EQ("<Host>=<aaa> <Port>=<1> ", Show(ODBCIniCache::ReadSection("Edited")));
    const char* edits[][2] = {
        {"[Edited]\nHost=bbb\nPort=1\n", "<Host>=<bbb> <Port>=<1> "},
        {"[Edited]\nHost=bbb\nPort=2\n", "<Host>=<bbb> <Port>=<2> "},
        {"[Edited]\nPort=2\nHost=bbb\n", "<Port>=<2> <Host>=<bbb> "},
        {"[Edited]\nPort=2\n", "<Port>=<2> "},
        {"[Other]\nPort=2\n", "<Host>=<system> "},
    };
    for (const auto& [text, shown] : edits)
    {
        SCOPED_TRACE(text);
        WriteFile(UserFile(), text);
        EXPECT_EQ(shown, Show(ODBCIniCache::ReadSection("Edited")));
    }
    std::remove(UserFile().c_str());
    WriteFile(SystemFile(), "[Edited]\nHost=system2\n");
    EXPECT_EQ("<Host>=<system2> ", Show(ODBCIniCache::ReadSection("Edited")));
    std::remove(SystemFile().c_str());
    EXPECT_EQ("", Show(ODBCIniCache::ReadSection("Edited")));
}

// Threads read while another replaces the file (whole, by a rename) again and again: every read answers one
// of the two versions whole.
TEST_F(ODBCIniCacheTest, ThreadsReadWhileTheFileChanges)
{
    const std::string versions[2] = {"[Busy]\nHost=first\nPort=1\n", "[Busy]\nHost=second\nPort=22\nUID=u\n"};
    const std::string shown[2] = {"<Host>=<first> <Port>=<1> ", "<Host>=<second> <Port>=<22> <UID>=<u> "};
    WriteFile(UserFile(), versions[0]);
    std::atomic<bool> isDone{false};
    std::atomic<int> wrong{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 6; ++i)
    {
        readers.emplace_back(
            [&]
            {
                while (!isDone.load())
                {
                    const std::string found = Show(ODBCIniCache::ReadSection("Busy"));
                    if ((found != shown[0]) && (found != shown[1]))
                        ++wrong;
                    ++reads;
                }
            });
    }
    const std::string staged = s_folder->File("staged.ini");
    for (int round = 0; round < 400; ++round)
    {
        WriteFile(staged, versions[round % 2]);
        ASSERT_EQ(0, std::rename(staged.c_str(), UserFile().c_str()));
    }
    isDone = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrong.load()) << reads.load() << " reads";
    EXPECT_LT(0, reads.load());
}
} // namespace ODBCIniCacheTestCases
} // namespace Velmo::ODBC::ODBCIniCacheTestFile
