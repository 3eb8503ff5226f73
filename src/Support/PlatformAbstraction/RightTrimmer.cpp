#include "Support/PlatformAbstraction/RightTrimmer.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWStringConverter.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Exceptions/NumberCast.h"
#include "Tools/Abort.h"

#include <cstring>
#include <memory>

namespace Velmo::Support
{
namespace
{
enum class ByteOrder
{
    Little,
    Big
};

// Blanks are U+0020 and U+0009 in units of TUnitSize bytes of the given order.
template <std::size_t TUnitSize, ByteOrder TOrder> class FixedUnitRightTrimmer final : public RightTrimmer
{
  public:
    Result RightTrim(const void* in_data, std::uint32_t in_length) override
    {
        if (nullptr == in_data)
            return Result(nullptr, 0);
        const std::uint32_t length = in_length - (in_length % TUnitSize);
        const unsigned char* bytes = static_cast<const unsigned char*>(in_data);
        std::uint32_t end = length;
        while ((0 < end) && IsBlank(bytes + end - TUnitSize))
            end -= TUnitSize;
        return Result(in_data, end);
    }

  private:
    static bool IsBlank(const unsigned char* in_unit)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < TUnitSize; ++i)
        {
            const std::size_t index = (ByteOrder::Little == TOrder) ? (TUnitSize - 1 - i) : i;
            value = (value << 8) | in_unit[index];
        }
        return (0x20 == value) || (0x09 == value);
    }
};

using SingleByteRightTrimmer = FixedUnitRightTrimmer<1, ByteOrder::Little>;
using UTF16LERightTrimmer = FixedUnitRightTrimmer<2, ByteOrder::Little>;
using UTF16BERightTrimmer = FixedUnitRightTrimmer<2, ByteOrder::Big>;
using UTF32LERightTrimmer = FixedUnitRightTrimmer<4, ByteOrder::Little>;
using UTF32BERightTrimmer = FixedUnitRightTrimmer<4, ByteOrder::Big>;

// Encodings without a byte rule: converted to UTF-16, trimmed there and converted back.
class CopyingRightTrimmer final : public RightTrimmer
{
  public:
    explicit CopyingRightTrimmer(EncodingType in_encoding)
        : m_converter(WStringConverterRegistry::GetConverter()), m_encoding(in_encoding)
    {
        VELMO_ASSERT(m_converter);
    }

    Result RightTrim(const void* in_data, std::uint32_t in_length) override
    {
        if (nullptr == in_data)
            return Result(nullptr, 0);
        if (0 == in_length)
            return Result(in_data, 0);
        const std::int32_t length = VELMO_NUMERIC_CAST(std::int32_t, in_length);
        m_converter->ConvertToWString(in_data, length, m_encoding, m_scratch);
        m_scratch.TrimRight();
        Reserve(in_length);
        bool truncated = false;
        std::int32_t written =
            m_converter->ConvertFromWString(m_scratch, m_buffer.get(), length, m_encoding, truncated);
        if (truncated)
        {
            // The trimmed text can come out longer than the input: substituted ill-formed bytes, or the
            // escape header that a stateful encoding such as ISO-2022-KR writes first.
            const std::int32_t needed = m_converter->GetLengthAsEncoding(m_scratch, m_encoding);
            Reserve(static_cast<std::uint32_t>(needed));
            written =
                m_converter->ConvertFromWString(m_scratch, m_buffer.get(), needed, m_encoding, truncated);
        }
        VELMO_ASSERT(!truncated);
        return Result(m_buffer.get(), static_cast<std::uint32_t>(written));
    }

  private:
    // Grows the buffer to at least in_length bytes; the old content is not kept.
    void Reserve(std::uint32_t in_length)
    {
        if (m_bufferLength < in_length)
        {
            m_buffer.reset();
            m_bufferLength = 0;
            m_buffer = std::make_unique<unsigned char[]>(in_length);
            m_bufferLength = in_length;
        }
    }

    IWStringConverter* m_converter;
    velmo_wstring m_scratch;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::uint32_t m_bufferLength = 0;
    EncodingType m_encoding;
};

bool UsesSingleByteRule(EncodingType in_encoding)
{
    const std::int32_t v = in_encoding;
    return (0 == v) || ((5 <= v) && (v <= 16)) || (20 == v) || ((29 <= v) && (v <= 31)) ||
           ((33 <= v) && (v <= 36)) || (40 == v) || ((54 <= v) && (v <= 61)) || ((68 <= v) && (v <= 70)) ||
           (82 == v) || (83 == v) || ((85 <= v) && (v <= 89));
}
} // namespace

RightTrimmer::~RightTrimmer() = default;

AutoPtr<RightTrimmer> RightTrimmer::Create(EncodingType in_encoding)
{
    switch (in_encoding)
    {
    case ENC_UTF16_LE:
        return AutoPtr<RightTrimmer>(new UTF16LERightTrimmer());
    case ENC_UTF16_BE:
        return AutoPtr<RightTrimmer>(new UTF16BERightTrimmer());
    case ENC_UTF32_LE:
        return AutoPtr<RightTrimmer>(new UTF32LERightTrimmer());
    case ENC_UTF32_BE:
        return AutoPtr<RightTrimmer>(new UTF32BERightTrimmer());
    default:
        if (UsesSingleByteRule(in_encoding))
            return AutoPtr<RightTrimmer>(new SingleByteRightTrimmer());
        return AutoPtr<RightTrimmer>(new CopyingRightTrimmer(in_encoding));
    }
}
} // namespace Velmo::Support
