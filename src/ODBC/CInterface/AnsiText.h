#pragma once
// The text of the ANSI entry points around the wide operation their W twin calls. An input text in the
// application's ANSI encoding becomes a wide copy in the Driver Manager's encoding; a wide result goes into a
// wide buffer of the driver's own and is then converted into the application's ANSI buffer: cut to fit with a
// NUL, its full length reported (the larger of the wide operation's length and the ANSI one).

#include "ODBC/ODBCHeaders.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Velmo::ODBC
{
class DiagManager;

// A wide copy of an application's ANSI text.
class AnsiInputText
{
  public:
    // in_text may be null: the wide text is then null too and its length the application's, unchanged. A
    // negative length other than SQL_NTS throws HY090; a text that cannot be converted throws HY000
    // "InputStringToUnicodeConvErr". With in_isLengthInBytes the wide length counts bytes.
    AnsiInputText(const SQLCHAR* in_text, SQLINTEGER in_length, bool in_isLengthInBytes);

    SQLWCHAR* Get() { return m_isNull ? nullptr : m_buffer.data(); }
    SQLINTEGER GetLength() const { return m_length; }
    // The length for a 16-bit parameter; one that does not fit throws "NumberCastError".
    SQLSMALLINT GetSmallLength() const;

  private:
    std::vector<SQLWCHAR> m_buffer;
    SQLINTEGER m_length;
    bool m_isNull;
};

// The wide buffer that receives a result meant for an application's ANSI buffer, and the delivery into it.
class AnsiOutputText
{
  public:
    // in_target: the application's buffer (may be null) of in_bufferLength bytes. in_isWideLengthInBytes: the
    // wide operation counts its buffer and the length it reports in bytes (else in characters). The wide
    // buffer holds as many characters as the ANSI buffer can take, at most in_maxWideLength (in the wide
    // operation's unit). A negative in_bufferLength with a target throws HY090.
    AnsiOutputText(SQLPOINTER in_target, SQLINTEGER in_bufferLength, bool in_isWideLengthInBytes,
                   SQLINTEGER in_maxWideLength);

    // What the wide operation gets: the wide buffer and its length, or (without a target) null and the
    // application's length.
    SQLWCHAR* GetWideBuffer() { return (nullptr == m_target) ? nullptr : m_wide.data(); }
    SQLINTEGER GetWideBufferLength() const { return m_wideLength; }

    // A length in bytes that the wide operation reported, in characters.
    static void BytesToCharacters(SQLSMALLINT* io_length);
    static void BytesToCharacters(SQLINTEGER* io_length);

    // After the wide operation returned a code that delivers output: converts the wide text into the
    // application's buffer in in_encoding and raises io_length (when given) to the ANSI length. Returns
    // whether the text was cut. Nothing happens without a target.
    bool Deliver(Support::EncodingType in_encoding, SQLSMALLINT* io_length);
    bool Deliver(Support::EncodingType in_encoding, SQLINTEGER* io_length);

  private:
    // The converted length, or -1 without a target.
    SQLINTEGER Convert(Support::EncodingType in_encoding, bool& out_isTruncated);

    SQLPOINTER m_target;
    SQLINTEGER m_bufferLength;
    SQLINTEGER m_wideLength;
    std::vector<SQLWCHAR> m_wide;
};

// Whether a code carries output text: SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
constexpr bool DeliversOutput(SQLRETURN in_result)
{
    return (SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result);
}

// How a wide operation counts the output text it writes for an ANSI entry point.
struct AnsiOutputForm
{
    // Buffer and reported length in bytes (else characters).
    bool m_isWideLengthInBytes;
    // The largest wide buffer length: 32767 where the ANSI buffer length is 16-bit, else INT32_MAX.
    SQLINTEGER m_maxWideLength;
    // SQL_NEED_DATA also delivers output (SQLBrowseConnect).
    bool m_deliversOnNeedData = false;
};
inline constexpr AnsiOutputForm ANSI_CHARS_16 = {false, INT16_MAX};
inline constexpr AnsiOutputForm ANSI_BYTES_16 = {true, INT16_MAX};
inline constexpr AnsiOutputForm ANSI_CHARS_32 = {false, INT32_MAX};
inline constexpr AnsiOutputForm ANSI_BYTES_32 = {true, INT32_MAX};

// After a cut ANSI text: 01004 "StrRightTruncWarn" on the handle's diagnostics (once: not again when the wide
// operation posted it already), and SQL_SUCCESS becomes SQL_SUCCESS_WITH_INFO.
SQLRETURN PostAnsiTruncation(DiagManager& io_diagnostics, SQLRETURN in_result);

// Runs the wide operation in_call(wide buffer, its length) for an ANSI output text and delivers the result
// into in_target (in_bufferLength bytes) in in_encoding; io_length (may be null) ends with the full length.
template <class TLength, class TCall>
SQLRETURN CallWithAnsiOutput(DiagManager& io_diagnostics, Support::EncodingType in_encoding,
                             SQLPOINTER in_target, SQLINTEGER in_bufferLength, TLength* io_length,
                             const AnsiOutputForm& in_form, TCall&& in_call)
{
    AnsiOutputText out(in_target, in_bufferLength, in_form.m_isWideLengthInBytes, in_form.m_maxWideLength);
    SQLRETURN result = in_call(out.GetWideBuffer(), out.GetWideBufferLength());
    if (in_form.m_isWideLengthInBytes)
        AnsiOutputText::BytesToCharacters(io_length);
    if ((DeliversOutput(result) || (in_form.m_deliversOnNeedData && (SQL_NEED_DATA == result))) &&
        out.Deliver(in_encoding, io_length))
    {
        result = PostAnsiTruncation(io_diagnostics, result);
    }
    return result;
}
} // namespace Velmo::ODBC
