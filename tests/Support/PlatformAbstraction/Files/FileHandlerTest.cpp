#include "Support/PlatformAbstraction/Files/FileHandler.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"
#include "Support/SharedPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace FileHandlerTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::FileTest;

namespace
{
bool WriteLine(FileHandler& io_handler, const char* in_format, ...) __attribute__((format(printf, 2, 3)));
bool WriteLine(FileHandler& io_handler, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    const bool result = io_handler.WriteFormattedLine(in_format, args, true);
    va_end(args);
    return result;
}

bool WriteLineQuietly(FileHandler& io_handler, const char* in_format, ...)
    __attribute__((format(printf, 2, 3)));
bool WriteLineQuietly(FileHandler& io_handler, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    const bool result = io_handler.WriteFormattedLine(in_format, args, false);
    va_end(args);
    return result;
}

// The names in the directory, sorted.
std::vector<std::string> ListDir(const std::string& in_path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(in_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SplitLines(const std::string& in_text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < in_text.size())
    {
        const std::size_t end = in_text.find("\r\n", start);
        EXPECT_NE(std::string::npos, end) << "unterminated line";
        if (std::string::npos == end)
            break;
        lines.push_back(in_text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The content of the whole chain, oldest first.
std::vector<std::string> ChainLines(const std::string& in_dir, const std::string& in_base,
                                    const std::string& in_ext, std::uint32_t in_count)
{
    std::vector<std::string> lines;
    for (std::int64_t i = static_cast<std::int64_t>(in_count) - 1; i >= 0; --i)
    {
        const std::string name = (0 == i) ? (in_dir + "/" + in_base + in_ext)
                                          : (in_dir + "/" + in_base + "." + std::to_string(i) + in_ext);
        if (!Exists(name))
            continue;
        for (const std::string& line : SplitLines(ReadAll(name)))
            lines.push_back(line);
    }
    return lines;
}

// A 48-byte line (with its "\r\n"), so that a limit of 100 bytes is passed by the third line.
std::string Line(int in_number)
{
    char text[64];
    std::snprintf(text, sizeof(text), "line %05d %s", in_number, "abcdefghijklmnopqrstuvwxyz0123456");
    return text;
}
} // namespace

TEST(FileHandlerTest, ParseSizeWithUnit)
{
    const std::uint32_t def = 777;
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"10MB", 10485760u},
        {"10 m", 10485760u},
        {"10M", 10485760u},
        {"10485760", 10485760u},
        {"1.5K", 1536u},
        {"1.5k", 1536u},
        {"100B", 100u},
        {"100b", 100u},
        {"-5", def},
        {"abc", def},
        {"5G", 4294967295u},
        {"3G", 3221225472u},
        {"4g", 4294967295u},
        {"", def},
        {"B", def},
        {"K", def},
        {"KB", def},
        {" \t", def},
        {"20M \r\n", 20971520u},
        {"2 KB", 2048u},
        {"0", 0u},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"1e3", 1000u},
        {"12X", def},
        {"nan", def},
        {"0.5", 0u},
        {"10 B", 10u},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, FileHandler::ParseSizeWithUnit(text, def)) << '"' << text << '"';
    EXPECT_EQ(20971520u, FileHandler::DEFAULT_LOG_FILE_SIZE);
}

TEST(FileHandlerTest, ZeroFileCountIsAnInvalidArgument)
{
    TempDir dir;
    EXPECT_THROW(FileHandler(dir.WFile("driver.log"), 100, 0), InvalidArgumentException);
}

TEST(FileHandlerTest, ChainFileNames)
{
    EXPECT_EQ("/logs/driver.log",
              FileHandler::GetChainFileName(velmo_wstring("/logs/driver.log"), 0).GetAsUTF8());
    EXPECT_EQ("/logs/driver.1.log",
              FileHandler::GetChainFileName(velmo_wstring("/logs/driver.log"), 1).GetAsUTF8());
    EXPECT_EQ("/logs/driver.12.log",
              FileHandler::GetChainFileName(velmo_wstring("/logs/driver.log"), 12).GetAsUTF8());
    EXPECT_EQ("a.log.3", FileHandler::GetChainFileName(velmo_wstring("a.log"), 3).GetAsUTF8());
    EXPECT_EQ("x/noext.2", FileHandler::GetChainFileName(velmo_wstring("x/noext"), 2).GetAsUTF8());
}

TEST(FileHandlerTest, ChainNumbers)
{
    const velmo_wstring base("driver");
    const velmo_wstring ext(".log");
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"driver.1.log", 1},  {"driver.17.log", 17}, {"driver.log", 0},   {"driver.old.log", 0},
        {"driver.3x.log", 3}, {"driver.2.txt", 0},   {"Driver.2.log", 0}, {"driverx.2.log", 0},
        {"driver.2.LOG", 0},  {"driver..log", 0},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(expected, FileHandler::GetChainNumber(velmo_wstring(name), base, ext)) << name;
}

TEST(FileHandlerTest, RotatesIntoAChainOfAtMostThreeFiles)
{
    TempDir dir;
    FileHandler handler(dir.WFile("driver.log"), 100, 3);
    EXPECT_TRUE(handler.CanWrite());

    // 48 bytes a line: the third line reaches 100 bytes and rotates.
    int next = 0;
    auto writeLines = [&](int in_count)
    {
        for (int i = 0; i < in_count; ++i)
            ASSERT_TRUE(WriteLine(handler, "%s", Line(next++).c_str()));
    };

    writeLines(2);
    EXPECT_EQ((std::vector<std::string>{"driver.log"}), ListDir(dir.Path()));
    writeLines(1);
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ("", ReadAll(dir.File("driver.log")));
    EXPECT_EQ((std::vector<std::string>{Line(0), Line(1), Line(2)}),
              SplitLines(ReadAll(dir.File("driver.1.log"))));

    writeLines(3);
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.2.log", "driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ((std::vector<std::string>{Line(0), Line(1), Line(2)}),
              SplitLines(ReadAll(dir.File("driver.2.log"))));
    EXPECT_EQ((std::vector<std::string>{Line(3), Line(4), Line(5)}),
              SplitLines(ReadAll(dir.File("driver.1.log"))));

    writeLines(3);
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.2.log", "driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ((std::vector<std::string>{Line(3), Line(4), Line(5)}),
              SplitLines(ReadAll(dir.File("driver.2.log"))));
    EXPECT_EQ((std::vector<std::string>{Line(6), Line(7), Line(8)}),
              SplitLines(ReadAll(dir.File("driver.1.log"))));

    writeLines(1);
    EXPECT_EQ((std::vector<std::string>{Line(9)}), SplitLines(ReadAll(dir.File("driver.log"))));
    EXPECT_TRUE(handler.CanWrite());
}

TEST(FileHandlerTest, NoLineIsLostAcrossRotations)
{
    TempDir dir;
    // Sizes that do not divide evenly, and a chain long enough to keep everything.
    const std::uint32_t sizes[] = {1, 100, 1000, 4097};
    constexpr std::uint32_t COUNT = 200;
    for (std::uint32_t size : sizes)
    {
        SCOPED_TRACE(size);
        const std::string sub = dir.File("s" + std::to_string(size));
        FileHandler handler(velmo_wstring(sub + "/driver.log"), size, COUNT);
        std::vector<std::string> expected;
        for (int i = 0; i < 150; ++i)
        {
            expected.push_back(Line(i));
            ASSERT_TRUE(WriteLine(handler, "%s", expected.back().c_str()));
        }
        EXPECT_EQ(expected, ChainLines(sub, "driver", ".log", COUNT));
    }
}

TEST(FileHandlerTest, ABoundedChainKeepsTheNewestLinesWithoutGaps)
{
    TempDir dir;
    FileHandler handler(dir.WFile("driver.log"), 150, 4);
    std::vector<std::string> written;
    for (int i = 0; i < 100; ++i)
    {
        written.push_back(Line(i));
        ASSERT_TRUE(WriteLine(handler, "%s", written.back().c_str()));
    }
    EXPECT_EQ(4u, ListDir(dir.Path()).size());
    const std::vector<std::string> kept = ChainLines(dir.Path(), "driver", ".log", 4);
    // Three full files of 4 lines (192 bytes each) and the current one.
    ASSERT_GE(kept.size(), 12u);
    EXPECT_TRUE(
        std::equal(kept.begin(), kept.end(), written.end() - static_cast<std::ptrdiff_t>(kept.size())));
}

TEST(FileHandlerTest, ConcurrentWritersKeepEveryLineWhole)
{
    TempDir dir;
    FileHandler handler(dir.WFile("driver.log"), 2000, 1000);
    constexpr int THREADS = 4;
    constexpr int LINES = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < LINES; ++i)
                    WriteLine(handler, "thread %d line %04d %s", t, i, "padding-padding-padding");
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> lines = ChainLines(dir.Path(), "driver", ".log", 1000);
    ASSERT_EQ(static_cast<std::size_t>(THREADS * LINES), lines.size());
    std::map<int, int> nextOfThread;
    for (const std::string& line : lines)
    {
        int thread = -1;
        int number = -1;
        ASSERT_EQ(2, std::sscanf(line.c_str(), "thread %d line %d", &thread, &number)) << line;
        // Each thread's lines appear in its own order.
        EXPECT_EQ(nextOfThread[thread], number) << line;
        nextOfThread[thread] = number + 1;
    }
}

TEST(FileHandlerTest, RestartContinuesAnExistingChain)
{
    TempDir dir;
    WriteAll(dir.File("driver.log"), "zero\r\n");
    WriteAll(dir.File("driver.1.log"), "one\r\n");
    WriteAll(dir.File("driver.2.log"), "two\r\n");
    FileHandler handler(dir.WFile("driver.log"), 10, 5);
    ASSERT_TRUE(WriteLine(handler, "%s", "after restart"));
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.2.log", "driver.3.log", "driver.log"}),
              ListDir(dir.Path()));
    EXPECT_EQ("two\r\n", ReadAll(dir.File("driver.3.log")));
    EXPECT_EQ("one\r\n", ReadAll(dir.File("driver.2.log")));
    EXPECT_EQ("zero\r\nafter restart\r\n", ReadAll(dir.File("driver.1.log")));
    EXPECT_EQ("", ReadAll(dir.File("driver.log")));
}

TEST(FileHandlerTest, RestartWithAFullChainDropsTheOldest)
{
    TempDir dir;
    WriteAll(dir.File("driver.log"), "zero\r\n");
    WriteAll(dir.File("driver.1.log"), "one\r\n");
    WriteAll(dir.File("driver.2.log"), "two\r\n");
    FileHandler handler(dir.WFile("driver.log"), 10, 3);
    ASSERT_TRUE(WriteLine(handler, "%s", "after restart"));
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.2.log", "driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ("one\r\n", ReadAll(dir.File("driver.2.log")));
    EXPECT_EQ("zero\r\nafter restart\r\n", ReadAll(dir.File("driver.1.log")));
}

TEST(FileHandlerTest, AGapInTheChainStopsTheRotation)
{
    TempDir dir;
    WriteAll(dir.File("driver.log"), "zero\r\n");
    WriteAll(dir.File("driver.1.log"), "one\r\n");
    WriteAll(dir.File("driver.5.log"), "five\r\n");
    FileHandler handler(dir.WFile("driver.log"), 10, 4);
    ASSERT_TRUE(WriteLine(handler, "%s", "trigger"));
    // Index 3 is full: driver.3.log is removed (absent), the rename of the missing driver.2.log fails.
    EXPECT_EQ((std::vector<std::string>{"driver.1.log", "driver.5.log", "driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ("zero\r\ntrigger\r\n", ReadAll(dir.File("driver.log")));
    EXPECT_FALSE(handler.CanWrite());

    // A line written anyway is not lost: it goes to the log file, opened for appending.
    ASSERT_TRUE(WriteLine(handler, "%s", "late"));
    EXPECT_EQ("zero\r\ntrigger\r\nlate\r\n", ReadAll(dir.File("driver.log")));
}

TEST(FileHandlerTest, OtherNamesBesideTheLogCountAsNothing)
{
    TempDir dir;
    WriteAll(dir.File("driver.old.log"), "x");
    WriteAll(dir.File("driver.7.txt"), "x");
    WriteAll(dir.File("other.9.log"), "x");
    FileHandler handler(dir.WFile("driver.log"), 0, 3);
    EXPECT_EQ(0u, handler.FindOldestExistingFile(dir.WFile("driver")));
    WriteAll(dir.File("driver.2.log"), "x");
    EXPECT_EQ(2u, handler.FindOldestExistingFile(dir.WFile("driver")));
}

TEST(FileHandlerTest, FindOldestExistingFileOfAMissingDirectoryThrowsGetFileErr)
{
    TempDir dir;
    FileHandler handler(dir.WFile("gone/driver.log"), 0, 3);
    const Diagnostic d = CatchDiagnostic([&] { handler.FindOldestExistingFile(dir.WFile("gone/driver")); });
    EXPECT_EQ("GetFileErr", d.m_key);
    ASSERT_EQ(2u, d.m_params.size());
    EXPECT_EQ(dir.File("gone/driver.log"), d.m_params[0]);
}

TEST(FileHandlerTest, SizeZeroNeverRotates)
{
    TempDir dir;
    FileHandler handler(dir.WFile("driver.log"), 0, 3);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(WriteLine(handler, "%s", Line(i).c_str()));
    EXPECT_EQ((std::vector<std::string>{"driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ(200u, SplitLines(ReadAll(dir.File("driver.log"))).size());
}

TEST(FileHandlerTest, CountOneEmptiesTheFullFile)
{
    TempDir dir;
    FileHandler handler(dir.WFile("driver.log"), 100, 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(WriteLine(handler, "%s", Line(i).c_str()));
    EXPECT_EQ((std::vector<std::string>{"driver.log"}), ListDir(dir.Path()));
    EXPECT_EQ((std::vector<std::string>{Line(3)}), SplitLines(ReadAll(dir.File("driver.log"))));
}

TEST(FileHandlerTest, AppendsToAnExistingLogAndMakesItsDirectory)
{
    TempDir dir;
    WriteAll(dir.File("driver.log"), "old\r\n");
    {
        FileHandler handler(dir.WFile("driver.log"), 0, 2);
        ASSERT_TRUE(WriteLine(handler, "n=%d", 5));
    }
    EXPECT_EQ("old\r\nn=5\r\n", ReadAll(dir.File("driver.log")));

    FileHandler nested(dir.WFile("logs/driver.log"), 0, 2);
    EXPECT_TRUE(nested.CanWrite());
    EXPECT_TRUE(Exists(dir.File("logs/driver.log")));
}

TEST(FileHandlerTest, AFileThatCannotBeOpenedMakesCanWriteFalse)
{
    TempDir dir;
    // The log path names a directory: the system refuses to open it for writing.
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("adir")));
    FileHandler handler(dir.WFile("adir"), 0, 2);
    EXPECT_FALSE(handler.CanWrite());
    EXPECT_FALSE(WriteLineQuietly(handler, "%s", "x"));
    EXPECT_FALSE(handler.CanWrite());
    EXPECT_EQ("CannotOpenFile", CatchDiagnostic([&] { WriteLine(handler, "%s", "x"); }).m_key);

    // A missing grandparent directory: only one level is made, and CanWrite swallows the failure.
    FileHandler nested(dir.WFile("a/b/driver.log"), 0, 2);
    EXPECT_FALSE(nested.CanWrite());
}

TEST(FileHandlerTest, IsReferenceCounted)
{
    TempDir dir;
    SharedPtr<FileHandler> handler(new FileHandler(dir.WFile("driver.log"), 0, 2));
    SharedPtr<FileHandler> copy = handler;
    EXPECT_TRUE(copy->CanWrite());
}

TEST(FileHandlerDeathTest, ReadOnlyOpenIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    FileHandler handler(dir.WFile("driver.log"), 0, 2);
    EXPECT_DEATH(handler.OpenFile(OPENMODE_READONLY, false), "OPENMODE_READONLY != in_mode");
}
} // namespace FileHandlerTestFile
