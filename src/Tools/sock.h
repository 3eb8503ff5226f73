#pragma once
// Socket layer of the tools library: counted start-up and shut-down, and thin traced wrappers of send,
// receive and close with uniform results (byte count, -2 would block, -1 any other error).
// BSD sockets need no library start-up; the count is kept so that misuse is caught the same way.

#include <cstddef>
#include <cstdint>

namespace Velmo
{
using sock_t = int;
inline constexpr sock_t SOCK_INVALID = -1;

// Counted start-up; the count overflowing ends the process.
void sock_init();
// Counted shut-down; without a matching sock_init the process ends.
void sock_exit();

// One send (flags 0): the byte count sent, -2 when it would block, -1 on any other error.
int sock_send(sock_t in_socket, const void* in_bytes, int in_size);
// One receive (flags 0): the byte count received (0 when the peer closed), -2 when it would block, -1 else.
int sock_recv(sock_t in_socket, void* out_buffer, int in_size);
// Nothing for -1; a close failure is traced only.
void sock_close(sock_t in_socket);

// The last socket error folded into -2 (would block), -1 (any other error) or 0 (none).
int getSockErr();

// Count of sock_init calls not yet matched by sock_exit.
size_t sock_init_count();
} // namespace Velmo
