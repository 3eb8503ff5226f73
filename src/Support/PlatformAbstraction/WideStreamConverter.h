#pragma once
// Stream converter through ICU: the source is decoded into a UTF-16 pivot and encoded from there. ICU's
// default callbacks substitute ill-formed input and unmappable characters.

#include "Support/PlatformAbstraction/AbstractWideStreamConverter.h"

#include <unicode/ucnv.h>

#include <cstdint>

namespace Velmo::Support
{
class WideStreamConverter : public AbstractWideStreamConverter
{
  public:
    WideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_nulTerminate);
    ~WideStreamConverter() override;

    bool HasPendingSourceData() override;
    void Reset() override;

  protected:
    void DoConvert() override;
    void DoConvertWithNul() override;

  private:
    static constexpr std::int32_t PIVOT_UNITS = 7168;

    // Decodes unread source into the whole pivot.
    void RefillPivot();
    // Encodes the pivot into [m_targetPtr, in_limit), refilling it as needed; true when the target is full.
    bool EncodeToLimit(unsigned char* in_limit);
    // Whether the pivot is drained and no more source will be decoded for this target.
    bool IsSourceDone() const noexcept;
    // Passes U_ZERO_ERROR and U_BUFFER_OVERFLOW_ERROR; throws for every other status.
    void CheckError(UErrorCode in_status) const;
    // Moves the bytes written since in_start into m_targetPartialBuffer and zeroes them in the target.
    void HoldPartialCharacter(unsigned char* in_start);

    UConverter* m_sourceConverter;
    UConverter* m_targetConverter;
    UChar m_pivot[PIVOT_UNITS];
    UChar* m_pivotRead;
    UChar* m_pivotEnd;
    unsigned char m_targetPartialBuffer[16];
    std::uint8_t m_targetPartialCount;
    bool m_sourceFlushed;
};
} // namespace Velmo::Support
