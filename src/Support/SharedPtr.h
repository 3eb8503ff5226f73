#pragma once
// Smart pointer over intrusively counted objects (ThreadSafeSharedObject, UnsafeSharedObject).

#include <cstddef>
#include <utility>

namespace Velmo::Support
{
// Holds one reference to a T (anything with Retain/Release), or null.
template <class T> class SharedPtr
{
  public:
    SharedPtr() noexcept = default;
    SharedPtr(std::nullptr_t) noexcept {}

    SharedPtr(T* in_object) noexcept : m_object(in_object)
    {
        if (m_object)
            m_object->Retain();
    }

    SharedPtr(const SharedPtr& in_other) noexcept : SharedPtr(in_other.m_object) {}

    template <class U> SharedPtr(const SharedPtr<U>& in_other) noexcept : SharedPtr(in_other.Get()) {}

    SharedPtr(SharedPtr&& in_other) noexcept : m_object(std::exchange(in_other.m_object, nullptr)) {}

    ~SharedPtr()
    {
        if (m_object)
            m_object->Release();
    }

    SharedPtr& operator=(const SharedPtr& in_other) noexcept
    {
        Reset(in_other.m_object);
        return *this;
    }

    SharedPtr& operator=(SharedPtr&& in_other) noexcept
    {
        if (this != &in_other)
        {
            T* previous = std::exchange(m_object, std::exchange(in_other.m_object, nullptr));
            if (previous)
                previous->Release();
        }
        return *this;
    }

    SharedPtr& operator=(T* in_object) noexcept
    {
        Reset(in_object);
        return *this;
    }

    // Holds in_object instead; the new object is retained before the old one is released, so
    // resetting to the held object is safe.
    void Reset(T* in_object = nullptr) noexcept
    {
        if (in_object)
            in_object->Retain();
        T* previous = std::exchange(m_object, in_object);
        if (previous)
            previous->Release();
    }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    bool IsNull() const noexcept { return m_object == nullptr; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const SharedPtr& in_left, const SharedPtr& in_right) noexcept
    {
        return in_left.m_object == in_right.m_object;
    }

  private:
    T* m_object = nullptr;
};
} // namespace Velmo::Support
