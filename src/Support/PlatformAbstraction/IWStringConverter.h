#pragma once
// Interface of the platform's wide-string converter: UTF-16 text to and from any EncodingType.
// velmo_wstring hands its conversions to the one the platform installs (WStringConverterRegistry).

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>

namespace Velmo::Support
{
class velmo_wstring;

// Lengths of UTF-16 input count code units; every byte count is a signed 32-bit value.
class IWStringConverter
{
  public:
    virtual ~IWStringConverter();

    // A null input makes out_string null; in_lengthInBytes may be VELMO_NTS; length 0 gives an empty string.
    virtual void ConvertToWString(const void* in_buffer, std::int32_t in_lengthInBytes,
                                  EncodingType in_encoding, velmo_wstring& out_string) = 0;

    // A byte count at least as large as the converted text.
    virtual std::int32_t GetUpperBoundLengthAsEncoding(const char16_t* in_buffer, std::int32_t in_length,
                                                       EncodingType in_encoding) = 0;
    // Passes the string's code units to the form above (a null string is a null input).
    virtual std::int32_t GetUpperBoundLengthAsEncoding(const velmo_wstring& in_string,
                                                       EncodingType in_encoding);

    // The exact byte count of the converted text.
    virtual std::int32_t GetLengthAsEncoding(const char16_t* in_buffer, std::int32_t in_length,
                                             EncodingType in_encoding) = 0;
    virtual std::int32_t GetLengthAsEncoding(const velmo_wstring& in_string, EncodingType in_encoding);

    // Writes at most in_bufferLength bytes, no terminator; returns the bytes written.
    virtual std::int32_t ConvertFromWString(const char16_t* in_buffer, std::int32_t in_length,
                                            void* out_buffer, std::int32_t in_bufferLength,
                                            EncodingType in_encoding, bool& out_truncated) = 0;
    virtual std::int32_t ConvertFromWString(const velmo_wstring& in_string, void* out_buffer,
                                            std::int32_t in_bufferLength, EncodingType in_encoding,
                                            bool& out_truncated);

    // Byte length of NUL-terminated text, terminator excluded.
    virtual std::int32_t GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) = 0;

    // True when everything fitted.
    virtual bool ConvertFromASCIIString(const char* in_buffer, std::int32_t in_length, void* out_buffer,
                                        std::int32_t in_bufferLength, EncodingType in_encoding,
                                        bool in_nulTerminate) = 0;

    // True when every character was ASCII.
    virtual bool ConvertToASCIIString(const void* in_buffer, std::int32_t in_lengthInBytes,
                                      EncodingType in_encoding, char* out_buffer,
                                      std::int32_t in_bufferLength) = 0;
};
} // namespace Velmo::Support
