#pragma once
// An owned array with its element count (security tokens, owned copies of application buffers).

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Velmo::Support
{
// Owns an array allocated with new[] (or none). Move-only: a holder passed by value hands its array over.
template <class T> class ArrayHolder
{
  public:
    ArrayHolder() noexcept = default;

    // An uninitialised array of in_count elements (none for 0).
    explicit ArrayHolder(std::uint32_t in_count)
        : m_count(in_count), m_array(in_count ? new T[in_count] : nullptr)
    {
    }

    // Takes over in_array, allocated with new[] and holding in_count elements.
    ArrayHolder(T* in_array, std::uint32_t in_count) noexcept
        : m_count(in_array ? in_count : 0), m_array(in_array)
    {
    }

    ArrayHolder(ArrayHolder&& in_other) noexcept
        : m_count(std::exchange(in_other.m_count, 0)), m_array(std::exchange(in_other.m_array, nullptr))
    {
    }

    ArrayHolder& operator=(ArrayHolder&& in_other) noexcept
    {
        if (this != &in_other)
        {
            delete[] m_array;
            m_count = std::exchange(in_other.m_count, 0);
            m_array = std::exchange(in_other.m_array, nullptr);
        }
        return *this;
    }

    ArrayHolder(const ArrayHolder&) = delete;
    ArrayHolder& operator=(const ArrayHolder&) = delete;

    ~ArrayHolder() { delete[] m_array; }

    // Gives the holder in_count elements. Nothing happens when the count is unchanged and an array exists;
    // otherwise a new uninitialised array replaces the old one, keeping the first min(old, new) elements
    // when in_keepContents is set. A count of 0 leaves the holder empty.
    void Resize(std::uint32_t in_count, bool in_keepContents = false)
    {
        if (in_count == m_count && m_array)
            return;
        T* array = in_count ? new T[in_count] : nullptr;
        if (in_keepContents && array && m_array)
            std::copy_n(m_array, std::min(m_count, in_count), array);
        delete[] m_array;
        m_array = array;
        m_count = in_count;
    }

    // Frees the array; the holder is empty afterwards.
    void Clear() noexcept
    {
        delete[] m_array;
        m_array = nullptr;
        m_count = 0;
    }

    // Gives up ownership of the array without freeing it; the holder is empty afterwards.
    T* Detach() noexcept
    {
        m_count = 0;
        return std::exchange(m_array, nullptr);
    }

    std::uint32_t GetCount() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    T* Get() noexcept { return m_array; }
    const T* Get() const noexcept { return m_array; }
    T& operator[](std::uint32_t in_index) noexcept { return m_array[in_index]; }
    const T& operator[](std::uint32_t in_index) const noexcept { return m_array[in_index]; }

  private:
    std::uint32_t m_count = 0;
    T* m_array = nullptr;
};
} // namespace Velmo::Support
