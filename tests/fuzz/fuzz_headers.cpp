// Fuzz target of the header lines: the input, split at its first NUL byte (when any), is read as the
// header lines of answers (fed line by line to the capture) and as the values of the settings that travel
// in request headers. The capture must stay within its bound, and every line that the request builder and the
// transport let through must be free of CR, LF and NUL.

#include "API/RESTAction.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRConnectionSettings.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using Velmo::Ravori::RESTAction;
    const std::string text(reinterpret_cast<const char*>(in_data), in_size);

    // Answers' header lines, each with its line end.
    Velmo::Ravori::RESTResponseHeaders captured;
    std::size_t start = 0;
    std::size_t offered = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        end = (std::string::npos == end) ? text.size() : end + 1;
        offered += end - start;
        if (!captured.Capture(text.data() + start, end - start))
            break;
        start = end;
    }
    const std::size_t kept = captured.m_addedPrepare.size() + captured.m_deallocatedPrepare.size() +
                             captured.m_setSession.size() + captured.m_clearSession.size() +
                             captured.m_startedTransactionId.size() + captured.m_setRoles.size() +
                             captured.m_authenticate.size() + captured.m_location.size();
    if (kept > Velmo::Ravori::MAX_CAPTURED_HEADER_BYTES + offered)
        std::abort();
    if (captured.m_capturedBytes > Velmo::Ravori::MAX_CAPTURED_HEADER_BYTES && !captured.m_isOverflowed)
        std::abort();

    // Setting values in request headers.
    const std::size_t split = text.find('\0');
    const std::string first = text.substr(0, split);
    const std::string second = (std::string::npos == split) ? std::string() : text.substr(split + 1);
    std::mutex capabilitiesLock;
    Velmo::Ravori::PRConnectionSettings settings(&capabilitiesLock);
    settings.m_hostAndPort = "127.0.0.1:1";
    settings.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state) { io_state.m_catalog = first; });
    settings.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state) { io_state.m_schema = second; });
    settings.m_xRavoriUser = second;
    settings.m_clientTags = first;
    settings.m_timezoneID = second;
    settings.m_applicationName = first;
    settings.m_extraCredentials[first] = second;
    settings.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                              { io_state.m_roles[second] = first; });
    try
    {
        Velmo::Ravori::ZeduzoDOV client(nullptr, &settings, nullptr);
        Velmo::Ravori::RESTRequest request;
        client.CreateRequest(request, "/v1/statement", nullptr, nullptr, nullptr);
        for (const std::string& line : request.m_headers)
        {
            try
            {
                const std::string sent = RESTAction::PrepareHeaderLine(line);
                if (std::string::npos != sent.find_first_of(std::string("\r\n\0", 3)))
                    std::abort();
            }
            catch (const Velmo::Support::ErrorException&)
            {
                // Refused before anything is sent.
            }
        }
    }
    catch (const Velmo::Support::ErrorException&)
    {
    }
    return 0;
}
