#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/VeconvStreamConverter.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Tools/Abort.h"

#include <cstring>
#include <limits>

namespace Velmo::Support
{
namespace
{
IWideStreamConverter* NewStreamConverter(EncodingType in_source, EncodingType in_target, bool in_terminate)
{
    Platform* const platform = Platform::GetPlatform();
    VELMO_ASSERT(platform && platform->GetStreamConverterFactory());
    return platform->GetStreamConverterFactory()->CreateConverter(in_source, in_target, in_terminate);
}

// Converts what the converter still holds into a scratch buffer and returns its byte length.
std::int64_t MeasureRest(IWideStreamConverter& io_converter)
{
    char scratch[1024];
    std::int64_t total = 0;
    do
    {
        io_converter.SetTargetBuffer(scratch, sizeof(scratch));
        total += io_converter.Convert(true);
    } while (io_converter.HasMoreToConvert());
    return total;
}

std::int32_t ClampLength(std::int64_t in_length)
{
    return (in_length > std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                  : static_cast<std::int32_t>(in_length);
}
} // namespace

void ToAsciiBuffer(AsciiBuffer& out_buffer, const void* in_text, std::int32_t in_lengthInBytes,
                   EncodingType in_encoding)
{
    const std::uint32_t length = NormalizeConvertedLength(in_lengthInBytes);
    const std::uint32_t size = length / EncodingInfo::GetNumBytesInCodeUnit(in_encoding) + 1;
    std::unique_ptr<char[]> bytes(new char[size]);
    if (GetPlatformStringConverter().ConvertToASCIIString(in_text, static_cast<std::int32_t>(length),
                                                          in_encoding, bytes.get(),
                                                          static_cast<std::int32_t>(size)))
    {
        out_buffer.m_bytes = std::move(bytes);
        out_buffer.m_size = size;
    }
    else
    {
        out_buffer.m_bytes.reset();
        out_buffer.m_size = 0;
    }
}

template <int N>
void CopyCharsSameEncoding(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                           std::int32_t* io_targetLength, std::int32_t in_capacity,
                           IConversionListener& in_listener)
{
    const std::uint32_t length = NormalizeConvertedLength(in_sourceLength);
    *io_targetLength = static_cast<std::int32_t>(length);
    if (nullptr == out_target)
        return;
    std::int64_t copied = length;
    if (static_cast<std::int64_t>(in_capacity) < static_cast<std::int64_t>(length) + N)
    {
        PostStrRightTrunc(in_listener);
        if (in_capacity < N)
            return;
        copied = ((in_capacity - N) / N) * N;
    }
    char* target = static_cast<char*>(out_target);
    if (0 != copied)
        std::memcpy(target, in_source, static_cast<std::size_t>(copied));
    std::memset(target + copied, 0, N);
}

template void CopyCharsSameEncoding<1>(const void*, std::int32_t, void*, std::int32_t*, std::int32_t,
                                       IConversionListener&);
template void CopyCharsSameEncoding<2>(const void*, std::int32_t, void*, std::int32_t*, std::int32_t,
                                       IConversionListener&);
template void CopyCharsSameEncoding<4>(const void*, std::int32_t, void*, std::int32_t*, std::int32_t,
                                       IConversionListener&);

void TranscodeCharsToBuffer(const void* in_source, std::int32_t in_sourceLength,
                            EncodingType in_sourceEncoding, void* out_target, std::int32_t in_capacity,
                            EncodingType in_targetEncoding, std::int32_t& out_produced,
                            std::int32_t& out_total, bool in_terminate, bool in_truncationIsError,
                            AutoPtr<IWideStreamConverter>& io_converter, IConversionListener& in_listener)
{
    if (!io_converter.IsNull() && io_converter->ConvertsBetween(in_sourceEncoding, in_targetEncoding))
        io_converter->Reset();
    else
        io_converter.Reset(NewStreamConverter(in_sourceEncoding, in_targetEncoding, in_terminate));
    const std::int32_t sourceLength = static_cast<std::int32_t>(NormalizeConvertedLength(in_sourceLength));
    io_converter->SetSourceBuffer(in_source, sourceLength);

    out_produced = 0;
    if (nullptr == out_target)
    {
        out_total = ClampLength(MeasureRest(*io_converter));
        return;
    }
    io_converter->SetTargetBuffer(out_target,
                                  static_cast<std::int32_t>(NormalizeConvertedLength(in_capacity)));
    out_produced = io_converter->Convert(true);
    out_total = out_produced;
    if (!io_converter->HasMoreToConvert())
        return;
    if (in_truncationIsError)
    {
        in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
        return;
    }
    PostStrRightTrunc(in_listener);
    // The whole length comes from a second converter, so that this one stays where the target ended and a
    // later chunk can go on from there.
    AutoPtr<IWideStreamConverter> measure(
        NewStreamConverter(in_sourceEncoding, in_targetEncoding, in_terminate));
    measure->SetSourceBuffer(in_source, sourceLength);
    out_total = ClampLength(MeasureRest(*measure));
}

void CharToFromWCharCvtFunctor::operator()(const void* in_source, std::int32_t in_sourceLength,
                                           void* out_target, std::int32_t* io_targetLength,
                                           IConversionListener& in_listener)
{
    m_remainingLength = 0;
    if ((nullptr != m_wholeKernel) && (nullptr != out_target) && (*io_targetLength >= m_terminatorSize))
    {
        const std::int64_t written = VeconvStreamConverter::ConvertWhole(
            m_wholeKernel, in_source, NormalizeConvertedLength(in_sourceLength), out_target,
            static_cast<std::size_t>(*io_targetLength - m_terminatorSize));
        if (written >= 0)
        {
            std::memset(static_cast<char*>(out_target) + written, 0,
                        static_cast<std::size_t>(m_terminatorSize));
            *io_targetLength = static_cast<std::int32_t>(written);
            return;
        }
    }
    std::int32_t produced = 0;
    std::int32_t total = 0;
    TranscodeCharsToBuffer(in_source, in_sourceLength, m_sourceEncoding, out_target, *io_targetLength,
                           m_targetEncoding, produced, total, true, false, m_streamConverter, in_listener);
    *io_targetLength = total;
    if ((nullptr != out_target) && m_streamConverter->HasMoreToConvert())
        m_remainingLength = total - produced;
}

bool CharToFromWCharCvtFunctor::ConvertRest(void* out_target, std::int32_t* io_targetLength,
                                            IConversionListener& in_listener)
{
    if ((0 == m_remainingLength) || m_streamConverter.IsNull() || (nullptr == out_target))
        return false;
    m_streamConverter->SetTargetBuffer(out_target,
                                       static_cast<std::int32_t>(NormalizeConvertedLength(*io_targetLength)));
    const std::int32_t produced = m_streamConverter->Convert(true);
    *io_targetLength = m_remainingLength;
    m_remainingLength -= produced;
    if (m_streamConverter->HasMoreToConvert())
        PostStrRightTrunc(in_listener);
    else
        m_remainingLength = 0;
    return true;
}

CharToFromWCharCvtFunctor CharToFromWCharCvtFunctor::Make(const SqlToCFunctorInputs& in_inputs)
{
    CharToFromWCharCvtFunctor functor;
    functor.m_sourceEncoding = in_inputs.m_sourceEncoding;
    functor.m_targetEncoding = in_inputs.m_targetEncoding;
    // Without a platform yet, the stream converter (made at the first call) decides alone.
    Platform* const platform = Platform::GetPlatform();
    if ((nullptr != platform) && (nullptr != platform->GetStreamConverterFactory()))
        functor.m_wholeKernel = platform->GetStreamConverterFactory()->GetWholeTextKernel(
            functor.m_sourceEncoding, functor.m_targetEncoding);
    if (nullptr != functor.m_wholeKernel)
        functor.m_terminatorSize = EncodingInfo::GetNumBytesInCodeUnit(functor.m_targetEncoding);
    return functor;
}
} // namespace Velmo::Support
