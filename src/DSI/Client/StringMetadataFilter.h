#pragma once
// Base of the filters whose value is text: a character value holder (SQL_WVARCHAR when built wide, else
// SQL_VARCHAR) made with the connection's factories, into which the result reads the row's value.

#include "DSI/Client/DSIMetadataFilter.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class IWStringConverter;
}

namespace Velmo::DSI
{
class StringMetadataFilter : public DSIMetadataFilter
{
  public:
    ~StringMetadataFilter() override;

    Support::SqlData* GetValueHolder() override;

    // The string in the encoding; a null string gives no bytes. The converter must measure exactly (a
    // truncated conversion is fatal).
    static std::vector<std::uint8_t> ConvertToEncoding(const velmo_wstring& in_string,
                                                       Support::EncodingType in_encoding,
                                                       Support::IWStringConverter* in_converter);

    // The platform's string converter; fatal before the platform exists.
    static Support::IWStringConverter* GetConverter();

  protected:
    StringMetadataFilter(IConnection* in_connection, std::int32_t in_columnTag, bool in_isWide);

    IConnection* GetConnection() const noexcept { return m_value.GetConnection(); }
    bool IsWide() const;
    Support::EncodingType GetEncoding() const noexcept { return m_encoding; }

    // "Filter string (in UTF-8) is %s" with the value, or "<NULL>".
    static void LogFilterString(Support::ILogger* in_log, const char* in_className,
                                const velmo_wstring& in_value);

    // Replaces the value by the text between its first quote and the quote that closes it, a doubled quote
    // inside standing for one, when that closing quote is there; text before and after is dropped.
    static bool StripQuotes(velmo_wstring& io_value, const velmo_wstring& in_quote);

    // The row's value as text; null for NULL.
    velmo_wstring GetRowText() const;

    // The row's value as bytes in the holder's encoding. A NULL value reads as empty: the holder keeps the
    // bytes of the last non-NULL value.
    std::uint32_t GetRowBytes(const void*& out_bytes) const;

  private:
    DSIMetadataFilterValue m_value;
    Support::EncodingType m_encoding;
};
} // namespace Velmo::DSI
