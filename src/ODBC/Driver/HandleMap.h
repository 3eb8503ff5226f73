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
// Every call of every thread looks its handle up, while handles come and go rarely: the lock (HandleMapLock)
// counts its readers by thread shard, so a lookup writes only its own thread's count, and an addition or a
// removal waits until every count is zero.

#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Include/HandleGenerator.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Velmo::ODBC
{
// The reader/writer lock of a handle map. A reader counts itself on its thread's shard and then reads the
// writer's flag; a writer (one at a time, under the writers' mutex) sets the flag and then reads every
// shard's count. Both sides sequentially consistent (Dekker's pattern): a reader that read no flag was
// counted before the writer's reading of its shard, and a reader that read the flag uncounts itself and
// waits until the flag is down. A writer that keeps finding a reader in puts the flag down for a moment
// and retries, so that no reader waits for another reader for good (as with the C library's reader/writer
// lock, which prefers readers: a thread may look its own handle up while another holds the lock and a
// writer waits). A reader costs two atomic operations on its own thread's line.
class HandleMapLock
{
  public:
    static constexpr std::size_t SHARD_COUNT = 16;

    HandleMapLock() = default;
    HandleMapLock(const HandleMapLock&) = delete;
    HandleMapLock& operator=(const HandleMapLock&) = delete;

    // The answer goes to unlock_shared.
    std::size_t lock_shared()
    {
        const std::size_t shard = Support::GetThreadShard() % SHARD_COUNT;
        std::atomic<std::int64_t>& readers = m_shards[shard].m_readers;
        for (;;)
        {
            readers.fetch_add(1);
            if (!m_isWriting.load())
                return shard;
            readers.fetch_sub(1);
            // A writer's flag stays up only while it reads the counts or changes the map.
            while (m_isWriting.load())
                std::this_thread::yield();
        }
    }
    void unlock_shared(std::size_t in_shard) { m_shards[in_shard].m_readers.fetch_sub(1); }

    void lock()
    {
        m_writerLock.lock();
        for (;;)
        {
            m_isWriting.store(true);
            // The readers inside leave while new ones wait for a while; then the flag goes down for a
            // moment, in case a reader inside waits for one of them.
            for (int i = 0; i < WRITER_TRIES; ++i)
            {
                if (AreReadersOut())
                    return;
                std::this_thread::yield();
            }
            m_isWriting.store(false);
            std::this_thread::yield();
        }
    }
    void unlock()
    {
        m_isWriting.store(false);
        m_writerLock.unlock();
    }

  private:
    static constexpr int WRITER_TRIES = 64;

    bool AreReadersOut() const
    {
        for (const Shard& shard : m_shards)
        {
            if (0 != shard.m_readers.load())
                return false;
        }
        return true;
    }

    struct alignas(Support::SHARD_ALIGNMENT) Shard
    {
        std::atomic<std::int64_t> m_readers{0};
    };
    Shard m_shards[SHARD_COUNT];
    alignas(Support::SHARD_ALIGNMENT) std::atomic<bool> m_isWriting{false};
    std::mutex m_writerLock;
};

// The shared side of a HandleMapLock for a scope.
class HandleMapReadLock
{
  public:
    explicit HandleMapReadLock(HandleMapLock& io_lock) : m_lock(io_lock), m_shard(io_lock.lock_shared()) {}
    ~HandleMapReadLock() { m_lock.unlock_shared(m_shard); }
    HandleMapReadLock(const HandleMapReadLock&) = delete;
    HandleMapReadLock& operator=(const HandleMapReadLock&) = delete;

  private:
    HandleMapLock& m_lock;
    const std::size_t m_shard;
};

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

    // A new handle for the object; HY014 "TooManyHandles" when the generator has none left.
    virtual SQLHANDLE DoGenerateHandle(T* in_object) = 0;

  protected:
    explicit HandleMap(bool in_isPointerMap) : m_isPointerMap(in_isPointerMap) {}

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
            std::unique_lock<HandleMapLock> lock(m_lock);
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

    template <class TWhileFound> T* Find(SQLHANDLE in_handle, TWhileFound&& in_whileFound)
    {
        if (nullptr == in_handle)
            return nullptr;
        const std::size_t index = reinterpret_cast<std::uintptr_t>(in_handle) - 1;
        HandleMapReadLock lock(m_lock);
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
            std::unique_lock<HandleMapLock> lock(m_lock);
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
    HandleMapLock m_lock;
    Support::HandleGenerator<void*>* m_generator;
};

template <class T> class PointerHandleMap : public HandleMap<T>
{
  public:
    PointerHandleMap() : HandleMap<T>(true) {}

    void RemoveHandle(SQLHANDLE in_handle) override
    {
        std::unique_lock<HandleMapLock> lock(m_lock);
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

    template <class TWhileFound> T* Find(SQLHANDLE in_handle, TWhileFound&& in_whileFound)
    {
        // Only compared, never dereferenced, until it is known to be a live object of this kind.
        T* object = static_cast<T*>(in_handle);
        HandleMapReadLock lock(m_lock);
        if (0 == m_liveObjects.count(object))
            return nullptr;
        in_whileFound(*object);
        return object;
    }

    SQLHANDLE DoGenerateHandle(T* in_object) override
    {
        std::unique_lock<HandleMapLock> lock(m_lock);
        m_liveObjects.insert(in_object);
        return static_cast<SQLHANDLE>(in_object);
    }

  private:
    std::unordered_set<T*> m_liveObjects;
    HandleMapLock m_lock;
};

template <class T>
template <class TWhileFound>
T* HandleMap<T>::FindInline(SQLHANDLE in_handle, TWhileFound&& in_whileFound)
{
    if (m_isPointerMap)
        return static_cast<PointerHandleMap<T>*>(this)->Find(in_handle, in_whileFound);
    return static_cast<GeneratedHandleMap<T>*>(this)->Find(in_handle, in_whileFound);
}
} // namespace Velmo::ODBC
