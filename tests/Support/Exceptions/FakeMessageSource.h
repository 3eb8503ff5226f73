#pragma once
// A message source for tests: messages are templates with %1, %2, ... placeholders, kept per component and
// key; the text it loads carries the locale in front, so tests can see which locale rendered it.

#include "Support/Exceptions/IMessageSource.h"
#include "Support/NumberConverter.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VelmoTest
{
using Velmo::Support::velmo_wstring;

inline std::string U8(const velmo_wstring& in_string)
{
    return in_string.GetAsUTF8();
}

class FakeMessageSource : public Velmo::Support::IMessageSource
{
  public:
    using IMessageSource::LoadMessage;

    void AddMessage(std::int32_t in_componentId, const std::string& in_key, const std::string& in_template,
                    std::int32_t in_nativeErrorCode)
    {
        m_messages[{in_componentId, in_key}] = {in_template, in_nativeErrorCode};
    }

    std::int32_t GetNativeErrorCode(const velmo_wstring& in_messageKey, std::int32_t in_componentId) override
    {
        ++m_nativeCodeQueries;
        return Find(in_componentId, in_messageKey).second;
    }

    void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                     std::int32_t in_componentId, const std::vector<velmo_wstring>& in_parameters,
                     velmo_wstring& out_message, std::int32_t& out_nativeErrorCode) override
    {
        ++m_loads;
        m_lastParameters = in_parameters;
        if (m_throwOnLoad)
            throw std::runtime_error("message file unreadable");
        const auto& [text, nativeErrorCode] = Find(in_componentId, in_messageKey);
        velmo_wstring message = velmo_wstring::FromUTF8(("[" + in_locale + "] " + text).c_str());
        if (-1 != nativeErrorCode)
        {
            for (std::size_t i = in_parameters.size(); i > 0; --i)
            {
                const std::string placeholder = "%" + std::to_string(i);
                message.Replace(velmo_wstring(placeholder), in_parameters[i - 1]);
            }
        }
        out_message = message;
        out_nativeErrorCode = nativeErrorCode;
    }

    void LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                     std::int32_t in_componentId, velmo_wstring& out_message,
                     std::int32_t& out_nativeErrorCode) override
    {
        LoadMessage(in_locale, in_messageKey, in_componentId, {}, out_message, out_nativeErrorCode);
    }

    int m_loads = 0;
    int m_nativeCodeQueries = 0;
    bool m_throwOnLoad = false;
    std::vector<velmo_wstring> m_lastParameters;

  private:
    std::pair<std::string, std::int32_t> Find(std::int32_t in_componentId, const velmo_wstring& in_key) const
    {
        const auto it = m_messages.find({in_componentId, U8(in_key)});
        if (it == m_messages.end())
            return {"unknown key " + U8(in_key) + " in component " + std::to_string(in_componentId), -1};
        return it->second;
    }

    std::map<std::pair<std::int32_t, std::string>, std::pair<std::string, std::int32_t>> m_messages;
};
} // namespace VelmoTest
