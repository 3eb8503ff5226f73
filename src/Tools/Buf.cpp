#include "Tools/Buf.h"

#include "Tools/Abort.h"
#include "Tools/System.h"
#include "Tools/Trace.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace Velmo
{
namespace
{
// Free room buf_vprintf secures before its first attempt, so that most texts format in one pass.
constexpr size_t minBufferForFormattedStr = 1024;
// Largest capacity the growth rule may produce (a power of two).
constexpr size_t maxCapacity = (SIZE_MAX >> 1) + 1;
} // namespace

void _buf_fit(buf* my, size_t n)
{
    if (my->size - my->put >= n)
        return;
    if (my->flag & _BUF_MAPPED)
    {
        VELMO_THROW(std::runtime_error(
            "Velmo::_buf_fit(): Cannot grow as size unalterable due to being set by buf_map*()"));
    }
    buf_compact(my);
    if (my->size - my->put >= n)
        return;
    if (n > maxCapacity - my->put)
        VELMO_THROW(std::bad_alloc());
    const size_t capacity = std::bit_ceil(std::max<size_t>(my->put + n, 8));
    if (my->flag & _BUF_STACK)
    {
        // The old block stays with its owner (a frame or an AutoBuf); copy into a plain heap block.
        auto* fresh = static_cast<unsigned char*>(MALLOC(capacity));
        velmo_memcpy(fresh, capacity, my->data, my->put);
        my->data = fresh;
        my->flag &= ~_BUF_STACK;
    }
    else
    {
        REALLOC(my->data, capacity, false);
    }
    my->size = capacity;
}

void buf_gain(buf* my, size_t n) noexcept
{
    if (n > my->size - my->put)
        VELMO_TABORT("my->put + n <= my->size", "Assertion failed: %s", "my->put + n <= my->size");
    my->put += n;
}

void buf_lose(buf* my, size_t n) noexcept
{
    if (n > my->put - my->get)
        VELMO_TABORT("my->get + n <= my->put", "Assertion failed: %s", "my->get + n <= my->put");
    my->get += n;
}

unsigned char buf_get(buf* my) noexcept
{
    if (my->get >= my->put)
        VELMO_TABORT("buf_leng(my)", "Assertion failed: %s", "buf_leng(my)");
    return my->data[my->get++];
}

void buf_compact(buf* my) noexcept
{
    if (!my->get)
        return;
    const size_t unread = my->put - my->get;
    if (unread)
        velmo_memmove(my->data, my->size, my->data + my->get, unread);
    my->put = unread;
    my->get = 0;
}

// C99 formatter semantics: vsnprintf returns the length the whole text needs (not -1 on truncation), so one
// retry with exactly that much room always suffices.
buf* buf_vprintf(buf* my, const char* in_format, va_list in_args)
{
    const int savedErrno = errno;
    // A heap buffer reserves room up front so that most texts format in one pass. Automatic and mapped
    // storage is tried in place first: short texts must not move an automatic buffer to the heap, and a
    // mapped buffer can only fail when the text really does not fit.
    if (!(my->flag & (_BUF_STACK | _BUF_MAPPED)) && my->size - my->put < minBufferForFormattedStr)
    {
        _buf_fit(my, minBufferForFormattedStr);
        if (my->size - my->put < minBufferForFormattedStr)
        {
            VELMO_TABORT("available >= minBufferForFormattedStr", "Assertion failed: %s",
                         "available >= minBufferForFormattedStr");
        }
    }

    for (int attempt = 0;; ++attempt)
    {
        const size_t available = my->size - my->put;
        const size_t limit = std::min<size_t>(available, INT_MAX);
        va_list args;
        va_copy(args, in_args);
        errno = savedErrno; // keeps %m meaningful
        const int ret = vsnprintf(reinterpret_cast<char*>(my->data + my->put), limit, in_format, args);
        va_end(args);
        if (ret < 0)
        {
            const int err = errno;
            if (err && err != ENOMEM && err != EOVERFLOW)
            {
                std::string text("Velmo::buf_vprintf(): velmo_vsnprintf() failed: (");
                text += std::to_string(err);
                text += ") ";
                text += errname(err);
                errno = savedErrno;
                VELMO_THROW(std::runtime_error(text));
            }
            errno = savedErrno;
            VELMO_THROW(std::bad_alloc());
        }
        const size_t needed = static_cast<size_t>(ret);
        if (needed < limit)
        {
            buf_gain(my, needed);
            errno = savedErrno;
            return my;
        }
        if (attempt)
        {
            VELMO_TABORT("static_cast<size_t>(ret) < available", "Assertion failed: %s",
                         "static_cast<size_t>(ret) < available");
        }
        if (needed >= INT_MAX)
        {
            // The formatter cannot write a text of INT_MAX characters or more.
            errno = savedErrno;
            VELMO_THROW(std::bad_alloc());
        }
        _buf_fit(my, needed + 1);
    }
}

buf* buf_printf(buf* my, const char* in_format, ...) noexcept
{
    va_list args;
    va_start(args, in_format);
    buf_vprintf(my, in_format, args);
    va_end(args);
    return my;
}

buf* buf_append(buf* my, const void* in_bytes, size_t n)
{
    if (!n)
        return my;
    _buf_fit(my, n);
    velmo_memcpy(my->data + my->put, my->size - my->put, in_bytes, n);
    my->put += n;
    return my;
}

void buf_map(buf* my, void* in_data, size_t in_size) noexcept
{
    my->data = static_cast<unsigned char*>(in_data);
    my->size = in_size;
    my->flag = _BUF_MAPPED;
    my->get = 0;
    my->put = 0;
}

void buf_map_read(buf* my, const void* in_data, size_t in_length) noexcept
{
    // A mapped source is only read; the kernels never write through it.
    my->data = static_cast<unsigned char*>(const_cast<void*>(in_data));
    my->size = in_length;
    my->flag = _BUF_MAPPED;
    my->get = 0;
    my->put = in_length;
}

void buf_release(buf* my) noexcept
{
    const int savedErrno = errno;
    if (!(my->flag & (_BUF_MAPPED | _BUF_STACK)))
        free(my->data);
    else if ((my->flag & _BUF_STACK) && !(my->flag & _BUF_MAPPED))
        _freea(my->data);
    my->data = nullptr;
    my->size = 0;
    my->flag = 0;
    my->get = 0;
    my->put = 0;
    errno = savedErrno;
}
} // namespace Velmo
