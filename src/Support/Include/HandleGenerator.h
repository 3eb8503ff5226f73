#pragma once
// The source of ODBC handle values when handles are validated: small integers from 1 upwards, shared by every
// kind of handle. A value given back is handed out again before any new one, the value given back longest ago
// first, so that the tables indexed by handle value stay as long as the largest number of handles alive at
// once.

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Tools/Abort.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Velmo::Support
{
// THandle is a pointer-sized handle type (void* for ODBC handles).
template <class THandle> class HandleGenerator
{
    static_assert(sizeof(THandle) == sizeof(std::uintptr_t), "handles are pointer-sized");

  public:
    // in_maxHandle: the largest value that may be handed out.
    explicit HandleGenerator(std::uintptr_t in_maxHandle = 0xFFFFFFFFu) : m_maxHandle(in_maxHandle) {}

    HandleGenerator(const HandleGenerator&) = delete;
    HandleGenerator& operator=(const HandleGenerator&) = delete;

    // The value given back longest ago, else the next never-used value; null when every value is in use.
    THandle GenerateHandle()
    {
        CriticalSectionLock lock(m_criticalSection);
        if (!m_freeHandles.IsEmpty())
            return ToHandle(m_freeHandles.Pop());
        // m_nextHandle passes m_maxHandle (and may wrap to 0 at the type's end) only when every value was
        // used.
        if ((0 == m_nextHandle) || (m_nextHandle > m_maxHandle))
            return ToHandle(0);
        return ToHandle(m_nextHandle++);
    }

    // Gives a value back; a null value, or one never handed out, is fatal.
    void RemoveHandle(THandle in_handle)
    {
        const std::uintptr_t value = ToValue(in_handle);
        VELMO_ASSERT(in_handle);
        CriticalSectionLock lock(m_criticalSection);
        if ((0 != m_nextHandle) && (value >= m_nextHandle))
            VELMO_FATAL("Freeing handle %p that was never generated", reinterpret_cast<void*>(value));
        m_freeHandles.Push(value);
    }

  private:
    // First in, first out, from two lists: values are appended to the input list and taken from the end of
    // the output list; an empty output list swaps roles with the input list, which is then reversed.
    class Queue
    {
      public:
        bool IsEmpty() const { return m_inputVec->empty() && m_outputVec->empty(); }

        void Push(std::uintptr_t in_value) { m_inputVec->push_back(in_value); }

        std::uintptr_t Pop()
        {
            if (m_outputVec->empty())
            {
                VELMO_ASSERT(!m_inputVec->empty());
                std::swap(m_inputVec, m_outputVec);
                std::vector<std::uintptr_t>& output = *m_outputVec;
                for (std::size_t i = 0, j = output.size() - 1; i < j; ++i, --j)
                    std::swap(output[i], output[j]);
            }
            const std::uintptr_t result = m_outputVec->back();
            m_outputVec->pop_back();
            VELMO_ASSERT(result);
            return result;
        }

      private:
        std::vector<std::uintptr_t> m_first;
        std::vector<std::uintptr_t> m_second;
        std::vector<std::uintptr_t>* m_inputVec = &m_first;
        std::vector<std::uintptr_t>* m_outputVec = &m_second;
    };

    static THandle ToHandle(std::uintptr_t in_value) { return reinterpret_cast<THandle>(in_value); }
    static std::uintptr_t ToValue(THandle in_handle) { return reinterpret_cast<std::uintptr_t>(in_handle); }

    CriticalSection m_criticalSection;
    Queue m_freeHandles;
    const std::uintptr_t m_maxHandle;
    std::uintptr_t m_nextHandle = 1;
};
} // namespace Velmo::Support
