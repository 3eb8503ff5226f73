#pragma once
// The ODBC layer's string converter: SQLWCHAR buffers in the driver-manager encoding (UTF-16LE, UTF-8 or
// UTF-32LE), truncated on whole characters, and SQLCHAR buffers in any encoding. One per process, owned by
// the platform; the writing operations share one ICU converter under a lock.

#include "Support/PlatformAbstraction/CriticalSection.h"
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
    // Resets m_converter when a truncated or failed conversion left state in it. Caller holds m_lock.
    void FlushConverter();

    EncodingType m_encoding;
    std::uint8_t m_codeUnitSize;
    std::uint8_t m_maxCodeUnitsInCodePoint;
    std::uint8_t m_maxBytesInCodePoint;
    UConverter* m_converter;
    CriticalSection m_lock;
    bool m_needsReset;
};
} // namespace Velmo::Support
