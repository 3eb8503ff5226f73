// Fuzz target of the server's answers: any text read as a JSON answer (warnings posted, the "error" object
// turned into the driver's error) and as an HTML error page. Wrong shapes may only come out as the driver's
// ErrorException or a false answer; nothing else may escape, and nothing may crash.

#include "API/PRJsonValue.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    using Velmo::Ravori::PRUtils;
    const std::string text(reinterpret_cast<const char*>(in_data), in_size);
    std::mutex capabilitiesLock;
    Velmo::Ravori::PRConnectionSettings settings(&capabilitiesLock);
    VelmoTest::FakeWarningListener listener;
    try
    {
        Velmo::Ravori::PRJsonDocument document;
        if (!PRUtils::ParseServerResponse(text, document, settings, nullptr, &listener) &&
            document.GetRoot().HasMember("error"))
        {
            try
            {
                PRUtils::ThrowServerError(document, nullptr, true);
            }
            catch (const Velmo::Support::ErrorException&)
            {
                // The answer's error, or the driver's error for a malformed one.
            }
        }
        std::string message = "untouched";
        if (!PRUtils::LogHTMLErrorResp(text, message, nullptr, settings, "127.0.0.1") &&
            ("untouched" != message))
            std::abort();
    }
    catch (...)
    {
        std::abort();
    }
    return 0;
}
