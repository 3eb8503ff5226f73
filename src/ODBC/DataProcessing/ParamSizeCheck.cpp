#include "ODBC/DataProcessing/ParamSizeCheck.h"

#include "ODBC/Descriptor/ParamSources.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The characters that begin in bytes of text in the encoding, the first of them in_offset bytes into the
// value: UTF-8 lead bytes, UTF-16 units that are no low surrogate (their high byte tells), and otherwise
// whole code units.
std::uint64_t CountCharacterStarts(const unsigned char* in_bytes, std::size_t in_length,
                                   std::uint64_t in_offset, EncodingType in_encoding)
{
    std::uint64_t count = 0;
    const std::size_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    for (std::size_t index = 0; index < in_length; ++index)
    {
        const unsigned char byte = in_bytes[index];
        const std::uint64_t position = in_offset + index;
        switch (in_encoding)
        {
        case ENC_UTF8:
            count += (0x80 != (byte & 0xC0)) ? 1 : 0;
            break;
        case ENC_UTF16_LE:
        case ENC_UTF16_BE:
            if ((ENC_UTF16_LE == in_encoding) == (1 == position % 2))
                count += ((byte >= 0xDC) && (byte <= 0xDF)) ? 0 : 1;
            break;
        default:
            count += (0 == position % unit) ? 1 : 0;
            break;
        }
    }
    return count;
}
} // namespace

ParamSizeCheck::ParamSizeCheck(ImplParamSource& in_source)
{
    const std::uint32_t size = in_source.GetDeclaredSize();
    if (0 == size)
        return;
    const SqlTypeMetadata& sqlType = *in_source.GetTypeMetadata();
    m_maximum = size;
    m_isCountingCharacters = sqlType.IsAnyCharacterType();
    m_encoding = sqlType.GetEncoding();
}

bool ParamSizeCheck::Add(const SqlData& in_converted)
{
    if (UNLIMITED == m_maximum)
        return true;
    const std::uint32_t bytes = in_converted.GetLength();
    m_total += m_isCountingCharacters
                   ? CountCharacterStarts(static_cast<const unsigned char*>(in_converted.GetBuffer()), bytes,
                                          m_totalBytes, m_encoding)
                   : bytes;
    m_totalBytes += bytes;
    return m_total <= m_maximum;
}
} // namespace Velmo::ODBC
