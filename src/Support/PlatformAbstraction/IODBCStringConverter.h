#pragma once
// Interface of the converter between the system's strings and the application's SQLWCHAR and SQLCHAR buffers.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>

namespace Velmo::Support
{
class velmo_wstring;

// SQLWCHAR lengths count code units of the driver-manager encoding unless the in-bytes flag is set;
// VELMO_NTS marks NUL-terminated input.
class IODBCStringConverter
{
  public:
    virtual ~IODBCStringConverter();

    // Writes the string NUL-terminated, truncated on a whole character; returns the length written
    // (terminator excluded) in bytes or code units as in_isLengthInBytes says.
    virtual std::int32_t ConvertWStringToSQLWCHARString(const velmo_wstring& in_string, void* out_buffer,
                                                        std::int32_t in_bufferLength, bool in_isLengthInBytes,
                                                        bool& out_isTruncated) = 0;

    // Length of the string in the driver-manager encoding, terminator excluded; 0 for a null string.
    virtual std::int32_t GetLengthAsSQLWCHARString(const velmo_wstring& in_string,
                                                   bool in_isLengthInBytes) = 0;

    // Reads SQLWCHAR text; without in_useWholeLength the text ends at its first all-zero code unit.
    virtual void ConvertSQLWCHARCharsToWString(const void* in_buffer, std::int32_t in_length,
                                               bool in_isLengthInBytes, velmo_wstring& out_string,
                                               bool in_useWholeLength) = 0;

    // Reads narrow text in the application encoding.
    virtual void ConvertSQLCHARCharsToWString(const char* in_buffer, std::int32_t in_length,
                                              bool in_isLengthInBytes, velmo_wstring& out_string);

    // Reads narrow text in the given encoding; SQLCHAR lengths are bytes, so the flag changes nothing.
    virtual void ConvertSQLCHARCharsToWString(const char* in_buffer, EncodingType in_encoding,
                                              std::int32_t in_length, bool in_isLengthInBytes,
                                              velmo_wstring& out_string) = 0;

    // Upper bound of the SQLWCHAR buffer that the narrow text needs.
    virtual std::int64_t GetSQLCHARToSQLWCHARMaxBufferLength(const char* in_buffer, std::int32_t in_length,
                                                             bool in_isLengthInBytes,
                                                             bool in_countNulTerminator) = 0;
};
} // namespace Velmo::Support
