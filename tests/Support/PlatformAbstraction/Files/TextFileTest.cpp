#include "Support/PlatformAbstraction/Files/TextFile.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdarg>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TextFileTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::FileTest;

namespace
{
std::vector<std::string> ReadLines(TextFile& in_file)
{
    std::vector<std::string> lines;
    std::string line;
    while (in_file.ReadLine(line))
        lines.push_back(line);
    EXPECT_TRUE(line.empty());
    return lines;
}

void WriteFormatted(TextFile& io_file, const char* in_format, ...) __attribute__((format(printf, 2, 3)));
void WriteFormatted(TextFile& io_file, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    io_file.WriteFormattedString(in_format, args);
    va_end(args);
}

// The format is not a literal here, so that a null one can be passed.
void WriteWithFormat(TextFile& io_file, const char* in_format, int in_first, ...)
{
    va_list args;
    va_start(args, in_first);
    io_file.WriteFormattedString(in_format, args);
    va_end(args);
}

// True when another open file description could take the write lock right now.
bool IsLockFree(const std::string& in_path)
{
    const int fd = ::open(in_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool free = (0 == ::fcntl(fd, F_OFD_SETLK, &lock));
    ::close(fd);
    return free;
}
} // namespace

TEST(TextFileTest, ReadLineSplitsAtLineFeeds)
{
    struct Case
    {
        std::string m_content;
        std::vector<std::string> m_lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\n", {"a"}},
        {"a\n", {"a"}},
        {"a\r\r\n", {"a\r"}},
        {"a\r", {"a\r"}},
        {"last", {"last"}},
        {"one\ntwo\r\nthree", {"one", "two", "three"}},
        {"\n\n", {"", ""}},
        {"\r\n", {""}},
        {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        WriteAll(dir.File("t.txt"), c.m_content);
        TextFile file(dir.WFile("t.txt"), OPENMODE_READONLY, nullptr, true, false);
        EXPECT_EQ(c.m_lines, ReadLines(file)) << c.m_content;
        std::string line = "stale";
        EXPECT_FALSE(file.ReadLine(line));
        EXPECT_TRUE(line.empty());
    }
}

TEST(TextFileTest, LongLinesComeBackWhole)
{
    TempDir dir;
    const std::string longLine(5000, 'x');
    const std::string veryLong(3 * 4096 + 17, 'y');
    WriteAll(dir.File("t.txt"), longLine + "\n" + veryLong + "\r\nend");
    TextFile file(dir.WFile("t.txt"), OPENMODE_READONLY, nullptr, true, false);
    EXPECT_EQ((std::vector<std::string>{longLine, veryLong, "end"}), ReadLines(file));
}

TEST(TextFileTest, WritesEndLinesWithCarriageReturnLineFeed)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    {
        TextFile file(velmo_wstring(path), OPENMODE_WRITE_NEW, nullptr, true, false);
        file.WriteLine(std::string("first"));
        file.WriteLine(velmo_wstring("second"));
        file.WriteLine();
        file.WriteLine(std::string());
        file.WriteString("raw", 3);
        WriteFormatted(file, "[%d|%s]", 42, "x");
    }
    EXPECT_EQ("first\r\nsecond\r\n\r\n\r\nraw[42|x]", ReadAll(path));
}

TEST(TextFileTest, WriteLineWithoutArgumentAppendsExactlyTwoBytes)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    WriteAll(path, "abc");
    {
        TextFile file(velmo_wstring(path), OPENMODE_APPEND, nullptr, true, false);
        file.WriteLine();
    }
    EXPECT_EQ("abc\r\n", ReadAll(path));
}

TEST(TextFileTest, WriteStringOnAReadOnlyFileThrowsEvenInReturnMode)
{
    TempDir dir;
    WriteAll(dir.File("t.txt"), "abc");
    TextFile file(dir.WFile("t.txt"), OPENMODE_READONLY, nullptr, true, false);
    EXPECT_EQ("BinaryFileRWError", CatchDiagnostic([&] { file.WriteLine(std::string("x")); }).m_key);
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
}

TEST(TextFileTest, ExtendIsAlwaysRefused)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    WriteAll(path, "abc");
    RecordingLogger logger(LOG_ERROR);
    TextFile file(velmo_wstring(path), OPENMODE_READWRITE, &logger, true, false);
    for (std::int64_t size : {std::int64_t{0}, std::int64_t{3}, std::int64_t{100}, std::int64_t{-1}})
        EXPECT_EQ(-1, file.Extend(size));
    file.SetErrorMode(ERROR_MODE_THROW);
    EXPECT_EQ(-1, file.Extend(100));
    EXPECT_EQ(5u, logger.Lines().size());
    file.Close();
    EXPECT_EQ("abc", ReadAll(path));
}

TEST(TextFileTest, ForwardsToTheBinaryFile)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    TextFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, false);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(path, file.GetName().GetAsUTF8());
    EXPECT_EQ(5, file.Write("hello", std::size_t{5}));
    EXPECT_EQ(5, file.GetPosition());
    file.Flush();
    EXPECT_EQ(5u, file.GetSize());
    EXPECT_EQ(1, file.Seek(1, DIRECTION_FROM_START));
    char buffer[8] = {};
    EXPECT_EQ(4, file.Read(buffer, std::size_t{8}));
    EXPECT_EQ("ello", std::string(buffer, 4));
    file.Clear();
    EXPECT_EQ(0u, file.GetSize());
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST(TextFileTest, LockTwiceOnOneObjectThrowsAndStaysLocked)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    TextFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, true);
    file.LockFile();
    EXPECT_TRUE(file.IsLocked());
    const Diagnostic d = CatchDiagnostic([&] { file.LockFile(); });
    EXPECT_EQ("IOErrorWContext", d.m_key);
    EXPECT_EQ((std::vector<std::string>{path, "Velmo::Support::TextFile::LockFile", "Already locked!"}),
              d.m_params);
    EXPECT_TRUE(file.IsLocked());
    EXPECT_FALSE(IsLockFree(path));
    file.Close();
    EXPECT_FALSE(file.IsLocked());
    EXPECT_TRUE(IsLockFree(path));
}

TEST(TextFileTest, CloseOfALockedFileFlushesThenUnlocks)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    TextFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, true);
    file.LockFile();
    file.WriteLine(std::string("kept"));
    file.Close();
    EXPECT_EQ("kept\r\n", ReadAll(path));
    EXPECT_TRUE(IsLockFree(path));
}

TEST(TextFileTest, TwoObjectsInOneProcessExcludeEachOther)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    WriteAll(path, "");
    TextFile first(velmo_wstring(path), OPENMODE_READWRITE, nullptr, true, false);
    first.LockFile();

    std::atomic<bool> secondLocked{false};
    std::thread other(
        [&]
        {
            TextFile second(velmo_wstring(path), OPENMODE_READWRITE, nullptr, true, false);
            second.LockFile();
            secondLocked = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondLocked.load());

    // Another descriptor of the same file closing does not release the lock.
    {
        TextFile bystander(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondLocked.load());

    first.Close();
    other.join();
    EXPECT_TRUE(secondLocked.load());
}

TEST(TextFileTest, LockOfAReadOnlyFileIsReported)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    WriteAll(path, "x");
    TextFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    const Diagnostic d = CatchDiagnostic([&] { file.LockFile(); });
    EXPECT_EQ("IOErrorWContext", d.m_key);
    ASSERT_EQ(3u, d.m_params.size());
    EXPECT_EQ("fcntl(F_OFD_SETLKW)", d.m_params[1]);
    EXPECT_FALSE(file.IsLocked());
}

// Two processes each add 1 to a counter in a shared file and append a line, under the lock, many times: a
// lost update or a torn line shows that the lock did not serialise them.
TEST(TextFileTest, TwoProcessesSerialiseAndLoseNothing)
{
    TempDir dir;
    const std::string counterPath = dir.File("counter.txt");
    const std::string journalPath = dir.File("journal.txt");
    WriteAll(counterPath, "0\r\n");
    constexpr int ROUNDS = 150;

    auto work = [&](const char* in_who)
    {
        for (int i = 0; i < ROUNDS; ++i)
        {
            TextFile counter(velmo_wstring(counterPath), OPENMODE_READWRITE, nullptr, true, true);
            counter.LockFile();
            std::string line;
            if (!counter.ReadLine(line))
                return false;
            const long value = std::stol(line);
            // Widen the window in which an unserialised writer would interleave.
            if (0 == i % 16)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            counter.Clear();
            counter.WriteLine(std::to_string(value + 1));

            TextFile journal(velmo_wstring(journalPath), OPENMODE_APPEND, nullptr, true, false);
            journal.WriteLine(std::string(in_who) + " " + std::to_string(value) + " " +
                              std::string(200, 'z'));
            journal.Close();
            counter.Close();
        }
        return true;
    };

    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (0 == child)
    {
        bool ok = false;
        try
        {
            ok = work("child");
        }
        catch (...)
        {
        }
        ::_exit(ok ? 0 : 1);
    }
    const bool parentOk = work("parent");
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_TRUE(parentOk);

    EXPECT_EQ(std::to_string(2 * ROUNDS) + "\r\n", ReadAll(counterPath));

    // Every value was seen by exactly one writer, in order, and every line is whole.
    TextFile journal(velmo_wstring(journalPath), OPENMODE_READONLY, nullptr, true, false);
    const std::vector<std::string> lines = ReadLines(journal);
    ASSERT_EQ(static_cast<std::size_t>(2 * ROUNDS), lines.size());
    int parents = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string suffix = " " + std::to_string(i) + " " + std::string(200, 'z');
        const bool isParent = (lines[i] == "parent" + suffix);
        const bool isChild = (lines[i] == "child" + suffix);
        EXPECT_TRUE(isParent || isChild) << i << ": " << lines[i].substr(0, 40);
        parents += isParent ? 1 : 0;
    }
    EXPECT_EQ(ROUNDS, parents);
}

TEST(TextFileDeathTest, NullFormatIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    TextFile file(dir.WFile("t.txt"), OPENMODE_WRITE_NEW, nullptr, true, false);
    EXPECT_DEATH(WriteWithFormat(file, nullptr, 0), "Assertion Failed: in_format");
}

TEST(TextFileTest, FailedFormattedWriteThrowsVFPrintFErrorWithEscapedTexts)
{
    TempDir dir;
    const std::string path = dir.File("quote\"back\\slash.txt");
    WriteAll(path, "abc");
    for (ErrorMode mode : {ERROR_MODE_RETURN, ERROR_MODE_THROW})
    {
        RecordingLogger logger(LOG_ERROR);
        TextFile file(velmo_wstring(path), OPENMODE_READONLY, &logger, true, false);
        file.SetErrorMode(mode);
        const Diagnostic d = CatchDiagnostic([&] { WriteFormatted(file, "%d", 1); });
        EXPECT_EQ("VFPrintFError", d.m_key);
        const std::string escapedName = dir.Path() + "/quote\\\"back\\\\slash.txt";
        EXPECT_EQ((std::vector<std::string>{escapedName, std::strerror(EBADF)}), d.m_params);
        EXPECT_EQ(1u,
                  logger.Count(LOG_ERROR, "vfprintf(\"" + escapedName + "\", \"%d\", in_varArgs) failed: "));
    }
    EXPECT_EQ("abc", ReadAll(path));
}

TEST(TextFileTest, FailedLineReadThrowsIOErrorWContext)
{
    TempDir dir;
    const std::string path = dir.File("t.txt");
    TextFile file(velmo_wstring(path), OPENMODE_WRITE_NEW, nullptr, true, false);
    std::string line;
    const Diagnostic d = CatchDiagnostic([&] { file.ReadLine(line); });
    EXPECT_EQ("IOErrorWContext", d.m_key);
    EXPECT_EQ((std::vector<std::string>{path, "fgets", std::strerror(EBADF)}), d.m_params);
    EXPECT_EQ(0, std::ferror(file.GetBinaryFile().GetStream()));
    // The stream still works.
    file.WriteLine(std::string("ok"));
    file.Close();
    EXPECT_EQ("ok\r\n", ReadAll(path));
}

// /dev/full accepts an open and refuses every byte: the stream errors of writing and flushing.
TEST(TextFileTest, FlushFailureOnCloseIsLoggedAndTheCloseGoesOn)
{
    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    RecordingLogger logger(LOG_ERROR);
    TextFile file(velmo_wstring("/dev/full"), OPENMODE_WRITE_NEW, &logger, true, false);
    ASSERT_TRUE(file.IsOpen());
    file.LockFile();
    file.WriteLine(std::string("lost"));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.IsLocked());
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "fflush failed on \"/dev/full\": "));
}

TEST(TextFileTest, StreamWriteErrorsFollowTheErrorMode)
{
    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    RecordingLogger logger(LOG_ERROR);
    BinaryFile file(velmo_wstring("/dev/full"), OPENMODE_WRITE_NEW, &logger, true, false);
    const std::string big(1 << 16, 'x');
    const std::int64_t written = file.Write(big.data(), big.size());
    EXPECT_GE(written, 0);
    EXPECT_LT(written, static_cast<std::int64_t>(big.size()));
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "fwrite(65536) returned "));

    file.SetErrorMode(ERROR_MODE_THROW);
    const Diagnostic d = CatchDiagnostic([&] { file.Write(big.data(), big.size()); });
    EXPECT_EQ("BinaryFileRWError", d.m_key);
    EXPECT_EQ((std::vector<std::string>{"Write", "65536", "/dev/full", std::strerror(ENOSPC)}), d.m_params);

    const Diagnostic flush = CatchDiagnostic(
        [&]
        {
            file.Write("y", std::size_t{1});
            file.Flush();
        });
    EXPECT_EQ("IOErrorWContext", flush.m_key);
    EXPECT_EQ((std::vector<std::string>{"/dev/full", "fflush", std::strerror(ENOSPC)}), flush.m_params);
}
} // namespace TextFileTestFile
