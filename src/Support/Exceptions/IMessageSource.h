#pragma once
// Where diagnostics get their text: looks up a message key of a component in a locale and fills in the
// parameters. The message-file source of the DSI layer implements it; diagnostics only ever see this
// interface.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class IMessageSource : public ThreadSafeSharedObject
{
  public:
    ~IMessageSource() override = default;

    // The native error code of a key, from its message in the source's default locale.
    virtual std::int32_t GetNativeErrorCode(const velmo_wstring& in_messageKey,
                                            std::int32_t in_componentId) = 0;

    // Loads the text of a key in a locale (such as "en-US") and, when the native error code found is not -1,
    // substitutes the parameter texts into it. Failures are thrown to the caller.
    virtual void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                             std::int32_t in_componentId, const std::vector<velmo_wstring>& in_parameters,
                             velmo_wstring& out_message, std::int32_t& out_nativeErrorCode) = 0;

    virtual void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                             std::int32_t in_componentId, const std::vector<velmo_wstring>& in_parameters,
                             velmo_wstring& out_message)
    {
        std::int32_t nativeErrorCode = 0;
        LoadMessage(in_locale, in_messageKey, in_componentId, in_parameters, out_message, nativeErrorCode);
    }

    // The same for a message without parameters.
    virtual void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                             std::int32_t in_componentId, velmo_wstring& out_message,
                             std::int32_t& out_nativeErrorCode) = 0;

    virtual void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                             std::int32_t in_componentId, velmo_wstring& out_message)
    {
        std::int32_t nativeErrorCode = 0;
        LoadMessage(in_locale, in_messageKey, in_componentId, out_message, nativeErrorCode);
    }
};
} // namespace Velmo::Support
