#include "Tools/sock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace sockTestFile
{
using namespace Velmo;

namespace
{
// A connected pair of stream sockets; the layer is started for the test's lifetime.
class SockTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        sock_init();
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, m_pair));
    }
    void TearDown() override
    {
        for (int s : m_pair)
            if (s != -1)
                ::close(s);
        sock_exit();
    }
    int m_pair[2] = {-1, -1};
};
} // namespace

TEST_F(SockTest, SendAndReceiveReturnByteCounts)
{
    const char message[] = "step\0";
    EXPECT_EQ(6, sock_send(m_pair[0], message, 6));
    char buffer[16] = {};
    EXPECT_EQ(6, sock_recv(m_pair[1], buffer, sizeof buffer));
    EXPECT_EQ(0, std::memcmp(message, buffer, 6));
}

TEST_F(SockTest, WouldBlockIsMinusTwo)
{
    ASSERT_EQ(0, fcntl(m_pair[1], F_SETFL, fcntl(m_pair[1], F_GETFL) | O_NONBLOCK));
    char buffer[4];
    EXPECT_EQ(-2, sock_recv(m_pair[1], buffer, sizeof buffer));
}

TEST_F(SockTest, PeerClosedIsZeroOnReceiveAndMinusOneOnSend)
{
    ::close(m_pair[1]);
    m_pair[1] = -1;
    char buffer[4];
    EXPECT_EQ(0, sock_recv(m_pair[0], buffer, sizeof buffer));
    // No SIGPIPE: the broken pipe is an error result.
    EXPECT_EQ(-1, sock_send(m_pair[0], "x", 1));
}

TEST_F(SockTest, OtherErrorsAreMinusOne)
{
    char buffer[4];
    EXPECT_EQ(-1, sock_recv(123456, buffer, sizeof buffer)); // not a descriptor
    EXPECT_EQ(-1, sock_send(123456, "x", 1));
}

TEST_F(SockTest, GetSockErrFoldsErrno)
{
    struct Case
    {
        int error;
        int result;
    };
    for (const Case c : {Case{0, 0}, Case{EAGAIN, -2}, Case{EWOULDBLOCK, -2}, Case{ECONNRESET, -1},
                         Case{EINTR, -1}, Case{EINPROGRESS, -1}})
    {
        errno = c.error;
        EXPECT_EQ(c.result, getSockErr()) << c.error;
    }
}

TEST_F(SockTest, CloseClosesAndIgnoresMinusOne)
{
    sock_close(-1);
    sock_close(m_pair[0]);
    EXPECT_EQ(-1, fcntl(m_pair[0], F_GETFD));
    m_pair[0] = -1;
    sock_close(123456); // a failure is traced only
}

TEST(SockCountTest, InitAndExitAreCounted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const size_t base = sock_init_count();
    sock_init();
    sock_init();
    EXPECT_EQ(base + 2, sock_init_count());
    sock_exit();
    EXPECT_EQ(base + 1, sock_init_count());
    sock_exit();
    EXPECT_EQ(base, sock_init_count());
}

TEST(SockCountDeathTest, ExitWithoutInitEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = []
    {
        sock_init();
        sock_init();
        sock_exit();
        sock_exit();
        sock_exit();
    };
    EXPECT_DEATH(child(), "Assertion failed: g_initCount");
}

TEST(SockCountDeathTest, DataCallsNeedTheLayerStarted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char buffer[4];
    EXPECT_DEATH(sock_recv(0, buffer, sizeof buffer), "Assertion failed: g_initCount");
    EXPECT_DEATH(sock_send(1, "x", 1), "Assertion failed: g_initCount");
    EXPECT_DEATH(sock_close(5), "Assertion failed: g_initCount");
}
} // namespace sockTestFile
