#pragma once
// Intrusive reference count for objects shared between threads.

#include <atomic>
#include <cstdint>

namespace Velmo::Support
{
// Base of reference-counted objects that any thread may retain and release.
// The count starts at 0; the release that takes it from 1 to 0 calls OnFinalRelease exactly once.
class ThreadSafeSharedObject
{
  public:
    ThreadSafeSharedObject() = default;
    ThreadSafeSharedObject(const ThreadSafeSharedObject&) = delete;
    ThreadSafeSharedObject& operator=(const ThreadSafeSharedObject&) = delete;

    // Fatal when a reference is still held.
    virtual ~ThreadSafeSharedObject();

    // Adds one reference and returns the new count; a count that wraps to 0 is fatal.
    std::uint32_t Retain();

    // Drops one reference and returns the remaining count; the last one calls OnFinalRelease.
    std::uint32_t Release();

  protected:
    // Called once when the last reference goes; deletes the object by default.
    virtual void OnFinalRelease();

    std::atomic<std::uint32_t> m_refCount{0};
};
} // namespace Velmo::Support
