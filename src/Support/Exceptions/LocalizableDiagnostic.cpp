#include "Support/Exceptions/LocalizableDiagnostic.h"

#include "Support/Exceptions/DescriptionText.h"
#include "Support/Exceptions/IMessageSource.h"
#include "Support/LibraryStatic.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"

#include <utility>

namespace Velmo::Support
{
namespace
{
// A message key of a component with its parameters; the text comes from a message source.
class KeyImpl final : public LocalizableDiagnostic::Impl
{
  public:
    KeyImpl(std::int32_t in_componentId, velmo_wstring in_messageKey,
            std::vector<LocalizableString> in_params)
        : m_messageKey(std::move(in_messageKey)), m_params(std::move(in_params)),
          m_componentId(in_componentId)
    {
    }

    velmo_wstring GetString(IMessageSource* in_messageSource, const std::string& in_locale) const override
    {
        std::int32_t nativeErrorCode = 0;
        return GetMessage(in_messageSource, in_locale, nativeErrorCode);
    }

    velmo_wstring ToString() const override
    {
        velmo_wstring result(u"LocalizableDiagnostic(MessageKey=");
        result += DescriptionText::Quote(m_messageKey);
        result += velmo_wstring(u" ComponentID=");
        result += NumberConverter::ConvertInt32ToWString(m_componentId);
        if (!m_params.empty())
        {
            result += velmo_wstring(u" Params=[");
            bool first = true;
            for (const LocalizableString& param : m_params)
            {
                if (!first)
                    result += velmo_wstring(u", ");
                result += param.ToString();
                first = false;
            }
            result += velmo_wstring(u"]");
        }
        result += velmo_wstring(u")");
        return result;
    }

    bool IsDiagnostic() const override { return true; }

    velmo_wstring GetMessage(IMessageSource* in_messageSource, const std::string& in_locale,
                             std::int32_t& out_nativeErrorCode) const override
    {
        // Without a source there is nothing to look the key up in; the description is the best that can be
        // shown.
        if (nullptr == in_messageSource)
        {
            out_nativeErrorCode = -1;
            return ToString();
        }

        velmo_wstring message;
        if (m_params.empty())
        {
            in_messageSource->LoadMessage(in_locale, m_messageKey, m_componentId, message,
                                          out_nativeErrorCode);
        }
        else
        {
            // Parameters that are diagnostics themselves are rendered in the same locale.
            std::vector<velmo_wstring> paramTexts;
            paramTexts.reserve(m_params.size());
            for (const LocalizableString& param : m_params)
            {
                paramTexts.push_back(param.GetString(in_messageSource, in_locale));
            }
            in_messageSource->LoadMessage(in_locale, m_messageKey, m_componentId, paramTexts, message,
                                          out_nativeErrorCode);
        }
        return message;
    }

    std::int32_t GetComponentId() const override { return m_componentId; }
    const velmo_wstring& GetMessageKey() const override { return m_messageKey; }
    const std::vector<LocalizableString>& GetParameters() const override { return m_params; }

    std::int32_t GetNativeErrorCode() const override
    {
        ::Velmo::velmo_abort("Velmo::Support::LocalizableDiagnostic::Impl::GetNativeErrorCode", __FILE__,
                             __LINE__, "Should never be called, is not preformatted!");
    }

    std::int32_t GetNativeErrorCode(IMessageSource* in_messageSource) const override
    {
        if (nullptr == in_messageSource)
            return -1;
        return in_messageSource->GetNativeErrorCode(m_messageKey, m_componentId);
    }

    bool IsPreformatted() const override { return false; }

  private:
    velmo_wstring m_messageKey;
    std::vector<LocalizableString> m_params;
    std::int32_t m_componentId;
};

// A ready text with its native error code: the same in every locale, no source needed.
class PreformattedImpl final : public LocalizableDiagnostic::Impl
{
  public:
    PreformattedImpl(velmo_wstring in_string, std::int32_t in_nativeErrorCode)
        : m_string(std::move(in_string)), m_nativeErrorCode(in_nativeErrorCode)
    {
    }

    velmo_wstring GetString(IMessageSource*, const std::string&) const override { return m_string; }
    velmo_wstring ToString() const override { return m_string; }
    bool IsDiagnostic() const override { return true; }

    velmo_wstring GetMessage(IMessageSource*, const std::string&,
                             std::int32_t& out_nativeErrorCode) const override
    {
        out_nativeErrorCode = m_nativeErrorCode;
        return m_string;
    }

    std::int32_t GetComponentId() const override { return 0; }
    const velmo_wstring& GetMessageKey() const override { return m_string; }

    const std::vector<LocalizableString>& GetParameters() const override
    {
        // Kept until the unload: a pool task may still use it while the process ends.
        static constinit LibraryStatic<std::vector<LocalizableString>> s_noParameters;
        return s_noParameters.Get();
    }

    std::int32_t GetNativeErrorCode() const override { return m_nativeErrorCode; }
    std::int32_t GetNativeErrorCode(IMessageSource*) const override { return m_nativeErrorCode; }
    bool IsPreformatted() const override { return true; }

  private:
    velmo_wstring m_string;
    std::int32_t m_nativeErrorCode;
};

std::vector<LocalizableString> ToLiterals(const std::vector<velmo_wstring>& in_parameters)
{
    std::vector<LocalizableString> result;
    result.reserve(in_parameters.size());
    for (const velmo_wstring& param : in_parameters)
    {
        result.emplace_back(param);
    }
    return result;
}
} // namespace

LocalizableDiagnostic::LocalizableDiagnostic(std::int32_t in_componentId, velmo_wstring in_messageKey,
                                             const std::vector<velmo_wstring>& in_parameters)
    : LocalizableString(new KeyImpl(in_componentId, std::move(in_messageKey), ToLiterals(in_parameters)))
{
}

LocalizableDiagnostic::LocalizableDiagnostic(std::int32_t in_componentId, velmo_wstring in_messageKey,
                                             std::vector<LocalizableString> in_parameters)
    : LocalizableString(new KeyImpl(in_componentId, std::move(in_messageKey), std::move(in_parameters)))
{
}

LocalizableDiagnostic::LocalizableDiagnostic(velmo_wstring in_messageText, std::int32_t in_nativeErrorCode)
    : LocalizableString(new PreformattedImpl(std::move(in_messageText), in_nativeErrorCode))
{
}

LocalizableDiagnostic::LocalizableDiagnostic(Impl* in_impl) : LocalizableString(in_impl) {}

const LocalizableDiagnostic::Impl& LocalizableDiagnostic::GetImpl() const
{
    // Every constructor of this class installs a diagnostic implementation.
    return static_cast<const Impl&>(*m_impl);
}

bool LocalizableDiagnostic::IsPreformatted() const
{
    return GetImpl().IsPreformatted();
}

std::int32_t LocalizableDiagnostic::GetComponentId() const
{
    return GetImpl().GetComponentId();
}

const velmo_wstring& LocalizableDiagnostic::GetMessageKey() const
{
    return GetImpl().GetMessageKey();
}

const std::vector<LocalizableString>& LocalizableDiagnostic::GetParameters() const
{
    return GetImpl().GetParameters();
}

velmo_wstring LocalizableDiagnostic::GetMessage(IMessageSource* in_messageSource,
                                                const std::string& in_locale,
                                                std::int32_t& out_nativeErrorCode) const
{
    return GetImpl().GetMessage(in_messageSource, in_locale, out_nativeErrorCode);
}

std::int32_t LocalizableDiagnostic::GetNativeErrorCode() const
{
    return GetImpl().GetNativeErrorCode();
}

std::int32_t LocalizableDiagnostic::GetNativeErrorCode(IMessageSource* in_messageSource) const
{
    return GetImpl().GetNativeErrorCode(in_messageSource);
}
} // namespace Velmo::Support
