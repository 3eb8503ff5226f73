#pragma once
// The ODBC layer's string converter: SQLWCHAR buffers in the driver-manager encoding (UTF-16LE, UTF-8 or
// UTF-32LE), truncated on whole characters, and SQLCHAR buffers in any encoding. One per process, owned by
// the platform, and shared by every thread without a lock: nothing in it changes after construction. Text
// goes out in the three driver-manager encodings through the converter's own encoder, without ICU; any
// other encoding goes through a clone of a template ICU converter, one per call.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/IODBCStringConverter.h"

#include <unicode/ucnv.h>

#include <cstdint>

namespace Velmo::Support
{
class ODBCStringConverter : public IODBCStringConverter
{
  public:
    // Reads the driver-manager encoding of velmo_wstring once.
    ODBCStringConverter();
    ~ODBCStringConverter() override;

    ODBCStringConverter(const ODBCStringConverter&) = delete;
    ODBCStringConverter& operator=(const ODBCStringConverter&) = delete;

    using IODBCStringConverter::ConvertSQLCHARCharsToWString;

    std::int32_t ConvertWStringToSQLWCHARString(const velmo_wstring& in_string, void* out_buffer,
                                                std::int32_t in_bufferLength, bool in_isLengthInBytes,
                                                bool& out_isTruncated) override;

    std::int32_t GetLengthAsSQLWCHARString(const velmo_wstring& in_string, bool in_isLengthInBytes) override;

    void ConvertSQLWCHARCharsToWString(const void* in_buffer, std::int32_t in_length, bool in_isLengthInBytes,
                                       velmo_wstring& out_string, bool in_useWholeLength) override;

    void ConvertSQLCHARCharsToWString(const char* in_buffer, EncodingType in_encoding, std::int32_t in_length,
                                      bool in_isLengthInBytes, velmo_wstring& out_string) override;

    std::int64_t GetSQLCHARToSQLWCHARMaxBufferLength(const char* in_buffer, std::int32_t in_length,
                                                     bool in_isLengthInBytes,
                                                     bool in_countNulTerminator) override;

    // Byte length of NUL-terminated SQLWCHAR text in the driver-manager encoding.
    std::int32_t GetSQLWCHARStringLength(const void* in_buffer);

    EncodingType GetEncoding() const noexcept { return m_encoding; }

  private:
    // A converter of its own for this call (closed by the caller); throws when ICU cannot clone one.
    UConverter* CloneConverter() const;

    // The conversion through ICU of an encoding the encoder does not know, into [start, start + capacity).
    std::int64_t ConvertWithICU(const velmo_wstring& in_string, char* out_start, std::int64_t in_capacity,
                                bool& out_isTruncated) const;

    EncodingType m_encoding;
    std::uint8_t m_codeUnitSize;
    std::uint8_t m_maxCodeUnitsInCodePoint;
    std::uint8_t m_maxBytesInCodePoint;
    // UTF-16LE, UTF-8 or UTF-32LE: the encoder writes it.
    bool m_isEncoded;
    // Only read (cloned) after construction; null when the encoder serves m_encoding.
    UConverter* m_template;
};
} // namespace Velmo::Support
