#pragma once
// The maps from the handle values applications pass to the objects behind them, one map per kind of handle
// object. With handle validation on, handles are small integers from one generator shared by all kinds, and
// a value that is stale or of another kind is found in no map. Without it, a handle is the object's address;
// the map still keeps the set of live objects, so that a stale or foreign value is refused instead of being
// used as an address. Either way a lookup of an unknown value answers null (SQL_INVALID_HANDLE).
//
// Each map has its own reader/writer lock (shared for lookups); the generator's lock is never held together
// with a map's. A lookup may run a function on the object it found under the shared lock: an object leaves
// its map before it is destroyed, so the object is alive for that function (a call is counted there on the
// lives of what could destroy the object, HandleLife.h, and a diagnostics read reads there).
//
// Every call of every thread looks its handle up, while handles come and go rarely: the lock is a
// Support::ShardedLock, so a lookup writes only its own thread's slot, and an addition or a removal waits
// until no lookup is inside. No code looks a handle up while it holds a lookup, and nothing adds or removes a
// handle under one.
//
// A cheap read of a connection looks its handle up without the lock (FindWithoutLock), under its thread's
// word of DriverState::s_callSlots held unsettled: it reads the writer's bit after taking the word, and an
// addition or a removal, once it holds the lock, waits until no word is unsettled before it changes the map
// (the handshake of ThreadShards.h). So no change of the map runs beside such a lookup.

#include "ODBC/Driver/DriverState.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Include/HandleGenerator.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace Velmo::ODBC
{
template <class T> class HandleMap
{
  public:
    // Run on the object found, under the map's lock held shared; it must not take the map's lock.
    using WhileFound = void (*)(T& io_object, void* io_context);

    virtual ~HandleMap() = default;

    // The object's value leaves the map (unknown values change nothing in the pointer map).
    virtual void RemoveHandle(SQLHANDLE in_handle) = 0;

    // The object behind a handle, or null.
    T* HandleToObject(SQLHANDLE in_handle) { return HandleToObject(in_handle, nullptr, nullptr); }
    // The same, in_whileFound (when not null) run on the object before the map's lock is released.
    virtual T* HandleToObject(SQLHANDLE in_handle, WhileFound in_whileFound, void* io_context) = 0;
    // The same with in_whileFound(T&) a callable, compiled into the caller's lookup: no call through the
    // virtual table or a function pointer on the way of every call.
    template <class TWhileFound> T* FindInline(SQLHANDLE in_handle, TWhileFound&& in_whileFound);
    // The object behind a handle, looked up without the lock by a call that holds its thread's call word
    // unsettled; null when a writer is in (the call then looks up with the lock) or for an unknown handle.
    T* FindWithoutLock(SQLHANDLE in_handle);

    // A new handle for the object; HY014 "TooManyHandles" when the generator has none left.
    virtual SQLHANDLE DoGenerateHandle(T* in_object) = 0;

    // The map's lock, for a fork: held exclusive across it, so that the child finds the map whole.
    Support::ShardedLock& GetLock() { return m_lock; }

  protected:
    explicit HandleMap(bool in_isPointerMap) : m_isPointerMap(in_isPointerMap) {}

    // The map's lock held exclusive, and no lookup without it under way: for a change of the map.
    class WriteLock
    {
      public:
        explicit WriteLock(Support::ShardedLock& io_lock) : m_lock(io_lock)
        {
            DriverState::s_callSlots.WaitForSettled();
        }

      private:
        std::unique_lock<Support::ShardedLock> m_lock;
    };

    Support::ShardedLock m_lock;

  private:
    // Which of the two kinds below this map is.
    const bool m_isPointerMap;
};

template <class T> class GeneratedHandleMap : public HandleMap<T>
{
  public:
    explicit GeneratedHandleMap(Support::HandleGenerator<void*>* in_generator)
        : HandleMap<T>(false), m_generator(in_generator)
    {
    }

    void RemoveHandle(SQLHANDLE in_handle) override
    {
        const std::size_t index = HandleToIndex(in_handle);
        {
            typename HandleMap<T>::WriteLock lock(this->m_lock);
            if (index < m_handleMap.size())
                m_handleMap[index] = nullptr;
        }
        m_generator->RemoveHandle(in_handle);
    }

    using HandleMap<T>::HandleToObject;
    T* HandleToObject(SQLHANDLE in_handle, typename HandleMap<T>::WhileFound in_whileFound,
                      void* io_context) override
    {
        return Find(in_handle,
                    [&](T& io_object)
                    {
                        if (nullptr != in_whileFound)
                            in_whileFound(io_object, io_context);
                    });
    }

    T* FindWithoutLock(SQLHANDLE in_handle) const
    {
        const std::size_t index = reinterpret_cast<std::uintptr_t>(in_handle) - 1;
        return (index < m_handleMap.size()) ? m_handleMap[index] : nullptr;
    }

    template <class TWhileFound> T* Find(SQLHANDLE in_handle, TWhileFound&& in_whileFound)
    {
        if (nullptr == in_handle)
            return nullptr;
        const std::size_t index = reinterpret_cast<std::uintptr_t>(in_handle) - 1;
        Support::ShardedSharedLock lock(this->m_lock);
        T* object = (index < m_handleMap.size()) ? m_handleMap[index] : nullptr;
        if (nullptr != object)
            in_whileFound(*object);
        return object;
    }

    SQLHANDLE DoGenerateHandle(T* in_object) override
    {
        void* handle = m_generator->GenerateHandle();
        if (nullptr == handle)
        {
            VELMO_THROW(Support::ErrorException(Support::DIAG_HANDLE_LIMIT_EXCEEDED, Support::ODBC_ERROR,
                                                OdbcErrTooManyHandles));
        }
        const std::size_t index = HandleToIndex(handle);
        try
        {
            typename HandleMap<T>::WriteLock lock(this->m_lock);
            if (index >= m_handleMap.size())
                m_handleMap.resize(std::max(index + 1, 2 * m_handleMap.capacity()), nullptr);
            VELMO_ASSERT(!m_handleMap[index]);
            m_handleMap[index] = in_object;
        }
        catch (...)
        {
            m_generator->RemoveHandle(handle);
            throw;
        }
        return handle;
    }

  private:
    static std::size_t HandleToIndex(SQLHANDLE in_handle)
    {
        const std::uintptr_t handleAsIndex = reinterpret_cast<std::uintptr_t>(in_handle);
        VELMO_ASSERT(handleAsIndex);
        return handleAsIndex - 1;
    }

    std::vector<T*> m_handleMap;
    Support::HandleGenerator<void*>* m_generator;
};

template <class T> class PointerHandleMap : public HandleMap<T>
{
  public:
    PointerHandleMap() : HandleMap<T>(true) {}

    void RemoveHandle(SQLHANDLE in_handle) override
    {
        typename HandleMap<T>::WriteLock lock(this->m_lock);
        m_liveObjects.erase(static_cast<T*>(in_handle));
    }

    using HandleMap<T>::HandleToObject;
    T* HandleToObject(SQLHANDLE in_handle, typename HandleMap<T>::WhileFound in_whileFound,
                      void* io_context) override
    {
        return Find(in_handle,
                    [&](T& io_object)
                    {
                        if (nullptr != in_whileFound)
                            in_whileFound(io_object, io_context);
                    });
    }

    T* FindWithoutLock(SQLHANDLE in_handle) const
    {
        T* object = static_cast<T*>(in_handle);
        return (0 != m_liveObjects.count(object)) ? object : nullptr;
    }

    template <class TWhileFound> T* Find(SQLHANDLE in_handle, TWhileFound&& in_whileFound)
    {
        // Only compared, never dereferenced, until it is known to be a live object of this kind.
        T* object = static_cast<T*>(in_handle);
        Support::ShardedSharedLock lock(this->m_lock);
        if (0 == m_liveObjects.count(object))
            return nullptr;
        in_whileFound(*object);
        return object;
    }

    SQLHANDLE DoGenerateHandle(T* in_object) override
    {
        typename HandleMap<T>::WriteLock lock(this->m_lock);
        m_liveObjects.insert(in_object);
        return static_cast<SQLHANDLE>(in_object);
    }

  private:
    std::unordered_set<T*> m_liveObjects;
};

template <class T>
template <class TWhileFound>
T* HandleMap<T>::FindInline(SQLHANDLE in_handle, TWhileFound&& in_whileFound)
{
    if (m_isPointerMap)
        return static_cast<PointerHandleMap<T>*>(this)->Find(in_handle, in_whileFound);
    return static_cast<GeneratedHandleMap<T>*>(this)->Find(in_handle, in_whileFound);
}

template <class T> T* HandleMap<T>::FindWithoutLock(SQLHANDLE in_handle)
{
    if (m_lock.IsWriterIn())
        return nullptr;
    if (m_isPointerMap)
        return static_cast<const PointerHandleMap<T>*>(this)->FindWithoutLock(in_handle);
    return static_cast<const GeneratedHandleMap<T>*>(this)->FindWithoutLock(in_handle);
}
} // namespace Velmo::ODBC
