#include "DSI/Client/StringMetadataFilter.h"

#include "Support/PlatformAbstraction/IWStringConverter.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

#include <sqlext.h>

#include <algorithm>
#include <string>

namespace Velmo::DSI
{
StringMetadataFilter::StringMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag,
                                           bool in_isWide)
    : DSIMetadataFilter(in_columnTag), m_value(in_connection, in_isWide ? SQL_WVARCHAR : SQL_VARCHAR),
      m_encoding(m_value.GetMetadata()->GetEncoding())
{
}

StringMetadataFilter::~StringMetadataFilter() = default;

Support::SqlData* StringMetadataFilter::GetValueHolder()
{
    return m_value.GetData();
}

bool StringMetadataFilter::IsWide() const
{
    return SQL_WVARCHAR == m_value.GetMetadata()->GetSqlType();
}

velmo_wstring StringMetadataFilter::GetRowText() const
{
    return velmo_wstring(*m_value.GetData());
}

std::uint32_t StringMetadataFilter::GetRowBytes(const void*& out_bytes) const
{
    const Support::SqlData* data = m_value.GetData();
    out_bytes = data->GetBuffer();
    return data->IsNull() ? 0 : data->GetLength();
}

void StringMetadataFilter::LogFilterString(Support::ILogger* in_log, const char* in_className,
                                           const velmo_wstring& in_value)
{
    LogFilterLine(in_log, in_className, "Filter string (in UTF-8) is %s",
                  [&in_value] { return in_value.IsNull() ? std::string("<NULL>") : in_value.GetAsUTF8(); });
}

bool StringMetadataFilter::StripQuotes(velmo_wstring& io_value, const velmo_wstring& in_quote)
{
    const std::u16string value = io_value.GetAsU16String();
    const std::u16string quote = in_quote.GetAsU16String();
    const std::size_t open = value.find(quote);
    if (quote.empty() || (std::u16string::npos == open))
        return false;
    std::u16string inside;
    for (std::size_t i = open + quote.size(); i < value.size();)
    {
        if (0 != value.compare(i, quote.size(), quote))
        {
            inside.push_back(value[i]);
            ++i;
            continue;
        }
        // A doubled quote inside the quotes stands for one quote character.
        const std::size_t next = i + quote.size();
        if (0 == value.compare(next, quote.size(), quote))
        {
            inside += quote;
            i = next + quote.size();
            continue;
        }
        io_value = velmo_wstring(inside);
        return true;
    }
    return false;
}

std::vector<std::uint8_t> StringMetadataFilter::ConvertToEncoding(const velmo_wstring& in_string,
                                                                  Support::EncodingType in_encoding,
                                                                  Support::IWStringConverter* in_converter)
{
    if (in_string.IsNull())
        return {};
    VELMO_ASSERT(in_converter);
    const std::int32_t length = in_converter->GetLengthAsEncoding(in_string, in_encoding);
    if (0 == length)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    bool isTruncated = false;
    const std::int32_t written =
        in_converter->ConvertFromWString(in_string, bytes.data(), length, in_encoding, isTruncated);
    VELMO_ASSERT(!isTruncated);
    bytes.resize(static_cast<std::size_t>(std::min(length, written)));
    return bytes;
}

Support::IWStringConverter* StringMetadataFilter::GetConverter()
{
    Support::IWStringConverter* converter = Support::WStringConverterRegistry::GetConverter();
    VELMO_ASSERT(converter);
    return converter;
}
} // namespace Velmo::DSI
