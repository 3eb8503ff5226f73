#include "API/PRJsonValue.h"

namespace Velmo::Ravori
{
PRJsonValue PRJsonValue::Member(std::string_view in_name) const
{
    if (!IsObject())
        return PRJsonValue();
    const rapidjson::Value name(rapidjson::StringRef(in_name.data(), in_name.size()));
    const rapidjson::Value::ConstMemberIterator found = m_value->FindMember(name);
    return (m_value->MemberEnd() == found) ? PRJsonValue() : PRJsonValue(&found->value);
}

PRJsonValue PRJsonValue::At(std::size_t in_index) const
{
    if (in_index >= Size())
        return PRJsonValue();
    return PRJsonValue(&(*m_value)[static_cast<rapidjson::SizeType>(in_index)]);
}

std::optional<std::string> PRJsonValue::GetString() const
{
    if (!IsString())
        return std::nullopt;
    return std::string(m_value->GetString(), m_value->GetStringLength());
}

std::optional<std::int32_t> PRJsonValue::GetInt32() const
{
    if (!IsInt32())
        return std::nullopt;
    return m_value->GetInt();
}

std::string PRJsonValue::ToJsonText() const
{
    if (!IsPresent())
        return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    m_value->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool PRJsonDocument::Parse(std::string_view in_text)
{
    constexpr unsigned FLAGS = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
    // RapidJSON's Parse adds to the memory pool of the value it replaces: a document that parses page after
    // page would hold every page. The old value goes first, then its pool.
    m_document.SetNull();
    m_document.GetAllocator().Clear();
    // An empty view may have no data pointer; RapidJSON is given a valid one either way.
    m_document.Parse<FLAGS>(in_text.empty() ? "" : in_text.data(), in_text.size());
    m_errorCode = m_document.GetParseError();
    m_errorOffset = m_document.GetErrorOffset();
    const std::size_t nul = in_text.find('\0');
    if ((rapidjson::kParseErrorNone == m_errorCode) && (std::string_view::npos != nul))
    {
        m_errorCode = rapidjson::kParseErrorDocumentRootNotSingular;
        m_errorOffset = nul;
    }
    return !HasParseError();
}
} // namespace Velmo::Ravori
