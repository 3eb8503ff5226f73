#pragma once
// Stream converter over one transcoding kernel. Source bytes of a character cut at the end of a source
// buffer wait in a small carry buffer; without NUL termination, converted bytes of a character that only
// partly fits into a target wait in another and start the next target.

#include "Support/PlatformAbstraction/AbstractWideStreamConverter.h"
#include "Tools/Buf.h"
#include "Tools/veconv.h"

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
class VeconvStreamConverter : public AbstractWideStreamConverter
{
  public:
    VeconvStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_nulTerminate,
                          Velmo::veconv_fn in_kernel);
    ~VeconvStreamConverter() override;

    bool HasPendingSourceData() override;
    void Reset() override;

    // A whole text converted by the kernel in one step into [out_target, out_target + in_room), as a
    // converter over the same kernel converts it when its source holds the whole text: the bytes written,
    // or -1 when the text does not fit (the target may hold bytes written before the kernel stopped; a
    // converter over the same target writes those same bytes first).
    static std::int64_t ConvertWhole(Velmo::veconv_fn in_kernel, const void* in_source, std::size_t in_length,
                                     void* out_target, std::size_t in_room) noexcept;

  protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

  private:
    // The kernel's flags: strict UTF-8 decoding, and the end of the text when the source is the last.
    static constexpr int KernelFlags(bool in_isFinal) noexcept
    {
        return VECONV_STRICT_UTF8 | (in_isFinal ? VECONV_FINAL : 0);
    }

    // Converts unread source into io_target; true when the target is full with source left.
    bool KernelStep(Velmo::buf* io_target);
    // Converts into [m_targetPtr, in_limit) and advances the target position; true when source is left over.
    bool FillToLimit(unsigned char* in_limit);
    [[noreturn]] void ThrowBadInput(const unsigned char* in_bytes, std::size_t in_count) const;

    Velmo::veconv_fn m_veconvConv;
    Velmo::buf m_unconvertedBuff;
    Velmo::buf m_convertedBuff;
    unsigned char m_unconvertedStorage[7];
    unsigned char m_convertedStorage[16];
};
} // namespace Velmo::Support
