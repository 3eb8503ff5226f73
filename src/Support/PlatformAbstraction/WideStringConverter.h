#pragma once
// The platform's general converter between UTF-16 and every EncodingType. UTF-16LE is copied, the
// transcoding kernels serve the encodings they know, and ICU serves the rest through one pool of idle
// converters per encoding, so that any number of threads convert at once without opening a converter per
// call.

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/IWStringConverter.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class WideStringConverter : public IWStringConverter
{
  public:
    WideStringConverter() = default;
    ~WideStringConverter() override = default;

    WideStringConverter(const WideStringConverter&) = delete;
    WideStringConverter& operator=(const WideStringConverter&) = delete;

    using IWStringConverter::ConvertFromWString;
    using IWStringConverter::GetLengthAsEncoding;
    using IWStringConverter::GetUpperBoundLengthAsEncoding;

    void ConvertToWString(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding,
                          velmo_wstring& out_string) override;

    std::int32_t GetUpperBoundLengthAsEncoding(const char16_t* in_buffer, std::int32_t in_length,
                                               EncodingType in_encoding) override;

    std::int32_t GetLengthAsEncoding(const char16_t* in_buffer, std::int32_t in_length,
                                     EncodingType in_encoding) override;

    // Returns the bytes of the complete conversion, which exceeds in_bufferLength when truncated.
    std::int32_t ConvertFromWString(const char16_t* in_buffer, std::int32_t in_length, void* out_buffer,
                                    std::int32_t in_bufferLength, EncodingType in_encoding,
                                    bool& out_truncated) override;

    std::int32_t GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) override;

    // Widens every byte to one code unit of the encoding, unchecked.
    bool ConvertFromASCIIString(const char* in_buffer, std::int32_t in_length, void* out_buffer,
                                std::int32_t in_bufferLength, EncodingType in_encoding,
                                bool in_nulTerminate) override;

    // Keeps the low byte of every code unit; NUL-terminates the output.
    bool ConvertToASCIIString(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding,
                              char* out_buffer, std::int32_t in_bufferLength) override;

  private:
    // Idle converters of one encoding, used last in, first out; closed when the pool goes.
    struct ConverterPool
    {
        ConverterPool() = default;
        ~ConverterPool();
        ConverterPool(const ConverterPool&) = delete;
        ConverterPool& operator=(const ConverterPool&) = delete;

        std::vector<UConverter*> m_converters;
        CriticalSection m_lock;
    };

    // Borrows a converter of one encoding for its lifetime.
    class AutoPoolConverter
    {
      public:
        AutoPoolConverter(WideStringConverter& in_owner, EncodingType in_encoding);
        ~AutoPoolConverter();
        AutoPoolConverter(const AutoPoolConverter&) = delete;
        AutoPoolConverter& operator=(const AutoPoolConverter&) = delete;

        UConverter* Get() const noexcept { return m_converter; }

      private:
        ConverterPool* m_pool;
        CriticalSection* m_lock;
        UConverter* m_converter;
    };

    ConverterPool m_pools[ENC_MAX + 1];
};
} // namespace Velmo::Support
