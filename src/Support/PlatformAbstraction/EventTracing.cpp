#include "Support/PlatformAbstraction/EventTracing.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace Velmo::Support
{
namespace
{
// Sink and registrations. Registering and installing take the lock exclusively; enabled checks and writes
// share it, so that SetEventSink can wait until the old sink is idle.
struct EventTracingState
{
    std::shared_mutex m_lock;
    IEventSink* m_sink = nullptr;
    std::map<EventRegHandle, EventGuid> m_registrations;
    EventRegHandle m_lastHandle = 0;
};

EventTracingState& State()
{
    static EventTracingState state;
    return state;
}

const EventGuid* FindProvider(const EventTracingState& in_state, EventRegHandle in_handle)
{
    const auto found = in_state.m_registrations.find(in_handle);
    return (found == in_state.m_registrations.end()) ? nullptr : &found->second;
}
} // namespace

bool EventGuid::operator==(const EventGuid& in_other) const noexcept
{
    static_assert(sizeof(EventGuid) == 16, "an EventGuid has no padding");
    return 0 == std::memcmp(this, &in_other, sizeof(EventGuid));
}

std::string EventGuid::ToString() const
{
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2,
                  Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return text;
}

IEventSink* SetEventSink(IEventSink* in_sink)
{
    EventTracingState& state = State();
    std::unique_lock lock(state.m_lock);
    IEventSink* previous = state.m_sink;
    state.m_sink = in_sink;
    return previous;
}

std::uint32_t EventRegister(const EventGuid& in_provider, EventRegHandle* out_handle)
{
    if (nullptr == out_handle)
        return EVENT_STATUS_INVALID_PARAMETER;
    *out_handle = 0;

    EventTracingState& state = State();
    std::unique_lock lock(state.m_lock);
    if (nullptr != state.m_sink)
    {
        const std::uint32_t status = state.m_sink->OnRegister(in_provider);
        if (EVENT_STATUS_SUCCESS != status)
            return status;
    }
    *out_handle = ++state.m_lastHandle;
    state.m_registrations.emplace(*out_handle, in_provider);
    return EVENT_STATUS_SUCCESS;
}

std::uint32_t EventUnregister(EventRegHandle in_handle)
{
    EventTracingState& state = State();
    std::unique_lock lock(state.m_lock);
    const auto found = state.m_registrations.find(in_handle);
    if (found == state.m_registrations.end())
        return EVENT_STATUS_INVALID_HANDLE;
    const EventGuid provider = found->second;
    state.m_registrations.erase(found);
    if (nullptr != state.m_sink)
        state.m_sink->OnUnregister(provider);
    return EVENT_STATUS_SUCCESS;
}

bool EventProviderEnabled(EventRegHandle in_handle, std::uint8_t in_level, std::uint64_t in_keyword)
{
    EventTracingState& state = State();
    std::shared_lock lock(state.m_lock);
    const EventGuid* provider = FindProvider(state, in_handle);
    return (nullptr != provider) && (nullptr != state.m_sink) &&
           state.m_sink->IsEnabled(*provider, in_level, in_keyword);
}

std::uint32_t EventWrite(EventRegHandle in_handle, const EventDescriptor& in_descriptor,
                         std::uint32_t in_dataCount, const EventDataDescriptor* in_data)
{
    if ((0 != in_dataCount) && (nullptr == in_data))
        return EVENT_STATUS_INVALID_PARAMETER;

    EventTracingState& state = State();
    std::shared_lock lock(state.m_lock);
    const EventGuid* provider = FindProvider(state, in_handle);
    if (nullptr == provider)
        return EVENT_STATUS_INVALID_HANDLE;
    return (nullptr == state.m_sink) ? EVENT_STATUS_SUCCESS
                                     : state.m_sink->Write(*provider, in_descriptor, in_dataCount, in_data);
}
} // namespace Velmo::Support
