#include "Support/Step/StepUtilities.h"

#include "Support/PlatformAbstraction/SharedLibrary.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"
#include "Tools/sock.h"

#include <atomic>
#include <cstring>
#include <pthread.h>

namespace Velmo::Support
{
namespace
{
static_assert(sizeof(pthread_key_t) == sizeof(uint32_t));

// Written once at start-up (before any thread steps), read without a lock afterwards.
std::atomic<bool> g_stepEnabled{false};
const uint32_t* g_stepKeySlot = nullptr;
} // namespace

void StepUtilities::GetStepKey()
{
    void* symbol = nullptr;
    try
    {
        symbol = SharedLibrary::GetSymbolFromProcess(STEP_KEY_EXPORT_NAME, false, nullptr);
    }
    catch (...)
    {
        symbol = nullptr;
    }
    if (!symbol)
    {
        VELMO_TRACE(2, "can't get Velmo_stepKey");
        return;
    }
    g_stepKeySlot = reinterpret_cast<GetStepKeyFunction>(symbol)();
    g_stepEnabled.store(g_stepKeySlot != nullptr, std::memory_order_release);
}

bool StepUtilities::IsEnabled() noexcept
{
    return g_stepEnabled.load(std::memory_order_acquire);
}

void StepUtilities::Step(const char* in_stepName)
{
    if (!IsEnabled())
        return;
    auto* context =
        static_cast<StepContext*>(pthread_getspecific(static_cast<pthread_key_t>(*g_stepKeySlot)));
    SendStepMessage(context, in_stepName);
}

void StepUtilities::SendStepMessage(StepContext* io_context, const char* in_stepName)
{
    if (!io_context || io_context->m_socket == -1)
        return;

    char message[STEP_MESSAGE_MAX_BYTES];
    const char* key = io_context->GetKey();
    const size_t keyLength = std::strlen(key);
    velmo_memcpy(message, sizeof message, key, keyLength + 1);
    const size_t nameLength = std::strlen(in_stepName);
    velmo_memcpy(message + keyLength, sizeof message - keyLength, in_stepName, nameLength + 1);
    const int messageLength = static_cast<int>(keyLength + nameLength + 1);

    // A stream socket may take the message in pieces; the host answers only the whole message.
    int sent = 0;
    while (sent < messageLength)
    {
        const int result = sock_send(io_context->m_socket, message + sent, messageLength - sent);
        if (result <= 0)
            break;
        sent += result;
    }
    if (sent == messageLength)
    {
        unsigned char reply = 0xFF;
        if (sock_recv(io_context->m_socket, &reply, 1) == 1 && reply == 0)
            return;
    }
    sock_close(io_context->m_socket);
    io_context->m_socket = -1;
}
} // namespace Velmo::Support
