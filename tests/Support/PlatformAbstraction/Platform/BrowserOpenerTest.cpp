// The browser opener: which addresses it opens, the child it starts (its arguments, standard streams and
// environment, no shell), the reaping of the child without the host's SIGCHLD handling, and its failures.

#include "Support/PlatformAbstraction/BrowserOpener.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace BrowserOpenerTestFile
{
namespace
{
using Velmo::Support::BrowserOpener;
using Velmo::Support::OpenerExit;

// A folder of its own with an opener script that records its arguments, streams and environment.
struct OpenerProbe
{
    std::string m_folder;
    std::string m_script;
    std::string m_record;

    explicit OpenerProbe(int in_exitCode)
    {
        char pattern[] = "/tmp/velmo-opener-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        m_script = m_folder + "/opener";
        m_record = m_folder + "/record";
        std::ofstream(m_script) << "#!/bin/sh\n"
                                << "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1);"
                                << " err=$(readlink /proc/$$/fd/2)\n"
                                << "printf '%s\\n' \"$#\" \"$1\" \"$in\" \"$out\" \"$err\" \"$VELMO_OPENER_PROBE\" > '"
                                << m_record << ".part'\nmv '" << m_record << ".part' '" << m_record << "'\nexit "
                                << in_exitCode << "\n";
        std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
    }

    ~OpenerProbe() { std::filesystem::remove_all(m_folder); }

    std::string WaitForRecord() const
    {
        for (int i = 0; i < 200 && !std::filesystem::exists(m_record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream stream(m_record);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }
};

void WaitForEnd(const OpenerExit& in_exit)
{
    for (int i = 0; i < 200 && !in_exit.HasEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(BrowserOpenerTest, OnlyAbsoluteHttpAddressesOfPrintableCharactersAreOpened)
{
    struct Case
    {
        const char* m_url;
        bool m_isOpenable;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/oauth2/login/abc", true},
        {"https://idp.example/authorize?client_id=a&state=b%20c", true},
        {"HTTPS://IDP.EXAMPLE/", true},
        {"http://h", true},
        {"http://h/a;b$(touch${IFS}x)'`", true},
        {"", false},
        {"http://", false},
        {"http:///path", false},
        {"https://?q", false},
        {"ftp://h/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/relative/path", false},
        {"-h http://h", false},
        {"http://h/a b", false},
        {"http://h/a\tb", false},
        {"http://h/a\nb", false},
        {"http://h/a\x7f", false},
        {"http://h/\xc3\xa9", false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.m_isOpenable, BrowserOpener::IsOpenableUrl(row.m_url)) << row.m_url;
    EXPECT_FALSE(BrowserOpener::IsOpenableUrl(std::string_view("http://h/\0x", 11)));
}

TEST(BrowserOpenerTest, TheOpenerGetsTheAddressAsItsOneArgumentWithoutAShellAndStreamsOnDevNull)
{
    OpenerProbe probe(0);
    ::setenv("VELMO_OPENER_PROBE", "inherited", 1);
    const std::string url = "http://h/a;b$(touch${IFS}x)'`|c&d";
    std::string reason;
    const std::shared_ptr<const OpenerExit> exit = BrowserOpener::Open(url, probe.m_script, reason);
    ::unsetenv("VELMO_OPENER_PROBE");
    ASSERT_NE(nullptr, exit) << reason;
    EXPECT_EQ("1\n" + url + "\n/dev/null\n/dev/null\n/dev/null\ninherited\n", probe.WaitForRecord());
    WaitForEnd(*exit);
    ASSERT_TRUE(exit->HasEnded());
    EXPECT_TRUE(exit->IsSuccess());
    EXPECT_EQ("exit status 0", exit->Describe());
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(BrowserOpenerTest, ANonZeroExitIsReportedAndTheHostsSigchldHandlingIsLeftAlone)
{
    static int s_signals = 0;
    struct sigaction host = {};
    host.sa_handler = [](int) { ++s_signals; };
    sigemptyset(&host.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(0, sigaction(SIGCHLD, &host, &previous));

    OpenerProbe probe(3);
    std::string reason;
    const std::shared_ptr<const OpenerExit> exit = BrowserOpener::Open("https://h/", probe.m_script, reason);
    ASSERT_NE(nullptr, exit) << reason;
    WaitForEnd(*exit);
    ASSERT_TRUE(exit->HasEnded());
    EXPECT_FALSE(exit->IsSuccess());
    EXPECT_EQ("exit status 3", exit->Describe());

    struct sigaction now = {};
    ASSERT_EQ(0, sigaction(SIGCHLD, nullptr, &now));
    EXPECT_EQ(host.sa_handler, now.sa_handler);
    sigaction(SIGCHLD, &previous, nullptr);
}

TEST(BrowserOpenerTest, AnOpenerThatCannotStartOrAnAddressThatIsRefusedFailsAtOnceWithTheReason)
{
    std::string reason;
    EXPECT_EQ(nullptr, BrowserOpener::Open("http://h/", "/nonexistent/velmo-browser", reason));
    EXPECT_EQ("No such file or directory", reason);
    reason.clear();
    EXPECT_EQ(nullptr, BrowserOpener::Open("http://h/", "velmo-no-such-opener-on-path", reason));
    EXPECT_EQ("No such file or directory", reason);
    reason.clear();
    OpenerProbe probe(0);
    EXPECT_EQ(nullptr, BrowserOpener::Open("file:///etc/passwd", probe.m_script, reason));
    EXPECT_FALSE(reason.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(probe.m_record));
}
} // namespace
} // namespace BrowserOpenerTestFile
