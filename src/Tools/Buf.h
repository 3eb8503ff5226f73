#pragma once
// Growable byte buffer: built trace lines, formatted text, source and target of the transcoding kernels.

#include "Tools/Memory.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Velmo
{
// Storage set by buf_map over memory the buffer does not own; the capacity cannot change.
inline constexpr int32_t _BUF_MAPPED = 1;
// Storage in a Malloca-style block (8-byte header with a stack or heap marker before data).
inline constexpr int32_t _BUF_STACK = 2;

// Invariant: get <= put <= size. Unread bytes are [get, put). Sizes are 64-bit on this platform.
struct buf
{
    unsigned char* data = nullptr;
    size_t size = 0;
    int32_t flag = 0;
    size_t get = 0;
    size_t put = 0;
};

// Makes at least n bytes free after put; compacts first, then grows to a power of two (at least 8).
// Throws std::runtime_error for a mapped buffer that would have to grow, std::bad_alloc when out of memory.
void _buf_fit(buf* my, size_t n);

// Adds n to put / get; ends the process when that would pass size / put.
void buf_gain(buf* my, size_t n) noexcept;
void buf_lose(buf* my, size_t n) noexcept;

// The byte at get, advancing get; ends the process when nothing is unread.
unsigned char buf_get(buf* my) noexcept;

inline size_t buf_len(const buf* my) noexcept
{
    return my->put - my->get;
}
// Free room after put.
inline size_t buf_left(const buf* my) noexcept
{
    return my->size - my->put;
}
inline unsigned char* buf_data(const buf* my) noexcept
{
    return my->data + my->get;
}
inline std::span<unsigned char> buf_span(const buf* my) noexcept
{
    return {my->data + my->get, my->put - my->get};
}

// Moves the unread bytes to offset 0.
void buf_compact(buf* my) noexcept;

// Appends formatted text (the terminating NUL lies after put and is not counted); returns my.
buf* buf_vprintf(buf* my, const char* in_format, va_list in_args) __attribute__((format(printf, 2, 0)));
// The same; an exception ends the process.
buf* buf_printf(buf* my, const char* in_format, ...) noexcept __attribute__((format(printf, 2, 3)));

// Appends n bytes, growing the buffer as needed.
buf* buf_append(buf* my, const void* in_bytes, size_t n);

// Maps a buffer over caller memory: as a target (get = put = 0) ...
void buf_map(buf* my, void* in_data, size_t in_size) noexcept;
// ... or as a source whose in_length bytes are all unread.
void buf_map_read(buf* my, const void* in_data, size_t in_length) noexcept;

// Frees the storage by its flags and zeroes all fields; errno is unchanged.
void buf_release(buf* my) noexcept;

// A buffer whose first storage is a block of BlockBytes inside the object (marker header + BlockBytes - 8
// bytes of data); it moves to the heap when it must grow. Released with the object.
template <size_t BlockBytes = 1024> class AutoBuf
{
    static_assert(BlockBytes > _MALLOCA_HEADER && BlockBytes % 4 == 0);

  public:
    AutoBuf() noexcept
    {
        const uint32_t marker = _malloca_stack_marker;
        __builtin_memcpy(m_block, &marker, sizeof marker);
        m_buf.data = m_block + _MALLOCA_HEADER;
        m_buf.size = BlockBytes - _MALLOCA_HEADER;
        m_buf.flag = _BUF_STACK;
    }
    ~AutoBuf() { buf_release(&m_buf); }
    AutoBuf(const AutoBuf&) = delete;
    AutoBuf& operator=(const AutoBuf&) = delete;

    buf* get() noexcept { return &m_buf; }
    buf* operator->() noexcept { return &m_buf; }
    operator buf*() noexcept { return &m_buf; }

  private:
    alignas(16) unsigned char m_block[BlockBytes];
    buf m_buf;
};
} // namespace Velmo
