#include "Tools/sock.h"

#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace Velmo
{
namespace
{
std::mutex& InitLock()
{
    static std::mutex lock;
    return lock;
}

// sock_init calls not yet matched by sock_exit. Guarded by InitLock.
size_t g_initCount = 0;

void CheckInitialized()
{
    std::lock_guard<std::mutex> guard(InitLock());
    VELMO_TASSERT(g_initCount);
}

// Shared frame of send and receive: one call (repeated when interrupted), traced before and after.
template <typename Transfer>
int TracedTransfer(sock_t in_socket, const void* in_bytes, int in_size, int in_firstLevel, int in_finalLevel,
                   Transfer in_transfer)
{
    CheckInitialized();
    ssize_t raw;
    int result;
    for (;;)
    {
        errno = 0;
        raw = in_transfer();
        VELMO_TRACE(in_firstLevel, "skt=%d size=%d: %d ", in_socket, in_size, static_cast<int>(raw));
        if (raw > 0)
            VELMO_TDUMP(in_firstLevel, in_bytes, static_cast<size_t>(raw), "buf");
        if (raw >= 0)
        {
            result = static_cast<int>(raw);
            break;
        }
        if (errno == EINTR)
            continue;
        result = getSockErr();
        break;
    }
    VELMO_TRACE(in_finalLevel, "skt=%d size=%d > %d ", in_socket, in_size, result);
    return result;
}
} // namespace

void sock_init()
{
    std::lock_guard<std::mutex> guard(InitLock());
    VELMO_TASSERT(g_initCount < SIZE_MAX);
    // BSD sockets need no library start-up: only the count moves.
    ++g_initCount;
}

void sock_exit()
{
    std::lock_guard<std::mutex> guard(InitLock());
    VELMO_TASSERT(g_initCount);
    --g_initCount;
}

size_t sock_init_count()
{
    std::lock_guard<std::mutex> guard(InitLock());
    return g_initCount;
}

int sock_send(sock_t in_socket, const void* in_bytes, int in_size)
{
    const size_t size = in_size > 0 ? static_cast<size_t>(in_size) : 0;
    // MSG_NOSIGNAL: a peer that went away is an error result here, not a SIGPIPE that ends the host.
    return TracedTransfer(in_socket, in_bytes, in_size, 4, 3,
                          [&] { return ::send(in_socket, in_bytes, size, MSG_NOSIGNAL); });
}

int sock_recv(sock_t in_socket, void* out_buffer, int in_size)
{
    const size_t size = in_size > 0 ? static_cast<size_t>(in_size) : 0;
    return TracedTransfer(in_socket, out_buffer, in_size, 3, 2,
                          [&] { return ::recv(in_socket, out_buffer, size, 0); });
}

void sock_close(sock_t in_socket)
{
    CheckInitialized();
    if (in_socket == SOCK_INVALID)
        return;
    VELMO_TRACE(2, "skt=%d", in_socket);
    if (::close(in_socket) != 0)
        VELMO_TRACE(1, "closesocket(%d) failed: %d", in_socket, errno);
}

int getSockErr()
{
    const int error = errno;
    VELMO_TRACE(4, "err = %d ", error);
    if (error == EAGAIN || error == EWOULDBLOCK)
        return -2;
    return error != 0 ? -1 : 0;
}
} // namespace Velmo
