#pragma once
// An event sink that records registrations and events, installed for the lifetime of the object:
//   Support::RecordingEventSink sink;          // now the process's sink
//   ... log ...
//   sink.Events()[0].m_text, .m_level, .m_id   // what reached it
// It can refuse registrations, decline events and fail writes, to drive a provider's fallbacks.

#include "Support/PlatformAbstraction/EventTracing.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Velmo::Support
{
class RecordingEventSink : public IEventSink
{
  public:
    struct Event
    {
        EventGuid m_provider;
        EventDescriptor m_descriptor;
        // The first data item read as a NUL-terminated UTF-16 string, without the NUL; the byte size of
        // every item.
        std::u16string m_text;
        std::vector<std::uint32_t> m_sizes;
    };

    RecordingEventSink() { m_previous = SetEventSink(this); }
    ~RecordingEventSink() override { SetEventSink(m_previous); }

    RecordingEventSink(const RecordingEventSink&) = delete;
    RecordingEventSink& operator=(const RecordingEventSink&) = delete;

    std::uint32_t OnRegister(const EventGuid& in_provider) override
    {
        std::lock_guard lock(m_mutex);
        m_registered.push_back(in_provider);
        return m_registerStatus;
    }

    void OnUnregister(const EventGuid& in_provider) override
    {
        std::lock_guard lock(m_mutex);
        m_unregistered.push_back(in_provider);
    }

    bool IsEnabled(const EventGuid&, std::uint8_t, std::uint64_t) override { return m_enabled.load(); }

    std::uint32_t Write(const EventGuid& in_provider, const EventDescriptor& in_descriptor,
                        std::uint32_t in_dataCount, const EventDataDescriptor* in_data) override
    {
        Event event{in_provider, in_descriptor, {}, {}};
        for (std::uint32_t i = 0; i < in_dataCount; ++i)
            event.m_sizes.push_back(in_data[i].Size);
        if ((in_dataCount > 0) && (in_data[0].Size >= sizeof(char16_t)))
        {
            const auto* text = static_cast<const char16_t*>(in_data[0].Ptr);
            event.m_text.assign(text, in_data[0].Size / sizeof(char16_t) - 1);
        }
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        return m_writeStatus;
    }

    std::vector<Event> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<EventGuid> Registered() const
    {
        std::lock_guard lock(m_mutex);
        return m_registered;
    }
    std::vector<EventGuid> Unregistered() const
    {
        std::lock_guard lock(m_mutex);
        return m_unregistered;
    }

    // Status answered to registrations and writes; whether events are wanted.
    std::atomic<std::uint32_t> m_registerStatus{EVENT_STATUS_SUCCESS};
    std::atomic<std::uint32_t> m_writeStatus{EVENT_STATUS_SUCCESS};
    std::atomic<bool> m_enabled{true};

  private:
    IEventSink* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::vector<EventGuid> m_registered;
    std::vector<EventGuid> m_unregistered;
};
} // namespace Velmo::Support
