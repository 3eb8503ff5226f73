#include "Tools/Memory.h"

#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Velmo
{
void* MALLOC(size_t in_size)
{
    void* p = malloc(in_size);
    if (!p && in_size)
        VELMO_THROW(std::bad_alloc());
    return p;
}

void* REALLOC(void*& io_ptr, size_t in_size, bool in_freeOnFailure)
{
    if (!in_size)
    {
        free(io_ptr);
        io_ptr = nullptr;
        return nullptr;
    }
    void* p = realloc(io_ptr, in_size);
    if (!p)
    {
        if (in_freeOnFailure)
        {
            free(io_ptr);
            io_ptr = nullptr; // never leave a dangling pointer behind
        }
        VELMO_THROW(std::bad_alloc());
    }
    io_ptr = p;
    return p;
}

void* velmo_memcpy(void* out_dest, size_t in_destSize, const void* in_src, size_t in_count) noexcept
{
    if (!in_count)
        return out_dest;
    if (in_destSize < in_count)
    {
        VELMO_TABORT("in_destSize >= in_size_toCopy", "in_destSize = %zu < %zu = in_size_toCopy", in_destSize,
                     in_count);
    }
    VELMO_TASSERT(out_dest && in_src);
    return memcpy(out_dest, in_src, in_count);
}

void velmo_memmove(void* out_dest, size_t in_destSize, const void* in_src, size_t in_count) noexcept
{
    if (!out_dest || !in_src || in_destSize < in_count)
    {
        errno = (out_dest && in_src) ? ERANGE : EINVAL;
        VELMO_TABORT("memmove_s", "out_dest=%p in_src=%p in_sizeToCopy=%zu in_destSize=%zu", out_dest, in_src,
                     in_count, in_destSize);
    }
    memmove(out_dest, in_src, in_count);
}

uint32_t _getMallocaType(const void* in_data) noexcept
{
    uint32_t type;
    memcpy(&type, static_cast<const unsigned char*>(in_data) - _MALLOCA_HEADER, sizeof type);
    VELMO_TASSERT((_malloca_heap_marker == type) || (_malloca_stack_marker == type));
    return type;
}

void _handle_malloca_result()
{
    VELMO_THROW(std::bad_alloc());
}

void* _malloca_heap(size_t in_size)
{
    if (in_size > SIZE_MAX - _MALLOCA_HEADER)
        _handle_malloca_result();
    auto* block = static_cast<unsigned char*>(malloc(in_size + _MALLOCA_HEADER));
    if (!block)
        _handle_malloca_result();
    memcpy(block, &_malloca_heap_marker, sizeof _malloca_heap_marker);
    return block + _MALLOCA_HEADER;
}

void _freea(void* in_data) noexcept
{
    if (in_data && _getMallocaType(in_data) == _malloca_heap_marker)
        free(static_cast<unsigned char*>(in_data) - _MALLOCA_HEADER);
}

Malloca::Malloca(size_t in_size)
{
    if (in_size <= _MALLOCA_STACK_LIMIT - _MALLOCA_HEADER)
    {
        memcpy(m_stack, &_malloca_stack_marker, sizeof _malloca_stack_marker);
        m_data = m_stack + _MALLOCA_HEADER;
    }
    else
    {
        m_data = _malloca_heap(in_size);
    }
}
} // namespace Velmo
