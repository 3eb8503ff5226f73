#pragma once
// Intrusive reference count for objects used by one thread at a time.

#include <cstdint>

namespace Velmo::Support
{
// Same contract as ThreadSafeSharedObject with a plain counter: sharing such an object across threads
// needs outside synchronisation.
class UnsafeSharedObject
{
  public:
    UnsafeSharedObject() = default;
    UnsafeSharedObject(const UnsafeSharedObject&) = delete;
    UnsafeSharedObject& operator=(const UnsafeSharedObject&) = delete;

    // Fatal when a reference is still held.
    virtual ~UnsafeSharedObject();

    // Adds one reference and returns the new count.
    std::uint32_t Retain() { return ++m_refCount; }

    // Drops one reference and returns the remaining count; the last one deletes the object.
    std::uint32_t Release()
    {
        const std::uint32_t remaining = --m_refCount;
        if (remaining == 0)
            delete this;
        return remaining;
    }

  protected:
    std::uint32_t m_refCount = 0;
};
} // namespace Velmo::Support
