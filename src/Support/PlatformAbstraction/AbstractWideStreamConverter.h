#pragma once
// Buffer bookkeeping and the Convert protocol shared by the stream converters.

#include "Support/PlatformAbstraction/IWideStreamConverter.h"

#include <cstdint>

namespace Velmo::Support
{
class AbstractWideStreamConverter : public IWideStreamConverter
{
  public:
    ~AbstractWideStreamConverter() override;

    void SetSourceBuffer(const void* in_buffer, std::int32_t in_length) override;
    void SetTargetBuffer(void* in_buffer, std::int32_t in_length) override;
    bool ConvertsBetween(EncodingType in_source, EncodingType in_target) const override;
    std::int32_t Convert(bool in_isFinal) override;
    bool HasMoreToConvert() override;
    void Reset() override;

    EncodingType GetSourceEncoding() const noexcept { return m_sourceEnc; }
    EncodingType GetTargetEncoding() const noexcept { return m_targetEnc; }
    bool IsNulTerminating() const noexcept { return m_nulTerminate; }

  protected:
    AbstractWideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_nulTerminate);

    // Convert into the rest of the current target.
    virtual void DoConvert() = 0;
    // The same, keeping one code unit for the terminator and writing it after the data.
    virtual void DoConvertWithNul() = 0;

    // Room left in the current target (negative when the position passed its end).
    std::int64_t GetTargetRoom() const noexcept;
    // Writes one code unit of zeros at the target position; not counted in m_bytesWritten.
    void WriteTerminator() noexcept;

    // "InvalidBuffPos".
    [[noreturn]] static void ThrowInvalidBufferPosition();

    EncodingType m_sourceEnc;
    EncodingType m_targetEnc;
    bool m_nulTerminate;
    bool m_finishedSource;
    bool m_finishedTarget;
    bool m_pendingOutput;
    const unsigned char* m_sourceBuffer;
    const unsigned char* m_sourcePtr;
    std::int32_t m_sourceLength;
    unsigned char* m_targetBuffer;
    unsigned char* m_targetPtr;
    std::int32_t m_targetLength;
    std::int32_t m_bytesWritten;
    std::uint8_t m_targetCodeUnitSize;
    std::uint8_t m_maxBytesInTargetCodePoint;
    bool m_finalSource;

  private:
    // Resolves VELMO_NTS and checks the buffer; returns the length in bytes.
    static std::int32_t SetBuffer(const void* in_buffer, std::int32_t in_length, EncodingType in_encoding);
};
} // namespace Velmo::Support
