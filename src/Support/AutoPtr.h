#pragma once
// Single-owner pointer with a pluggable deallocator policy.

#include <type_traits>
#include <utility>

namespace Velmo::Support
{
// Plain delete (through the virtual destructor for polymorphic types).
template <class T> struct AutoPtr_DefaultDeallocator
{
    static void Deallocate(T* in_object) { delete in_object; }
};

// Leaves the object alone: for pointers owned elsewhere.
template <class T> struct NonDeleter
{
    static void Deallocate(T*) {}
};

// Owns one T, or null; two AutoPtrs never hold the same pointer.
template <class T, class TDeallocator = AutoPtr_DefaultDeallocator<T>> class AutoPtr
{
  public:
    AutoPtr() noexcept = default;
    explicit AutoPtr(T* in_object) noexcept : m_object(in_object) {}

    // Takes the other one's pointer and leaves it empty.
    AutoPtr(AutoPtr&& in_other) noexcept : m_object(in_other.Detach()) {}

    // Takes the pointer of an AutoPtr of a derived (or less const) type under the same kind of policy. A
    // pointer held under another policy (not owned, or released by a deleter of its own) never moves to
    // this one, and plain delete through T* needs T's destructor to be virtual.
    template <class U, class D>
    requires(std::is_convertible_v<U*, T*> &&
             (std::is_same_v<D, TDeallocator> ||
              (std::is_same_v<D, NonDeleter<U>> && std::is_same_v<TDeallocator, NonDeleter<T>>) ||
              (std::is_same_v<D, AutoPtr_DefaultDeallocator<U>> &&
               std::is_same_v<TDeallocator, AutoPtr_DefaultDeallocator<T>> &&
               (std::is_same_v<std::remove_cv_t<U>, std::remove_cv_t<T>> ||
                std::has_virtual_destructor_v<T>)))) AutoPtr(AutoPtr<U, D>&& in_other)
    noexcept : m_object(in_other.Detach()) {}

    AutoPtr(const AutoPtr&) = delete;
    AutoPtr& operator=(const AutoPtr&) = delete;

    ~AutoPtr()
    {
        if (m_object)
            TDeallocator::Deallocate(m_object);
    }

    AutoPtr& operator=(AutoPtr&& in_other) noexcept
    {
        if (this != &in_other)
            Reset(in_other.Detach());
        return *this;
    }

    // Deallocates the held object (unless it is in_object itself) and holds in_object; returns it.
    T* Attach(T* in_object)
    {
        Reset(in_object);
        return m_object;
    }

    // Holds in_object; the old object is deallocated when it differs.
    AutoPtr& Reset(T* in_object = nullptr)
    {
        T* previous = std::exchange(m_object, in_object);
        if (previous && previous != in_object)
            TDeallocator::Deallocate(previous);
        return *this;
    }

    // Gives up ownership without deallocating.
    T* Detach() noexcept { return std::exchange(m_object, nullptr); }

    // Moves the pointer of in_source (which is left empty) into this AutoPtr.
    AutoPtr& Transfer(AutoPtr in_source) { return Reset(in_source.Detach()); }

    bool IsNull() const noexcept { return m_object == nullptr; }
    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }

  private:
    T* m_object = nullptr;
};
} // namespace Velmo::Support
