#include "Tools/Trace.h"

#include "Tools/Abort.h"

#include "TestUtils/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace TraceTestFile
{
using namespace Velmo;

namespace
{
// The trace is set up once per process, so every test runs its traced part in a child process (a death test
// in threadsafe style re-runs the test from the start in a fresh process) and checks the file from the
// parent.
class TraceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Beside the test executable, so that parallel builds never share a file; the same in parent and
        // child.
        const std::string folder = Velmo::TestUtils::ExecutableFolder();
        ASSERT_FALSE(folder.empty());
        m_base = folder + "/trace_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        unlink((m_base + ".log").c_str());
        unlink((m_base + ".LOG").c_str());
        unsetenv("TR4CE");
    }

    static std::string Read(const std::string& path) { return Velmo::TestUtils::ReadWholeFile(path); }

    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    std::string m_base;
};

[[noreturn]] void Finish()
{
    fflush(nullptr);
    _exit(0);
}

TEST_F(TraceTest, ThrowLeavesThrowingLineAndStackInTheTraceFile)
{
    const std::string setting = "1:" + m_base;
    const auto child = [&]
    {
        setenv("TR4CE", setting.c_str(), 1); // read by the first trace use below
        try
        {
            VELMO_THROW(std::runtime_error("boom"));
        }
        catch (const std::runtime_error&)
        {
        }
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    const std::string text = Read(m_base + ".log");
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(
            "Velmo::_velmo_trace_check:[0-9]+\tStarting to trace with TR4CE=\"1:[^\"]*\" from PID=[0-9]+\t "
            "[0-9]{2}:[0-9]{2}:[0-9]{2} #[0-9A-F]{4}\n")))
        << text;
    const std::regex throwing(
        "TestBody.*:[0-9]+\tThrowing: std::runtime_error\\(\"boom\"\\) TraceTest.cpp\n"
        "[^\n]*TestBody[^\n]*:[0-9]+\tCurrent stack trace: TraceTest.cpp\n"
        "(\tat 0x[0-9a-f]{16}[^\n]* #[0-9A-F]{4}\n)+"
        "Modules loaded in current process: #[0-9A-F]{4}\n"
        "(\tName:\"[^\"]*\" Path:\"[^\"]*\" BaseAddress:0x[0-9a-f]+ Size:0x[0-9A-F]+ #[0-9A-F]{4}\n)+"
        "<END OF MODULE LIST> #[0-9A-F]{4}\n");
    EXPECT_TRUE(std::regex_search(text, throwing)) << text;
}

TEST_F(TraceTest, UnsetOrZeroWritesNothing)
{
    const std::string setting = "0:" + m_base;
    const auto child = [&](const char* value)
    {
        if (value)
            setenv("TR4CE", value, 1);
        EXPECT_EQ(velmo_trace_level(), 0);
        velmo_trace(1, "F", "f.cpp", 1, "not written");
        try
        {
            VELMO_THROW(std::runtime_error("quiet"));
        }
        catch (...)
        {
        }
        Finish();
    };
    EXPECT_EXIT(child(nullptr), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(child(setting.c_str()), ::testing::ExitedWithCode(0), "^$");
    EXPECT_FALSE(Exists(m_base + ".log"));
}

TEST_F(TraceTest, LevelAloneTracesToStderrWithoutOptions)
{
    const auto child = []
    {
        setenv("TR4CE", "2", 1);
        velmo_trace(2, "Fn", "/src/dir/file.cpp", 12, "level %d", 2);
        velmo_trace(3, "Fn", "/src/dir/file.cpp", 13, "level %d", 3);
        Finish();
    };
    EXPECT_EXIT(
        child(), ::testing::ExitedWithCode(0),
        "^Velmo::_velmo_trace_check:[0-9]+\tStarting to trace with TR4CE=\"2\" from PID=[0-9]+\t [0-9:]{8} "
        "#[0-9A-F]{4}\nFn:12\tlevel 2 file.cpp\n$");
}

TEST_F(TraceTest, LevelThreadTagNoFileNameAndLogSuffix)
{
    const std::string setting = "3tn:" + m_base + ".LOG";
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
        velmo_trace(3, "F", "dir/file.cpp", 7, "hello");
        velmo_trace(4, "F", "dir/file.cpp", 8, "too detailed");
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(Exists(m_base + ".LOG.log"));
    const std::string text = Read(m_base + ".LOG");
    EXPECT_TRUE(std::regex_search(text, std::regex("\nF:7\thello\t #[0-9A-F]{4}\n$"))) << text;
    EXPECT_EQ(text.find("too detailed"), std::string::npos);
}

TEST_F(TraceTest, TimeAndSecondsOptionsAndASecondSetUpChangesLevelAndOptionsOnly)
{
    const std::string setting = "2sT:" + m_base;
    const std::string other = "1:" + m_base + "_other";
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
        velmo_trace(2, "F", "x/y.cpp", 1, "first");
        // The stream stays; only the level and the options change.
        _velmo_trace_check(other.c_str());
        velmo_trace(2, "F", "x/y.cpp", 2, "hidden");
        velmo_trace(1, "F", "x/y.cpp", 3, "second");
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(Exists(m_base + "_other.log"));
    unlink((m_base + "_other.log").c_str());
    const std::string text = Read(m_base + ".log");
    EXPECT_TRUE(
        std::regex_search(text, std::regex("\nF:1\tfirst\t [0-9]{2}:[0-9]{2}:[0-9]{2} @[0-9]+\\.[0-9]{5} "
                                           "y\\.cpp\n")))
        << text;
    EXPECT_EQ(text.find("hidden"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\nF:3\tsecond y\\.cpp\n$"))) << text;
}

TEST_F(TraceTest, ErrnoNameAfterColonOrSpaceAndErrnoKept)
{
    const std::string setting = "1p:" + m_base;
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
        errno = ENOENT;
        velmo_trace(1, "F", "a/b.cpp", 1, "open failed: ");
        if (errno != ENOENT)
            _exit(3);
        errno = EACCES;
        velmo_trace(1, "F", "a/b.cpp", 2, "denied:");
        velmo_trace(1, "F", "a/b.cpp", 3, "%s", "no suffix ");
        velmo_tdump(1, "F", "a/b.cpp", 4, "x", 1, "n");
        velmo_trace_stacktrace(1, "F", "a/b.cpp", 5);
        if (errno != EACCES)
            _exit(4);
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    const std::string text = Read(m_base + ".log");
    EXPECT_NE(text.find("F:1\topen failed: ENOENT pid:"), std::string::npos) << text;
    EXPECT_NE(text.find("F:2\tdenied:EACCES pid:"), std::string::npos) << text;
    EXPECT_NE(text.find("F:3\tno suffix  pid:"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("pid:[0-9]+ b.cpp\n"))) << text;
}

TEST_F(TraceTest, HexDumpOf40Bytes)
{
    const std::string setting = "1n:" + m_base;
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
        unsigned char bytes[40];
        for (int i = 0; i < 40; ++i)
            bytes[i] = static_cast<unsigned char>(i < 20 ? 'A' + i : i);
        velmo_tdump(1, "F", "f.cpp", 9, bytes, sizeof bytes, "buf");
        velmo_tdump(1, "F", "f.cpp", 10, bytes, 0, "");
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    const std::string text = Read(m_base + ".log");
    const std::string expected =
        "F:9\t(buf) [40]\n"
        "  ABCDEFGHIJKLMNOP QRST............|"
        " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  51 52 53 54 14 15 16 17 18 19 1A "
        "1B 1C 1D 1E 1F\n"
        "   !\"#$%&'" +
        std::string(25, ' ') +
        "| 20 21 22 23 24 25 26 27\n"
        "F:10\t[0]\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(TraceTest, EmptyFormatWritesNoNewline)
{
    const std::string setting = "1n:" + m_base;
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
        velmo_trace(1, "F", "f.cpp", 1, "");
#pragma GCC diagnostic pop
        velmo_trace(1, "G", "f.cpp", 2, "x");
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(Read(m_base + ".log").find("F:1\tG:2\tx\n"), std::string::npos);
}

TEST_F(TraceTest, AnonymousNamespacePrefixIsCutAndAbortReportsToTrace)
{
    const std::string setting = "1:" + m_base;
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
        VELMO_ASSERT(1 == 2);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGABRT), "for reason: Assertion Failed: 1 == 2\n");
    const std::string text = Read(m_base + ".log");
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(
            "\n::velmo_abort_impl:[0-9]+\tvelmo_abort\\(\\) called from .* at .*TraceTest.cpp:[0-9]+ for "
            "reason: Assertion Failed: 1 == 2 TraceTest.cpp\n[^\n]*Current stack trace:")))
        << text;
    EXPECT_NE(text.find("<END OF MODULE LIST>"), std::string::npos);
}

TEST_F(TraceTest, UnopenableFileRevertsToStderr)
{
    const std::string setting = "1:" + m_base + "/no/such/folder/x";
    const auto child = [&]
    {
        setenv("TR4CE", setting.c_str(), 1);
        velmo_trace(1, "F", "f.cpp", 3, "still traced");
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0),
                "^Failed to open \".*/no/such/folder/x.log\" for TR4CE, reverting to stderr: ENOENT\n"
                ".*\nF:3\tstill traced f.cpp\n$");
}

TEST_F(TraceTest, LevelNumbersDoNotSpillIntoOptions)
{
    const auto child = []
    {
        // 300 would set option bits if it were taken as a whole word.
        _velmo_trace_check("300");
        if (velmo_trace_level() != 255 || (g_velmo_trace.load() & ~VELMO_TRACE_LEVEL_MASK) != 0)
            _exit(5);
        _velmo_trace_check("-4");
        if (velmo_trace_level() != 0)
            _exit(6);
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// Option l: several processes append to one file; each line arrives whole.
TEST_F(TraceTest, LockedWritesFromSeveralProcessesNeverInterleave)
{
    const std::string setting = "1ln:" + m_base;
    constexpr int processes = 4;
    constexpr int lines = 300;
    const auto child = [&]
    {
        _velmo_trace_check(setting.c_str());
        for (int p = 0; p < processes; ++p)
        {
            if (fork() == 0)
            {
                const std::string payload(200, static_cast<char>('a' + p));
                for (int i = 0; i < lines; ++i)
                    velmo_trace(1, "W", "w.cpp", p, "%s", payload.c_str());
                _exit(0);
            }
        }
        int status = 0;
        for (int p = 0; p < processes; ++p)
        {
            wait(&status);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                _exit(7);
        }
        Finish();
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    std::ifstream in(m_base + ".log");
    std::string line;
    int counts[processes] = {};
    std::getline(in, line); // start line
    while (std::getline(in, line))
    {
        // "W:<process>\t<200 letters of that process>\t" (option l adds the final tab)
        ASSERT_EQ(line.size(), 205u) << line;
        ASSERT_EQ(line.compare(0, 2, "W:"), 0) << line;
        const int p = line[2] - '0';
        ASSERT_TRUE(p >= 0 && p < processes) << line;
        ASSERT_EQ(line[3], '\t');
        ASSERT_EQ(line.substr(4, 200), std::string(200, static_cast<char>('a' + p))) << line;
        ASSERT_EQ(line[204], '\t');
        ++counts[p];
    }
    for (int c : counts)
        EXPECT_EQ(c, lines);
}
} // namespace
} // namespace TraceTestFile
