#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctors.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"

namespace Velmo::Support
{
void GuidToWCharFunctor::operator()(const void* in_source, std::int32_t, void* out_target,
                                    std::int32_t* io_targetLength, IConversionListener& in_listener) const
{
    const std::int32_t unit = EncodingInfo::GetNumBytesInCodeUnit(m_targetEncoding);
    constexpr std::int32_t LENGTH = static_cast<std::int32_t>(TDW_GUID_TEXT_LENGTH);
    *io_targetLength = m_targetLength;
    const std::uint32_t capacity = NormalizeConvertedLength(m_targetLength);
    // Checked before the null target: a short buffer fails a length-only request too.
    if (capacity < static_cast<std::uint32_t>((LENGTH + 1) * unit))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    char text[TDW_GUID_TEXT_LENGTH + 1];
    LoadValue<TDWGuid>(in_source).ToCharArray(text, false);
    *io_targetLength = LENGTH * unit;
    if ((nullptr != out_target) &&
        !GetPlatformStringConverter().ConvertFromASCIIString(
            text, LENGTH, out_target, static_cast<std::int32_t>(capacity), m_targetEncoding, true))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    }
}
} // namespace Velmo::Support
