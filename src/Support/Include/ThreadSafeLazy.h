#pragma once
// Holder of a process-wide instance that creates itself on first use.

#include <atomic>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
// T: the instance type; TConcrete: the holder class that overrides a creation hook; TDeleter: the policy
// applied to the instance when the holder is destroyed (AutoPtr_DefaultDeallocator<T>, NonDeleter<T>, ...);
// TConcreteCreator: the type of an optional creator passed to GetInstance (void when none).
//
// Holders are static objects: the instance lives from its first GetInstance until the holder is destroyed.
template <class T, class TConcrete, class TDeleter, class TConcreteCreator = void> class ThreadSafeLazy
{
  public:
    using InstanceType = T;
    using CreatorType = TConcreteCreator;

    ThreadSafeLazy() = default;
    ThreadSafeLazy(const ThreadSafeLazy&) = delete;
    ThreadSafeLazy& operator=(const ThreadSafeLazy&) = delete;

    // The instance, created under the holder's lock by the first caller. After creation this is one
    // acquire load without the lock. A throwing hook leaves the holder empty; the next call tries again.
    T* GetInstance(const TConcreteCreator* in_creator = nullptr)
    {
        // Acquire pairs with the release store below: a thread that sees the pointer also sees the
        // instance fully constructed.
        T* result = m_instance.load(std::memory_order_acquire);
        if (result)
            return result;

        CriticalSectionLock lock(m_lock);
        result = m_instance.load(std::memory_order_relaxed);
        if (result)
            return result;

        result = in_creator ? ForwardCreateInstance(this, in_creator) : ForwardCreateInstance(this);
        VELMO_ASSERT(result);
        m_instance.store(result, std::memory_order_release);
        return result;
    }

    // The instance for callers that know it exists; fatal otherwise. Never locks.
    T* GetInstanceUnlocked() const
    {
        T* result = m_instance.load(std::memory_order_acquire);
        VELMO_ASSERT(result);
        return result;
    }

    // Whether an instance exists now. Never locks.
    bool HasInstance() const { return nullptr != m_instance.load(std::memory_order_acquire); }

    // Takes the instance out of the holder: under the creation lock the pointer is exchanged with null, so
    // that no creation runs meanwhile. The caller owns the result (null when there was none); the next
    // GetInstance creates a new instance.
    T* TakeInstance()
    {
        CriticalSectionLock lock(m_lock);
        return m_instance.exchange(nullptr, std::memory_order_acq_rel);
    }

  protected:
    // Not virtual: holders are static objects of their concrete type, never deleted through this base.
    ~ThreadSafeLazy()
    {
        T* instance = m_instance.exchange(nullptr, std::memory_order_acquire);
        if (instance)
            TDeleter::Deallocate(instance);
    }

    // Creation hooks: a concrete holder overrides the one it uses.
    virtual T* DoCreateInstance(const TConcreteCreator* in_creator)
    {
        VELMO_FATAL("Implement DoCreateInstance(const TConcreteCreator*) in your ThreadSafeLazy subclass");
    }

    virtual T* DoCreateInstance()
    {
        VELMO_FATAL("Implement DoCreateInstance() in your ThreadSafeLazy subclass");
    }

    virtual T* ForwardCreateInstance(ThreadSafeLazy* in_holder, const TConcreteCreator* in_creator)
    {
        return in_holder->DoCreateInstance(in_creator);
    }

    virtual T* ForwardCreateInstance(ThreadSafeLazy* in_holder) { return in_holder->DoCreateInstance(); }

  private:
    CriticalSection m_lock;
    std::atomic<T*> m_instance{nullptr};
};
} // namespace Velmo::Support
