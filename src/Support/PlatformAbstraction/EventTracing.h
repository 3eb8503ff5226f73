#pragma once
// Event tracing: providers register under a GUID, write events described by a descriptor, and unregister.
// Who receives the events is the business of one process-wide event sink; with no sink installed no one
// listens, so EventProviderEnabled answers false and writes are dropped successfully.

#include <cstdint>
#include <string>

namespace Velmo::Support
{
// A provider's identity, laid out as a Windows GUID: equality is byte for byte.
struct EventGuid
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    bool operator==(const EventGuid& in_other) const noexcept;

    // "{AAB97B71-E323-4C79-AA18-38DBC8115A1D}": braces, upper-case hexadecimal.
    std::string ToString() const;
};

// What an event is: id, version, channel, level (1 critical to 5 verbose), opcode, task and keyword mask.
struct EventDescriptor
{
    std::uint16_t Id = 0;
    std::uint8_t Version = 0;
    std::uint8_t Channel = 0;
    std::uint8_t Level = 0;
    std::uint8_t Opcode = 0;
    std::uint16_t Task = 0;
    std::uint64_t Keyword = 0;
};

// One item of an event's payload.
struct EventDataDescriptor
{
    const void* Ptr = nullptr;
    std::uint32_t Size = 0;
};

// A registration; 0 is never a registration.
using EventRegHandle = std::uint64_t;

// Status codes of the registration and write functions.
inline constexpr std::uint32_t EVENT_STATUS_SUCCESS = 0;
inline constexpr std::uint32_t EVENT_STATUS_INVALID_HANDLE = 6;
inline constexpr std::uint32_t EVENT_STATUS_INVALID_PARAMETER = 87;

// Receives the events of every provider of the process. The calls come from any thread, under the layer's
// shared lock: a sink must not install or remove a sink from inside them.
class IEventSink
{
  public:
    virtual ~IEventSink() = default;

    // A provider registers; a status other than EVENT_STATUS_SUCCESS refuses the registration.
    virtual std::uint32_t OnRegister(const EventGuid& in_provider) = 0;

    // A provider's registration ends (also one made before this sink was installed).
    virtual void OnUnregister(const EventGuid& in_provider) = 0;

    // Whether events of the provider at this level and keyword are wanted.
    virtual bool IsEnabled(const EventGuid& in_provider, std::uint8_t in_level, std::uint64_t in_keyword) = 0;

    // One event; a status other than EVENT_STATUS_SUCCESS is a failed write.
    virtual std::uint32_t Write(const EventGuid& in_provider, const EventDescriptor& in_descriptor,
                                std::uint32_t in_dataCount, const EventDataDescriptor* in_data) = 0;
};

// Installs the process's sink (null: none) and returns the previous one. When it returns, no call into the
// previous sink is still running, so the caller may destroy it. The sink is not owned.
IEventSink* SetEventSink(IEventSink* in_sink);

// Registers a provider. On success *out_handle receives a new non-zero handle; on failure it is set to 0.
std::uint32_t EventRegister(const EventGuid& in_provider, EventRegHandle* out_handle);

// Ends a registration; EVENT_STATUS_INVALID_HANDLE for a handle that is not registered.
std::uint32_t EventUnregister(EventRegHandle in_handle);

// Whether the installed sink wants the provider's events at that level and keyword; false for a handle that
// is not registered and when no sink is installed.
bool EventProviderEnabled(EventRegHandle in_handle, std::uint8_t in_level, std::uint64_t in_keyword);

// Hands one event to the sink: EVENT_STATUS_INVALID_HANDLE for a handle that is not registered,
// EVENT_STATUS_INVALID_PARAMETER for items without data, else the sink's status (success without a sink).
std::uint32_t EventWrite(EventRegHandle in_handle, const EventDescriptor& in_descriptor,
                         std::uint32_t in_dataCount, const EventDataDescriptor* in_data);
} // namespace Velmo::Support
