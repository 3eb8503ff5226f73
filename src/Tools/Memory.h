#pragma once
// Checked heap allocation and checked copies.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Largest size of a memory object on this platform.
#define VELMO_SIZE_MAX SIZE_MAX

namespace Velmo
{
// malloc that never returns null for a non-zero size: throws std::bad_alloc (after the throw trace) instead.
// A size of 0 may return null.
void* MALLOC(size_t in_size);

// realloc that never returns null for a non-zero size; the result is also stored in io_ptr. On failure
// std::bad_alloc is thrown; io_ptr keeps the old block, or becomes null when in_freeOnFailure freed it.
// A size of 0 frees the block and stores null.
void* REALLOC(void*& io_ptr, size_t in_size, bool in_freeOnFailure);

template <class T>
requires(!std::is_void_v<T>) T* REALLOC(T*& io_ptr, size_t in_size, bool in_freeOnFailure)
{
    void* p = io_ptr;
    try
    {
        REALLOC(p, in_size, in_freeOnFailure);
    }
    catch (...)
    {
        io_ptr = static_cast<T*>(p);
        throw;
    }
    io_ptr = static_cast<T*>(p);
    return io_ptr;
}

// memcpy that ends the process (TAbort) instead of writing past out_dest + in_destSize.
void* velmo_memcpy(void* out_dest, size_t in_destSize, const void* in_src, size_t in_count) noexcept;

// memmove with the checks of a bounds-checked move: both pointers non-null and in_destSize >= in_count; a
// failed check sets errno (ERANGE, or EINVAL for a null pointer) and ends the process (TAbort).
void velmo_memmove(void* out_dest, size_t in_destSize, const void* in_src, size_t in_count) noexcept;

// Blocks with an 8-byte header whose marker says whether the block is in a caller's frame or on the heap.
inline constexpr uint32_t _malloca_stack_marker = 0xCCCC;
inline constexpr uint32_t _malloca_heap_marker = 0xDDDD;
inline constexpr size_t _MALLOCA_HEADER = 8;
// Requests whose total (bytes + header) is at most this stay in the caller's frame.
inline constexpr size_t _MALLOCA_STACK_LIMIT = 1024;

// Marker of the block whose data starts at in_data; ends the process when it is neither marker.
uint32_t _getMallocaType(const void* in_data) noexcept;

// Throw trace and std::bad_alloc for a failed request.
[[noreturn]] void _handle_malloca_result();

// A heap block with a heap-marker header; returns the data pointer (never null; throws std::bad_alloc).
void* _malloca_heap(size_t in_size);

// Frees a block made by _malloca_heap; stack blocks and null are left alone.
void _freea(void* in_data) noexcept;

// Storage of a requested size taken from the object itself when it fits (total <= 1024), else from the heap;
// released with the object.
class Malloca
{
  public:
    explicit Malloca(size_t in_size);
    ~Malloca() { _freea(m_data); }
    Malloca(const Malloca&) = delete;
    Malloca& operator=(const Malloca&) = delete;

    void* get() const noexcept { return m_data; }

  private:
    alignas(16) unsigned char m_stack[_MALLOCA_STACK_LIMIT];
    void* m_data = nullptr;
};
} // namespace Velmo
