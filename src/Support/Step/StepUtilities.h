#pragma once
// Step hook: when the host executable exports "Velmo_GetStepKey", every thread the host has prepared reports
// named step points over its own socket and waits for the host's go-ahead before it continues.

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
// One thread's context, created and owned by the host and found through the host's thread-local slot:
// a signed 32-bit socket (-1 when the thread no longer reports), then the thread's key as NUL-terminated
// narrow text stored inline.
struct StepContext
{
    int32_t m_socket;
    // The key's bytes follow m_socket in the host's allocation.

    const char* GetKey() const noexcept { return reinterpret_cast<const char*>(this) + sizeof(int32_t); }
};
static_assert(sizeof(StepContext) == sizeof(int32_t));

// The host export: returns a pointer to the host's thread-local slot index (a pthread key here).
using GetStepKeyFunction = const uint32_t* (*)();
inline constexpr const char* STEP_KEY_EXPORT_NAME = "Velmo_GetStepKey";

// Largest step message, key and name and the final NUL together.
inline constexpr size_t STEP_MESSAGE_MAX_BYTES = 999;

class StepUtilities
{
  public:
    // Looks the export up in the running executable once; when found, keeps the slot and enables the hook.
    static void GetStepKey();

    // Reports one step point of the calling thread and waits for the host's reply (when enabled).
    static void Step(const char* in_stepName);

    // Sends "key + name + NUL" and waits for the one-byte reply 0; any failure turns this thread's reporting
    // off for good (socket closed, context socket -1). Never throws.
    static void SendStepMessage(StepContext* io_context, const char* in_stepName);

    static bool IsEnabled() noexcept;
};
} // namespace Velmo::Support
