#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include "Tools/Trace.h"

#include <stdexcept>
#include <utility>

namespace Velmo::Support
{
namespace
{
// The largest parameter count the diagnostics accept, whatever the vector could hold here.
constexpr std::size_t MAX_PARAMETER_COUNT = 536870911;
} // namespace

LocalizableStringVecBuilder::LocalizableStringVecBuilder(std::size_t in_count)
{
    if ((in_count > MAX_PARAMETER_COUNT) || (in_count > m_parameters.max_size()))
    {
        VELMO_THROW(std::length_error("vector too long"));
    }
    m_parameters.reserve(in_count);
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const std::string& in_string)
{
    m_parameters.emplace_back(velmo_wstring(in_string));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const char* in_string)
{
    m_parameters.emplace_back(velmo_wstring(in_string));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const std::u16string& in_string)
{
    m_parameters.emplace_back(velmo_wstring(in_string));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const std::wstring& in_string)
{
    m_parameters.emplace_back(velmo_wstring(in_string));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const char* in_buffer,
                                                                       std::int32_t in_lengthInBytes,
                                                                       EncodingType in_encoding)
{
    m_parameters.emplace_back(velmo_wstring(in_buffer, in_lengthInBytes, in_encoding));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const char16_t* in_buffer,
                                                                       std::int32_t in_length)
{
    m_parameters.emplace_back(velmo_wstring(in_buffer, in_length));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(velmo_wstring in_string)
{
    m_parameters.emplace_back(std::move(in_string));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(LocalizableString&& in_string)
{
    m_parameters.push_back(std::move(in_string));
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const LocalizableString& in_string)
{
    m_parameters.push_back(in_string);
    return *this;
}
} // namespace Velmo::Support
