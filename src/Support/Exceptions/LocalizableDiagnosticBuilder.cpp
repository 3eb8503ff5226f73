#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"

#include "Support/Exceptions/InvalidOperationException.h"

#include <utility>

namespace Velmo::Support
{
LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder(std::int32_t in_componentId,
                                                           velmo_wstring in_messageKey,
                                                           std::size_t in_reserve)
    : m_messageKey(std::move(in_messageKey)), m_componentId(in_componentId)
{
    if (m_messageKey.IsNull())
    {
        VELMO_THROW_INVALID_OPR("LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder");
    }
    m_params.reserve(in_reserve);
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::Append(LocalizableString in_parameter)
{
    // A null key means the builder was spent by Build: nothing may be added any more.
    if (m_messageKey.IsNull())
    {
        VELMO_THROW_INVALID_OPR("LocalizableDiagnosticBuilder::AddParameter");
    }
    m_params.push_back(std::move(in_parameter));
    return *this;
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const std::string& in_string)
{
    return Append(LocalizableString(velmo_wstring(in_string)));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const char* in_string)
{
    return Append(LocalizableString(velmo_wstring(in_string)));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const char* in_buffer,
                                                                         std::int32_t in_lengthInBytes,
                                                                         EncodingType in_encoding)
{
    return Append(LocalizableString(velmo_wstring(in_buffer, in_lengthInBytes, in_encoding)));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const char16_t* in_buffer,
                                                                         std::int32_t in_length)
{
    return Append(LocalizableString(velmo_wstring(in_buffer, in_length)));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(velmo_wstring in_string)
{
    return Append(LocalizableString(std::move(in_string)));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const LocalizableString& in_string)
{
    return Append(in_string);
}

LocalizableDiagnostic LocalizableDiagnosticBuilder::Build(bool in_copy)
{
    if (m_messageKey.IsNull())
    {
        VELMO_THROW_INVALID_OPR("LocalizableDiagnosticBuilder::Build");
    }
    if (in_copy)
    {
        return LocalizableDiagnostic(m_componentId, m_messageKey, m_params);
    }
    LocalizableDiagnostic result(m_componentId, std::move(m_messageKey), std::move(m_params));
    m_messageKey.Clear();
    m_params.clear();
    return result;
}
} // namespace Velmo::Support
