#pragma once
// Character sources to C: copying and transcoding into C CHAR and C WCHAR targets, and the text-to-value
// kernel behind every other C target of a narrow or wide character source.
//
// CharToFromWCharCvtFunctor keeps a stream converter between calls, and the functors over an interval target
// keep a LazyIntervalParser: a converter that owns one of them must not be shared across statements or
// threads.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Tools/veconv.h"

#include <cstdint>
#include <memory>

namespace Velmo::Support
{
class IConversionListener;
class LazyIntervalParser;

// Wide text narrowed to one byte per code unit (its low-order byte) for the text kernels, or nothing when a
// character lies above U+00FF.
class AsciiBuffer
{
  public:
    const char* GetData() const noexcept { return m_bytes.get(); }
    // Code units, the terminating zero not counted.
    std::uint32_t GetLength() const noexcept { return (m_size > 0) ? m_size - 1 : 0; }
    bool IsEmpty() const noexcept { return !m_bytes; }

  private:
    friend void ToAsciiBuffer(AsciiBuffer& out_buffer, const void* in_text, std::int32_t in_lengthInBytes,
                              EncodingType in_encoding);

    std::unique_ptr<char[]> m_bytes;
    std::uint32_t m_size = 0;
};

// Fills the buffer with the text's bytes and a terminator, or leaves it empty when the text cannot be made
// single-byte.
void ToAsciiBuffer(AsciiBuffer& out_buffer, const void* in_text, std::int32_t in_lengthInBytes,
                   EncodingType in_encoding);

// Copies text whose source and target encodings are the same (N bytes per code unit) with one zero code unit
// behind it; a capacity below the text and terminator cuts the text to whole code units with
// "StrRightTrunc" (below one code unit nothing is written). The length is the whole source length.
template <int N>
void CopyCharsSameEncoding(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                           std::int32_t* io_targetLength, std::int32_t in_capacity,
                           IConversionListener& in_listener);

// Transcodes text into a target of in_capacity bytes (a terminator of one target code unit when asked).
// out_produced receives the bytes placed in the target, out_total the byte length of the whole converted
// text; a text that does not fit posts "StrRightTrunc" (or "StrRightTruncErr", which ends the conversion).
// The stream converter is reused when it serves the two encodings and is left after the bytes produced.
void TranscodeCharsToBuffer(const void* in_source, std::int32_t in_sourceLength,
                            EncodingType in_sourceEncoding, void* out_target, std::int32_t in_capacity,
                            EncodingType in_targetEncoding, std::int32_t& out_produced,
                            std::int32_t& out_total, bool in_terminate, bool in_truncationIsError,
                            AutoPtr<IWideStreamConverter>& io_converter, IConversionListener& in_listener);

// Text of equal source and target encodings, N bytes per code unit.
template <int N> struct CharToCharIdentEncCvtFunctor
{
    static_assert((1 == N) || (2 == N) || (4 == N));

    std::int32_t m_targetLength = 0;

    void operator()(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                    std::int32_t* io_targetLength, IConversionListener& in_listener) const
    {
        CopyCharsSameEncoding<N>(in_source, in_sourceLength, out_target, io_targetLength, m_targetLength,
                                 in_listener);
    }

    static CharToCharIdentEncCvtFunctor Make(const SqlToCFunctorInputs& in_inputs)
    {
        return {in_inputs.m_targetLength};
    }
};

extern template void CopyCharsSameEncoding<1>(const void*, std::int32_t, void*, std::int32_t*, std::int32_t,
                                              IConversionListener&);
extern template void CopyCharsSameEncoding<2>(const void*, std::int32_t, void*, std::int32_t*, std::int32_t,
                                              IConversionListener&);
extern template void CopyCharsSameEncoding<4>(const void*, std::int32_t, void*, std::int32_t*, std::int32_t,
                                              IConversionListener&);

// Text of different source and target encodings. The capacity is the length passed in; the length left is
// the byte length of the whole converted text. A text that fits with its terminator is transcoded straight
// by the stream converter's kernel, where the pair has one; any other through the stream converter. After a
// call that could not place the whole text, ConvertRest delivers the next chunk into another buffer, as
// SQLGetData hands out a long value: the source of that call must still be valid.
struct CharToFromWCharCvtFunctor
{
    EncodingType m_sourceEncoding = ENC_INVALID;
    EncodingType m_targetEncoding = ENC_INVALID;
    // The kernel of the pair's stream converter (WideStreamConverterFactory::GetWholeTextKernel), or null.
    veconv_fn m_wholeKernel = nullptr;
    // The target's code unit: the size of the terminator.
    std::int32_t m_terminatorSize = 1;
    AutoPtr<IWideStreamConverter> m_streamConverter;
    // Bytes of the converted text not yet delivered; 0 when nothing remains.
    std::int32_t m_remainingLength = 0;

    void operator()(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                    std::int32_t* io_targetLength, IConversionListener& in_listener);

    // The next chunk: the capacity is the length passed in, the length left that of the rest from this
    // chunk on. False, with nothing written, when the last call left nothing.
    bool ConvertRest(void* out_target, std::int32_t* io_targetLength, IConversionListener& in_listener);

    static CharToFromWCharCvtFunctor Make(const SqlToCFunctorInputs& in_inputs);
};

// The state of a text-to-value functor: the source encoding of wide text, the C numeric precision and scale
// or the fractional-seconds digits of a timestamp or interval target, and an interval's leading precision.
struct TextToValueState
{
    EncodingType m_sourceEncoding = ENC_INVALID;
    std::int16_t m_precision = 0;
    std::int16_t m_scale = 0;
    std::uint32_t m_leadingPrecision = 0;

    static TextToValueState Make(const SqlToCFunctorInputs& in_inputs);
};

// Narrow (in_isWide false) or wide text into one value C type (every C type but CHAR, WCHAR and BINARY).
// A wide text with a character above U+00FF posts "InvalidCharValForCast".
void ConvertTextToValue(TDWType in_target, const TextToValueState& in_state, bool in_isWide,
                        const void* in_source, std::int32_t in_sourceLength, void* out_target,
                        std::int32_t* io_targetLength, IConversionListener& in_listener,
                        LazyIntervalParser* io_parser);
} // namespace Velmo::Support
