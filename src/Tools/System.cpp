#include "Tools/System.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/random.h>

namespace Velmo
{
namespace
{
// 0 to 34: classic C names; 35 to 112: socket errors in Winsock numbering less 10000.
constexpr const char* errnameTable[] = {"",
                                        "EPERM",
                                        "ENOENT",
                                        "ESRCH",
                                        "EINTR",
                                        "EIO",
                                        "ENXIO",
                                        "E2BIG",
                                        "ENOEXEC",
                                        "EBADF",
                                        "ECHILD",
                                        "EAGAIN",
                                        "ENOMEM",
                                        "EACCES",
                                        "EFAULT",
                                        "ENOTBLK",
                                        "EBUSY",
                                        "EEXIST",
                                        "EXDEV",
                                        "ENODEV",
                                        "ENOTDIR",
                                        "EISDIR",
                                        "EINVAL",
                                        "ENFILE",
                                        "EMFILE",
                                        "ENOTTY",
                                        "ETXTBSY",
                                        "EFBIG",
                                        "ENOSPC",
                                        "ESPIPE",
                                        "EROFS",
                                        "EMLINK",
                                        "EPIPE",
                                        "EDOM",
                                        "ERANGE",
                                        "EWOULDBLOCK",
                                        "EINPROGRESS",
                                        "EALREADY",
                                        "ENOTSOCK",
                                        "EDESTADDRREQ",
                                        "EMSGSIZE",
                                        "EPROTOTYPE",
                                        "ENOPROTOOPT",
                                        "EPROTONOSUPPORT",
                                        "ESOCKTNOSUPPORT",
                                        "EOPNOTSUPP",
                                        "EPFNOSUPPORT",
                                        "EAFNOSUPPORT",
                                        "EADDRINUSE",
                                        "EADDRNOTAVAIL",
                                        "ENETDOWN",
                                        "ENETUNREACH",
                                        "ENETRESET",
                                        "ECONNABORTED",
                                        "ECONNRESET",
                                        "ENOBUFS",
                                        "EISCONN",
                                        "ENOTCONN",
                                        "ESHUTDOWN",
                                        "ETOOMANYREFS",
                                        "ETIMEDOUT",
                                        "ECONNREFUSED",
                                        "ELOOP",
                                        "ENAMETOOLONG",
                                        "EHOSTDOWN",
                                        "EHOSTUNREACH",
                                        "ENOTEMPTY",
                                        "EPROCLIM",
                                        "EUSERS",
                                        "EDQUOT",
                                        "ESTALE",
                                        "EREMOTE",
                                        "10072",
                                        "10073",
                                        "10074",
                                        "10075",
                                        "10076",
                                        "10077",
                                        "10078",
                                        "10079",
                                        "10080",
                                        "10081",
                                        "10082",
                                        "10083",
                                        "10084",
                                        "10085",
                                        "10086",
                                        "10087",
                                        "10088",
                                        "10089",
                                        "10090",
                                        "SYSNOTREADY",
                                        "VERNOTSUPPORTED",
                                        "NOTINITIALIZED",
                                        "10094",
                                        "10095",
                                        "10096",
                                        "10097",
                                        "10098",
                                        "10099",
                                        "10100",
                                        "EDISCON",
                                        "ENOMORE",
                                        "ECANCELLED",
                                        "EINVALIDPROCTABLE",
                                        "EINVALIDPROVIDER",
                                        "EPROVIDERFAILEDINIT",
                                        "SYSCALLFAILURE",
                                        "SERVICE_NOT_FOUND",
                                        "TYPE_NOT_FOUND",
                                        "E_NO_MORE",
                                        "E_CANCELLED",
                                        "EREFUSED"};
static_assert(std::size(errnameTable) == 113);

// Below this index the table's names agree with this platform's errno numbering.
constexpr unsigned firstSocketIndex = 35;
} // namespace

const char* errname(int in_code) noexcept
{
    unsigned code = in_code < 0 ? 0u - static_cast<unsigned>(in_code) : static_cast<unsigned>(in_code);
    if (code > 9999)
    {
        code -= 10000;
        return code < std::size(errnameTable) ? errnameTable[code] : "Eunknown";
    }
    if (code < firstSocketIndex)
        return errnameTable[code];
    // Other small numbers are this platform's errno values, whose numbering differs from the socket table's.
    const char* name = strerrorname_np(static_cast<int>(code));
    return name ? name : "Eunknown";
}

void uuid_generate(unsigned char* uuid) noexcept
{
    if (!uuid)
    {
        fputs("Assertion failed: uuid\n", stderr);
        abort();
    }
    const int savedErrno = errno;
    size_t filled = 0;
    while (filled < 16)
    {
        const ssize_t got = getrandom(uuid + filled, 16 - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            abort(); // no source of randomness at all: nothing sane to hand out
        }
        filled += static_cast<size_t>(got);
    }
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40); // version 4
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80); // RFC 4122 variant
    errno = savedErrno;
}

double velmo_uptime_seconds() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<double>(ms) / 1000.0;
}
} // namespace Velmo
