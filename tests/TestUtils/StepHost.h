// The test program as host of the driver's step hook (Support/Step/StepUtilities.h): it exports the step-key
// function and owns the thread-local slot that holds a thread's context. A thread given no context is never
// stopped.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Velmo::TestUtils
{
inline pthread_key_t g_stepSlot;
inline pthread_once_t g_stepSlotOnce = PTHREAD_ONCE_INIT;

// The slot, created at the first use.
inline pthread_key_t StepSlot()
{
    pthread_once(&g_stepSlotOnce, [] { pthread_key_create(&g_stepSlot, nullptr); });
    return g_stepSlot;
}

// A thread's context as the host makes it: the thread's socket, then its key inline.
class StepHostContext
{
  public:
    StepHostContext(int in_socket, const std::string& in_key) : m_bytes(sizeof(std::int32_t) + in_key.size() + 1)
    {
        const std::int32_t socket = in_socket;
        std::memcpy(m_bytes.data(), &socket, sizeof socket);
        std::memcpy(m_bytes.data() + sizeof socket, in_key.c_str(), in_key.size() + 1);
    }
    void* Get() { return m_bytes.data(); }
    int Socket() const
    {
        std::int32_t socket = -1;
        std::memcpy(&socket, m_bytes.data(), sizeof socket);
        return socket;
    }

  private:
    std::vector<unsigned char> m_bytes;
};
} // namespace Velmo::TestUtils

extern "C" __attribute__((visibility("default"), used)) inline const uint32_t* Velmo_GetStepKey()
{
    Velmo::TestUtils::StepSlot();
    return reinterpret_cast<const uint32_t*>(&Velmo::TestUtils::g_stepSlot);
}
