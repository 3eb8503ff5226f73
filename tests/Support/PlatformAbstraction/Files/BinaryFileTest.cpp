#include "Support/PlatformAbstraction/Files/BinaryFile.h"
#include "Support/PlatformAbstraction/Files/SwapFile.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace BinaryFileTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::FileTest;

namespace
{
const std::string NOT_OPEN_NS = "Velmo::Support";
const std::string NOT_OPEN_CLS = "BinaryFile";

std::string ReadString(IFile& in_file, std::size_t in_size)
{
    std::string buffer(in_size, '\0');
    const std::int64_t n = in_file.Read(buffer.data(), in_size);
    if (n < 0)
        return "<error>";
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

std::int64_t WriteString(IFile& in_file, const std::string& in_text)
{
    return in_file.Write(in_text.data(), in_text.size());
}

// What each open mode does to an existing file, a missing one and to writes.
struct ModeCase
{
    FileOpenMode m_mode;
    bool m_keepsContent;
    bool m_createsMissing;
    bool m_canRead;
    bool m_canWrite;
    bool m_writesAtEnd;
    bool m_nameStays;
    bool m_makesParent;
};

const ModeCase MODE_CASES[] = {
    {OPENMODE_READONLY, true, false, true, false, false, true, false},
    {OPENMODE_WRITE_NEW, false, true, false, true, false, true, true},
    {OPENMODE_APPEND, true, true, false, true, true, true, true},
    {OPENMODE_READWRITE, true, false, true, true, false, true, true},
    {OPENMODE_READWRITE_NEW, false, true, true, true, false, true, true},
    {OPENMODE_READAPPEND, true, true, true, true, true, true, true},
    {OPENMODE_SWAP, false, true, true, true, false, false, true},
};
} // namespace

TEST(BinaryFileTest, EveryModeOnAnExistingFile)
{
    for (const ModeCase& c : MODE_CASES)
    {
        SCOPED_TRACE(ToString(c.m_mode));
        TempDir dir;
        const std::string path = dir.File("data.bin");
        WriteAll(path, "hello");

        BinaryFile file(velmo_wstring(path), c.m_mode, nullptr, true, false);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(path, file.GetName().GetAsUTF8());
        EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
        EXPECT_EQ(c.m_keepsContent ? 5u : 0u, file.GetSize());
        EXPECT_EQ(c.m_nameStays, Exists(path));

        if (c.m_canRead && c.m_keepsContent)
        {
            EXPECT_EQ("hello", ReadString(file, 5));
        }

        if (c.m_canWrite)
        {
            ASSERT_EQ(0, file.Seek(0, DIRECTION_FROM_START));
            ASSERT_EQ(2, WriteString(file, "AB"));
            file.Flush();
            std::string expected = c.m_writesAtEnd ? "helloAB" : (c.m_keepsContent ? "ABllo" : "AB");
            EXPECT_EQ(expected.size(), file.GetSize());
            if (c.m_nameStays)
            {
                EXPECT_EQ(expected, ReadAll(path));
            }
            if (c.m_canRead)
            {
                ASSERT_EQ(0, file.Seek(0, DIRECTION_FROM_START));
                EXPECT_EQ(expected, ReadString(file, 100));
            }
        }
        else
        {
            // A read-only stream refuses the write: a short count in ERROR_MODE_RETURN, the key in throw
            // mode.
            EXPECT_EQ(0, WriteString(file, "AB"));
            file.SetErrorMode(ERROR_MODE_THROW);
            const Diagnostic d = CatchDiagnostic([&] { WriteString(file, "AB"); });
            EXPECT_EQ("BinaryFileRWError", d.m_key);
            ASSERT_EQ(4u, d.m_params.size());
            EXPECT_EQ("Write", d.m_params[0]);
            EXPECT_EQ("2", d.m_params[1]);
            EXPECT_EQ(path, d.m_params[2]);
            EXPECT_EQ(std::string(std::strerror(EBADF)), d.m_params[3]);
            EXPECT_EQ("hello", ReadAll(path));
        }
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(c.m_nameStays, Exists(path));
    }
}

TEST(BinaryFileTest, EveryModeOnAMissingFileInANewDirectory)
{
    for (const ModeCase& c : MODE_CASES)
    {
        SCOPED_TRACE(ToString(c.m_mode));
        TempDir dir;
        const std::string path = dir.File("sub/data.bin");

        if (c.m_createsMissing)
        {
            BinaryFile file(velmo_wstring(path), c.m_mode, nullptr, true, false);
            ASSERT_TRUE(file.IsOpen());
            EXPECT_EQ(0u, file.GetSize());
            EXPECT_EQ(c.m_nameStays, Exists(path));
        }
        else
        {
            const Diagnostic d = CatchDiagnostic(
                [&] { BinaryFile file(velmo_wstring(path), c.m_mode, nullptr, true, false); });
            EXPECT_EQ("CannotOpenFile", d.m_key);
            ASSERT_EQ(2u, d.m_params.size());
            EXPECT_EQ(path, d.m_params[0]);
            EXPECT_EQ(std::string(std::strerror(ENOENT)), d.m_params[1]);

            BinaryFile quiet(velmo_wstring(path), c.m_mode, nullptr, false, false);
            EXPECT_FALSE(quiet.IsOpen());
        }
        EXPECT_EQ(c.m_makesParent, std::filesystem::is_directory(dir.File("sub")));
    }
}

TEST(BinaryFileTest, EmptyNameThrowsInvalidFileNameEvenWhenNotThrowing)
{
    for (bool throwOnError : {false, true})
    {
        const Diagnostic d = CatchDiagnostic(
            [&] { BinaryFile file(velmo_wstring(""), OPENMODE_READONLY, nullptr, throwOnError, false); });
        EXPECT_EQ("InvalidFileName", d.m_key);
        EXPECT_EQ(3, d.m_component);
        EXPECT_TRUE(d.m_params.empty());
    }
}

TEST(BinaryFileTest, MissingRelativeFileReportsOpenFailureAndWorkingDirectory)
{
    RecordingLogger logger(LOG_ERROR);
    BinaryFile file(velmo_wstring("velmo_no_such_dir_42/none.bin"), OPENMODE_READONLY, &logger, false, false);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Failed to open file \"velmo_no_such_dir_42/none.bin\": "));
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Current working directory: "));
    EXPECT_EQ(2u, logger.Lines().size());

    TempDir dir;
    RecordingLogger absoluteLogger(LOG_ERROR);
    BinaryFile absolute(dir.WFile("none.bin"), OPENMODE_READONLY, &absoluteLogger, false, false);
    EXPECT_FALSE(absolute.IsOpen());
    EXPECT_EQ(1u, absoluteLogger.Count(LOG_ERROR, "Failed to open file"));
    EXPECT_EQ(0u, absoluteLogger.Count(LOG_ERROR, "Current working directory: "));
}

TEST(BinaryFileTest, DirectoryIsRefused)
{
    TempDir dir;
    const Diagnostic d = CatchDiagnostic(
        [&] { BinaryFile file(velmo_wstring(dir.Path()), OPENMODE_READONLY, nullptr, true, false); });
    EXPECT_EQ("CannotOpenFileIsDir", d.m_key);
    ASSERT_EQ(1u, d.m_params.size());
    EXPECT_EQ(dir.Path(), d.m_params[0]);

    RecordingLogger logger(LOG_ERROR);
    BinaryFile quiet(velmo_wstring(dir.Path()), OPENMODE_READONLY, &logger, false, false);
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Failed to open file"));

    // Writing modes are refused by the system itself.
    EXPECT_EQ("CannotOpenFile",
              CatchDiagnostic(
                  [&] { BinaryFile file(velmo_wstring(dir.Path()), OPENMODE_APPEND, nullptr, true, false); })
                  .m_key);
}

TEST(BinaryFileTest, RestrictedAccessCreatesPrivateFilesAndRefusesLinks)
{
    TempDir dir;
    const std::string path = dir.File("private.bin");
    {
        BinaryFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, true);
        ASSERT_TRUE(file.IsOpen());
    }
    struct stat info
    {
    };
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    // A link planted where the private file is to be made is not followed.
    const std::string target = dir.File("target.bin");
    WriteAll(target, "secret");
    const std::string link = dir.File("link.bin");
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
    EXPECT_EQ("CannotOpenFile",
              CatchDiagnostic(
                  [&] { BinaryFile file(velmo_wstring(link), OPENMODE_WRITE_NEW, nullptr, true, true); })
                  .m_key);
    EXPECT_EQ("secret", ReadAll(target));

    // Without the restriction the link is an ordinary name.
    {
        BinaryFile file(velmo_wstring(link), OPENMODE_APPEND, nullptr, true, false);
        EXPECT_TRUE(file.IsOpen());
    }
}

TEST(BinaryFileTest, ZeroCountReadAndWriteAreRefusedWithoutException)
{
    TempDir dir;
    for (ErrorMode mode : {ERROR_MODE_RETURN, ERROR_MODE_THROW})
    {
        RecordingLogger logger(LOG_ERROR);
        BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, &logger, true, false);
        file.SetErrorMode(mode);
        char buffer[4] = {};
        EXPECT_EQ(-1, file.Read(buffer, std::size_t{0}));
        EXPECT_EQ(-1, file.Write(buffer, std::size_t{0}));
        EXPECT_EQ(2u, logger.Count(LOG_ERROR, "in_size(0) <= 0 on \""));
    }
}

TEST(BinaryFileTest, ParameterChecksFollowTheErrorMode)
{
    TempDir dir;
    const velmo_wstring name = dir.WFile("f.bin");
    BinaryFile file(name, OPENMODE_READWRITE_NEW, nullptr, true, false);

    EXPECT_EQ(-1, file.Read(nullptr, std::size_t{4}));
    EXPECT_EQ(-1, file.Write(nullptr, std::size_t{4}));

    file.SetErrorMode(ERROR_MODE_THROW);
    const Diagnostic d = CatchDiagnostic([&] { file.Read(nullptr, std::size_t{4}); });
    EXPECT_EQ("BinaryFileRWNullBuffer", d.m_key);
    EXPECT_EQ((std::vector<std::string>{NOT_OPEN_NS, NOT_OPEN_CLS, "Read", name.GetAsUTF8()}), d.m_params);

    // A size that does not fit a signed count is negative to the checks.
    char buffer[4] = {};
    const Diagnostic neg =
        CatchDiagnostic([&] { file.Write(buffer, std::numeric_limits<std::size_t>::max()); });
    EXPECT_EQ("BinaryFileNegSize", neg.m_key);
    EXPECT_EQ((std::vector<std::string>{NOT_OPEN_NS, NOT_OPEN_CLS, "Write", name.GetAsUTF8(), "-1"}),
              neg.m_params);
}

TEST(BinaryFileTest, SixtyFourBitCountsAreRangeChecked)
{
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    char buffer[8] = {};
    for (bool read : {true, false})
    {
        try
        {
            if (read)
                file.Read(buffer, std::int64_t{-1});
            else
                file.Write(buffer, std::int64_t{-1});
            FAIL() << "no exception";
        }
        catch (const ErrorException& e)
        {
            const Diagnostic d = DescribeException(e);
            EXPECT_EQ("NumberCastError", d.m_key);
            ASSERT_GE(d.m_params.size(), 4u);
            EXPECT_EQ("-1", d.m_params[0]);
            EXPECT_EQ("trying to assign a negative number to an unsigned type.", d.m_params[3]);
        }
    }
    EXPECT_EQ(3, file.Write("abc", std::int64_t{3}));
    ASSERT_EQ(0, file.Seek(0, DIRECTION_FROM_START));
    EXPECT_EQ(3, file.Read(buffer, std::int64_t{8}));
}

TEST(BinaryFileTest, ReadAcrossTheEndThenReadWhatWasAppended)
{
    TempDir dir;
    const std::string path = dir.File("grow.bin");
    WriteAll(path, "abc");
    BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    file.SetErrorMode(ERROR_MODE_THROW);
    EXPECT_EQ("abc", ReadString(file, 10));
    EXPECT_EQ("", ReadString(file, 10));

    {
        BinaryFile writer(velmo_wstring(path), OPENMODE_APPEND, nullptr, true, false);
        WriteString(writer, "def");
    }
    EXPECT_EQ("def", ReadString(file, 10));
}

TEST(BinaryFileTest, OperationsOnAClosedFile)
{
    TempDir dir;
    const velmo_wstring name = dir.WFile("f.bin");
    BinaryFile file(name, OPENMODE_READWRITE_NEW, nullptr, true, false);
    file.Close();
    file.Close(); // a second close does nothing
    EXPECT_FALSE(file.IsOpen());

    char buffer[4] = {};
    EXPECT_EQ(-1, file.GetPosition());
    EXPECT_EQ(-1, file.Seek(0, DIRECTION_FROM_START));
    EXPECT_EQ(-1, file.Extend(10));
    EXPECT_FALSE(file.ReOpen(OPENMODE_READONLY));
    EXPECT_EQ(-1, file.Read(buffer, std::size_t{4}));

    // Flush and Clear throw whatever the mode.
    EXPECT_EQ("BinaryFileNotOpen", CatchDiagnostic([&] { file.Flush(); }).m_key);
    EXPECT_EQ("BinaryFileNotOpen", CatchDiagnostic([&] { file.Clear(); }).m_key);
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
    EXPECT_EQ("BinaryFileGetSizeError", CatchDiagnostic([&] { file.GetSize(); }).m_key);

    file.SetErrorMode(ERROR_MODE_THROW);
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"GetPosition", [&] { file.GetPosition(); }},
        {"Seek", [&] { file.Seek(0, DIRECTION_FROM_START); }},
        {"Extend", [&] { file.Extend(10); }},
        {"ReOpen", [&] { file.ReOpen(OPENMODE_READONLY); }},
        {"Read", [&] { file.Read(buffer, std::size_t{4}); }},
        {"Write", [&] { file.Write(buffer, std::size_t{4}); }},
        {"Flush", [&] { file.Flush(); }},
    };
    for (const auto& [operation, action] : operations)
    {
        const Diagnostic d = CatchDiagnostic(action);
        EXPECT_EQ("BinaryFileNotOpen", d.m_key) << operation;
        EXPECT_EQ((std::vector<std::string>{NOT_OPEN_NS, NOT_OPEN_CLS, operation, name.GetAsUTF8()}),
                  d.m_params)
            << operation;
    }
}

TEST(BinaryFileTest, SeekInEveryDirection)
{
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    ASSERT_EQ(10, WriteString(file, "0123456789"));
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_EQ(5, file.Seek(5, DIRECTION_BACKWARD));
    EXPECT_EQ(7, file.Seek(2, DIRECTION_FORWARD));
    EXPECT_EQ("789", ReadString(file, 10));
    EXPECT_EQ(1, file.Seek(1, DIRECTION_FROM_START));
    EXPECT_EQ(8, file.Seek(-2, DIRECTION_FROM_END));
    EXPECT_EQ("89", ReadString(file, 10));

    // The smallest offset cannot be negated: refused, position unchanged.
    const std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(-1, file.Seek(minimum, DIRECTION_BACKWARD));
    EXPECT_EQ(10, file.GetPosition());
    file.SetErrorMode(ERROR_MODE_THROW);
    const Diagnostic d = CatchDiagnostic([&] { file.Seek(minimum, DIRECTION_BACKWARD); });
    EXPECT_EQ("BinaryFileSeekCannotNegateINT64MIN", d.m_key);
    EXPECT_EQ((std::vector<std::string>{"Velmo::Support::BinaryFile", "-9223372036854775808"}), d.m_params);
    EXPECT_EQ(10, file.GetPosition());

    // Before the start: the system refuses.
    const Diagnostic seek = CatchDiagnostic([&] { file.Seek(-1, DIRECTION_FROM_START); });
    EXPECT_EQ("BinaryFileSeekError", seek.m_key);
    ASSERT_EQ(5u, seek.m_params.size());
    EXPECT_EQ("Seek", seek.m_params[0]);
    EXPECT_EQ("-1", seek.m_params[2]);
    EXPECT_EQ("SEEK_SET", seek.m_params[3]);
    EXPECT_EQ(std::string(std::strerror(EINVAL)), seek.m_params[4]);
}

TEST(BinaryFileTest, ExtendGrowsOnlyUpwards)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    BinaryFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, false);
    ASSERT_EQ(4, WriteString(file, "abcd"));

    EXPECT_EQ(4, file.Extend(4));
    EXPECT_EQ("abcd", ReadAll(path));

    EXPECT_EQ(10, file.Extend(10));
    EXPECT_EQ(10u, file.GetSize());
    EXPECT_EQ(std::string("abcd") + std::string(6, '\0'), ReadAll(path));
    EXPECT_EQ(10, file.GetPosition());
    ASSERT_EQ(2, WriteString(file, "XY"));
    file.Flush();
    EXPECT_EQ(std::string("abcd") + std::string(6, '\0') + "XY", ReadAll(path));

    EXPECT_EQ(-1, file.Extend(3));
    EXPECT_EQ(-1, file.Extend(-1));
    file.SetErrorMode(ERROR_MODE_THROW);
    const Diagnostic small = CatchDiagnostic([&] { file.Extend(3); });
    EXPECT_EQ("BinaryFileExtendTooSmall", small.m_key);
    EXPECT_EQ((std::vector<std::string>{"Velmo::Support::BinaryFile", "3", path, "12"}), small.m_params);
    const Diagnostic negative = CatchDiagnostic([&] { file.Extend(-5); });
    EXPECT_EQ("BinaryFileNegSize", negative.m_key);
    EXPECT_EQ((std::vector<std::string>{NOT_OPEN_NS, NOT_OPEN_CLS, "Extend", path, "-5"}), negative.m_params);
    EXPECT_EQ(12u, file.GetSize());
}

TEST(BinaryFileTest, ClearEmptiesAndRestoresTheErrorMode)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    BinaryFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, false);
    ASSERT_EQ(5, WriteString(file, "hello"));
    file.Clear();
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_EQ("", ReadAll(path));
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
    ASSERT_EQ(2, WriteString(file, "hi"));
    file.Flush();
    EXPECT_EQ("hi", ReadAll(path));
}

TEST(BinaryFileTest, TruncateAtCurrentCutsThere)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    BinaryFile file(velmo_wstring(path), OPENMODE_READWRITE_NEW, nullptr, true, false);
    ASSERT_EQ(6, WriteString(file, "abcdef"));
    ASSERT_EQ(3, file.Seek(3, DIRECTION_FROM_START));
    file.TruncateAtCurrent();
    EXPECT_EQ("abc", ReadAll(path));
    EXPECT_EQ(3, file.GetPosition());
}

// A read fills the stream's buffer past the position; cutting there must leave the stream in step with the
// file, so that what follows is written at the cut and nothing stale is read back.
TEST(BinaryFileTest, TruncateAtCurrentAfterABufferedReadKeepsTheStreamInStep)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "abcdefghij");
    BinaryFile file(velmo_wstring(path), OPENMODE_READWRITE, nullptr, true, false);
    ASSERT_EQ("abc", ReadString(file, 3));
    file.TruncateAtCurrent();
    EXPECT_EQ(3, file.GetPosition());
    EXPECT_EQ("", ReadString(file, 4));
    ASSERT_EQ(2, WriteString(file, "XY"));
    file.Flush();
    EXPECT_EQ("abcXY", ReadAll(path));
    EXPECT_EQ(5, file.GetPosition());
}

TEST(BinaryFileTest, ReOpenSwitchesTheMode)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "abc");
    BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    ASSERT_TRUE(file.ReOpen(OPENMODE_READWRITE));
    EXPECT_TRUE(file.IsOpen());
    ASSERT_EQ(0, file.Seek(0, DIRECTION_FROM_START));
    ASSERT_EQ(1, WriteString(file, "X"));
    file.Flush();
    EXPECT_EQ("Xbc", ReadAll(path));
    EXPECT_EQ(3u, file.GetSize());

    ASSERT_TRUE(file.ReOpen(OPENMODE_WRITE_NEW));
    EXPECT_EQ("", ReadAll(path));
}

// A child process started by the driver must inherit no file of it, before a reopen or after.
TEST(BinaryFileTest, DescriptorsStayCloseOnExecAcrossReOpen)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "abc");
    BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    EXPECT_NE(0, ::fcntl(file.GetDescriptor(), F_GETFD) & FD_CLOEXEC);
    for (const FileOpenMode mode : {OPENMODE_READWRITE, OPENMODE_APPEND, OPENMODE_READONLY})
    {
        SCOPED_TRACE(ToString(mode));
        ASSERT_TRUE(file.ReOpen(mode));
        EXPECT_NE(0, ::fcntl(file.GetDescriptor(), F_GETFD) & FD_CLOEXEC);
    }
    EXPECT_EQ("abc", ReadString(file, 8));
}

TEST(BinaryFileTest, FailedReOpenLeavesAClosedFile)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "abc");
    BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    ASSERT_EQ(0, ::unlink(path.c_str()));
    file.SetErrorMode(ERROR_MODE_THROW);
    const Diagnostic d = CatchDiagnostic([&] { file.ReOpen(OPENMODE_READWRITE); });
    EXPECT_EQ("FreopenFailed", d.m_key);
    EXPECT_EQ((std::vector<std::string>{path, "r+b", std::strerror(ENOENT)}), d.m_params);
    EXPECT_FALSE(file.IsOpen());
    file.Close();
}

TEST(BinaryFileTest, SwapFilesHaveNoNameAndCannotBeReopened)
{
    TempDir dir;
    const std::string path = dir.File("swap.bin");
    BinaryFile file(velmo_wstring(path), OPENMODE_SWAP, nullptr, true, false);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_FALSE(Exists(path));
    ASSERT_EQ(4, WriteString(file, "data"));
    ASSERT_EQ(0, file.Seek(0, DIRECTION_FROM_START));
    EXPECT_EQ("data", ReadString(file, 10));

    EXPECT_FALSE(file.ReOpen(OPENMODE_READWRITE));
    file.SetErrorMode(ERROR_MODE_THROW);
    const Diagnostic d = CatchDiagnostic([&] { file.ReOpen(OPENMODE_READWRITE); });
    EXPECT_EQ("BinaryFileReOpenSwapFile", d.m_key);
    EXPECT_EQ((std::vector<std::string>{path}), d.m_params);
    EXPECT_TRUE(file.IsOpen());

    // A file made meanwhile under the same name is not the swap file's to delete.
    WriteAll(path, "other");
    file.CloseAndDelete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ("other", ReadAll(path));
}

TEST(BinaryFileTest, CloseAndDeleteRemovesTheFile)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    BinaryFile file(velmo_wstring(path), OPENMODE_WRITE_NEW, nullptr, true, false);
    file.CloseAndDelete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(Exists(path));

    // A refused delete is only reported.
    RecordingLogger logger(LOG_ERROR);
    BinaryFile again(velmo_wstring(path), OPENMODE_WRITE_NEW, &logger, true, false);
    ASSERT_EQ(0, ::unlink(path.c_str()));
    again.CloseAndDelete();
    EXPECT_FALSE(again.IsOpen());
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "Failed to delete \"" + path + "\""));
}

TEST(BinaryFileTest, GetSizeDoesNotSeeTheStreamBuffer)
{
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_WRITE_NEW, nullptr, true, false);
    ASSERT_EQ(3, WriteString(file, "abc"));
    EXPECT_EQ(0u, file.GetSize());
    file.Flush();
    EXPECT_EQ(3u, file.GetSize());
}

TEST(BinaryFileTest, FlushOfAReadOnlyFileDoesNothing)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "abc");
    BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    file.Flush();
    EXPECT_EQ("abc", ReadAll(path));
}

TEST(BinaryFileTest, SetErrorModeAcceptsOnlyTheTwoModes)
{
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_WRITE_NEW, nullptr, true, false);
    file.SetErrorMode(ERROR_MODE_THROW);
    EXPECT_THROW(file.SetErrorMode(static_cast<ErrorMode>(2)), InvalidArgumentException);
    EXPECT_EQ(ERROR_MODE_THROW, file.GetErrorMode());
    EXPECT_TRUE(file.AreExceptionsEnabled());
}

TEST(BinaryFileTest, DisableIOTracingSilencesOnlyRoutineLines)
{
    TempDir dir;
    RecordingLogger logger(LOG_TRACE);
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, &logger, true, false);
    ASSERT_EQ(3, WriteString(file, "abc"));
    EXPECT_EQ(1u, logger.Count(LOG_TRACE, "in_buffer="));

    logger.ClearLines();
    file.DisableIOTracing();
    ASSERT_EQ(3, WriteString(file, "abc"));
    ASSERT_EQ(0, file.Seek(0, DIRECTION_FROM_START));
    EXPECT_EQ("abcabc", ReadString(file, 10));
    EXPECT_EQ(0u, logger.Count(LOG_TRACE, ""));

    EXPECT_EQ(-1, file.Write("x", std::size_t{0}));
    EXPECT_EQ(1u, logger.Count(LOG_ERROR, "in_size(0) <= 0"));
}

TEST(BinaryFileTest, OpenIsLoggedAtDebugLevel)
{
    TempDir dir;
    RecordingLogger logger(LOG_DEBUG);
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, &logger, true, false);
    EXPECT_EQ(1u, logger.Count(LOG_DEBUG, "Opened file \"" + dir.File("f.bin") +
                                              "\" with openmode=OPENMODE_READWRITE_NEW"));
}

TEST(BinaryFileTest, IsOpenedForWriteOfEveryMode)
{
    for (const ModeCase& c : MODE_CASES)
        EXPECT_EQ(OPENMODE_READONLY != c.m_mode, BinaryFile::IsOpenedForWrite(c.m_mode))
            << ToString(c.m_mode);
}

TEST(BinaryFileTest, SwapFileLimit)
{
    SwapFile::SetSwapFileLimit(0);
    EXPECT_EQ(0u, SwapFile::GetSwapFileLimit());
    SwapFile::SetSwapFileLimit(1234);
    EXPECT_EQ(1234u, SwapFile::GetSwapFileLimit());
    SwapFile::SetSwapFileLimit(0);
    EXPECT_EQ(0u, SwapFile::GetSwapFileBytesInUse());
}

TEST(BinaryFileDeathTest, InvalidModeEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    EXPECT_DEATH(BinaryFile(dir.WFile("f.bin"), static_cast<FileOpenMode>(0), nullptr, true, false),
                 "Invalid enum value 0");
    EXPECT_DEATH(BinaryFile::IsOpenedForWrite(static_cast<FileOpenMode>(8)), "Invalid enum value 8");
}

TEST(BinaryFileDeathTest, InvalidSeekDirectionEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    EXPECT_DEATH(file.Seek(0, static_cast<SeekDirection>(5)), "Invalid enum value 5");
}

TEST(BinaryFileDeathTest, TruncateAtCurrentOfAClosedFileEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    file.Close();
    EXPECT_DEATH(file.TruncateAtCurrent(), "Assertion Failed: IsOpen\\(\\)");
}
} // namespace BinaryFileTestFile
