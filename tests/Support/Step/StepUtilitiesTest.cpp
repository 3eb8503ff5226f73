#include "Support/Step/StepUtilities.h"

#include "TestUtils/StepHost.h"
#include "Tools/sock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace StepUtilitiesTestFile
{
using namespace Velmo::Support;

namespace
{
using Velmo::TestUtils::StepHostContext;
using Velmo::TestUtils::StepSlot;

StepContext* Context(StepHostContext& in_context)
{
    return static_cast<StepContext*>(in_context.Get());
}

// Reads one NUL-terminated step message from the host's end; empty on end of stream.
std::string ReadMessage(int in_socket, bool* out_closed = nullptr)
{
    std::string message;
    for (;;)
    {
        char c;
        const ssize_t n = ::read(in_socket, &c, 1);
        if (n <= 0)
        {
            if (out_closed)
                *out_closed = true;
            return message;
        }
        if (c == '\0')
            return message;
        message += c;
    }
}

void Reply(int in_socket, unsigned char in_byte)
{
    ASSERT_EQ(1, ::write(in_socket, &in_byte, 1));
}

class StepUtilitiesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Velmo::sock_init();
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, m_pair));
    }
    void TearDown() override
    {
        ::close(m_pair[1]);
        Velmo::sock_exit();
    }
    // [0] the driver thread's socket (closed by the hook or by the test), [1] the host's end.
    int m_pair[2] = {-1, -1};
};
} // namespace

TEST_F(StepUtilitiesTest, HostStepsAThreadThroughNamedPoints)
{
    StepUtilities::GetStepKey();
    ASSERT_TRUE(StepUtilities::IsEnabled());

    StepHostContext context(m_pair[0], "conn7:");
    std::atomic<int> passed{0};
    std::thread worker(
        [&]
        {
            pthread_setspecific(StepSlot(), context.Get());
            StepUtilities::Step("GetConnectionLock_SQLExecDirect");
            passed = 1;
            StepUtilities::Step("SetCancelable_SQLExecDirect");
            passed = 2;
            StepUtilities::Step("FreeConnectionLock_SQLExecDirect");
            passed = 3;
        });

    const char* names[] = {"GetConnectionLock_SQLExecDirect", "SetCancelable_SQLExecDirect",
                           "FreeConnectionLock_SQLExecDirect"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::string("conn7:") + names[i], ReadMessage(m_pair[1]));
        // The thread waits at the step point until the host answers.
        usleep(20000);
        EXPECT_EQ(i, passed.load());
        Reply(m_pair[1], 0);
    }
    worker.join();
    EXPECT_EQ(3, passed.load());
    EXPECT_EQ(m_pair[0], Context(context)->m_socket);
    ::close(m_pair[0]);
}

// True when the host's end holds something to read; never blocks.
bool HasPendingMessage(int in_socket)
{
    pollfd entry{in_socket, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

TEST_F(StepUtilitiesTest, ThreadWithoutContextIsNotStepped)
{
    StepUtilities::GetStepKey();
    ASSERT_TRUE(StepUtilities::IsEnabled());

    // Another thread (this one) has a context: a step on the worker must not use it.
    StepHostContext context(m_pair[0], "main:");
    pthread_setspecific(StepSlot(), context.Get());
    std::atomic<bool> stepped{false};
    std::thread worker(
        [&]
        {
            StepUtilities::Step("NoContext");
            stepped = true;
        });

    // A wrongly sent step blocks the worker until answered: answer it, so that the test fails instead of
    // hanging.
    while (!stepped && !HasPendingMessage(m_pair[1]))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (HasPendingMessage(m_pair[1]))
    {
        ADD_FAILURE() << "step sent: " << ReadMessage(m_pair[1]);
        Reply(m_pair[1], 0);
    }
    worker.join();
    pthread_setspecific(StepSlot(), nullptr);
    ::close(m_pair[0]);
}

TEST_F(StepUtilitiesTest, NonZeroReplyStopsTheThreadsReporting)
{
    StepUtilities::GetStepKey();
    StepHostContext context(m_pair[0], "k:");
    std::thread worker(
        [&]
        {
            pthread_setspecific(StepSlot(), context.Get());
            StepUtilities::Step("first");
            StepUtilities::Step("second");
            StepUtilities::Step("third");
        });
    EXPECT_EQ("k:first", ReadMessage(m_pair[1]));
    Reply(m_pair[1], 1);
    worker.join();
    EXPECT_EQ(-1, Context(context)->m_socket);
    bool closed = false;
    EXPECT_EQ("", ReadMessage(m_pair[1], &closed)); // nothing more was sent: only the end of the stream
    EXPECT_TRUE(closed);
}

TEST_F(StepUtilitiesTest, ClosedHostStopsReporting)
{
    StepHostContext context(m_pair[0], "k:");
    ::close(m_pair[1]);
    m_pair[1] = ::open("/dev/null", O_RDONLY); // keeps TearDown's close harmless
    StepUtilities::SendStepMessage(Context(context), "step");
    EXPECT_EQ(-1, Context(context)->m_socket);
    StepUtilities::SendStepMessage(Context(context), "step"); // no socket any more: nothing happens
    StepUtilities::SendStepMessage(nullptr, "step");
}

TEST_F(StepUtilitiesTest, LongestMessageFits)
{
    const std::string key = "K";
    const std::string name(STEP_MESSAGE_MAX_BYTES - key.size() - 1, 'n');
    StepHostContext context(m_pair[0], key);
    std::thread host(
        [&]
        {
            EXPECT_EQ(key + name, ReadMessage(m_pair[1]));
            Reply(m_pair[1], 0);
        });
    StepUtilities::SendStepMessage(Context(context), name.c_str());
    host.join();
    EXPECT_EQ(m_pair[0], Context(context)->m_socket);
    ::close(m_pair[0]);
}

TEST_F(StepUtilitiesTest, TooLongMessageEndsTheProcess)
{
    const std::string key = "K";
    const std::string name(STEP_MESSAGE_MAX_BYTES - key.size(), 'n');
    StepHostContext context(m_pair[0], key);
    EXPECT_DEATH(StepUtilities::SendStepMessage(Context(context), name.c_str()),
                 "in_destSize = 998 < 999 = in_size_toCopy");
    const std::string longKey(STEP_MESSAGE_MAX_BYTES, 'k');
    StepHostContext keyContext(m_pair[0], longKey);
    EXPECT_DEATH(StepUtilities::SendStepMessage(Context(keyContext), "x"),
                 "in_destSize = 999 < 1000 = in_size_toCopy");
    ::close(m_pair[0]);
}

TEST_F(StepUtilitiesTest, WithoutGetStepKeyStepDoesNothing)
{
    // In a fresh process (threadsafe death tests re-run the test from the start) the hook has not been
    // looked up yet.
    const int driverEnd = m_pair[0];
    const int hostEnd = m_pair[1];
    const auto child = [&]
    {
        if (StepUtilities::IsEnabled())
            _exit(2);
        StepHostContext context(driverEnd, "k:");
        pthread_setspecific(StepSlot(), context.Get());
        StepUtilities::Step("ignored");
        fcntl(hostEnd, F_SETFL, fcntl(hostEnd, F_GETFL) | O_NONBLOCK);
        char c;
        const ssize_t n = ::read(hostEnd, &c, 1);
        _exit(n == -1 && errno == EAGAIN ? 0 : 3);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    ::close(m_pair[0]);
}
} // namespace StepUtilitiesTestFile
