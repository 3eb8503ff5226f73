#pragma once
// The text of the ANSI entry points around the wide operation their W twin calls. An input text in the
// application's ANSI encoding becomes a wide copy in the Driver Manager's encoding; a wide result goes into a
// wide buffer of the driver's own and is then converted into the application's ANSI buffer: cut to fit with a
// NUL, its full length reported in bytes of the ANSI text. The length is measured on the whole wide text,
// whatever the application's buffer: a wide buffer too short for it is grown and the operation run again.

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
    // buffer holds at least as many characters as the ANSI buffer can take, at most in_maxWideLength (in the
    // wide operation's unit); with in_isLengthWanted there is one even without a target, to measure the text.
    // With in_isWholeAtOnce it has the largest length from the start (for an operation that cannot run
    // twice). A negative in_bufferLength with a target throws HY090.
    AnsiOutputText(SQLPOINTER in_target, SQLINTEGER in_bufferLength, bool in_isWideLengthInBytes,
                   SQLINTEGER in_maxWideLength, bool in_isLengthWanted = false,
                   bool in_isWholeAtOnce = false);
    // The wide buffer may lie inside the object.
    AnsiOutputText(const AnsiOutputText&) = delete;
    AnsiOutputText& operator=(const AnsiOutputText&) = delete;

    // What the wide operation gets: the wide buffer and its length, or (with nothing to deliver or measure)
    // null and the application's length.
    SQLWCHAR* GetWideBuffer() { return m_wide; }
    SQLINTEGER GetWideBufferLength() const { return m_wideLength; }

    // After the wide operation reported a text of in_wideCharacters characters: whether it was cut in the
    // wide buffer, which then grows to take it whole (the operation is to be run again). False when the text
    // fit, or when it is longer than the largest wide buffer.
    bool GrowForWholeText(SQLINTEGER in_wideCharacters);

    // A length in bytes that the wide operation reported, in characters.
    static void BytesToCharacters(SQLSMALLINT* io_length);
    static void BytesToCharacters(SQLINTEGER* io_length);

    // After the wide operation returned a code that delivers output: converts the wide text into the
    // application's buffer in in_encoding and sets io_length (when given; it holds the wide length in
    // characters) to the length in bytes of the ANSI text, whole when the wide buffer held the whole text
    // (else the larger of the two). Returns whether the text was cut. Nothing happens without a wide buffer.
    bool Deliver(Support::EncodingType in_encoding, SQLSMALLINT* io_length);
    bool Deliver(Support::EncodingType in_encoding, SQLINTEGER* io_length);

  private:
    // The converted length, or -1 without a wide buffer.
    SQLINTEGER Convert(Support::EncodingType in_encoding, bool& out_isTruncated);
    // Sizes the zeroed wide buffer for in_wideLength (in the wide operation's unit).
    void Allocate(SQLINTEGER in_wideLength);

    SQLPOINTER m_target;
    SQLINTEGER m_bufferLength;
    SQLINTEGER m_wideLength;
    SQLINTEGER m_maxWideLength;
    bool m_isWideLengthInBytes;
    // The wide buffer held the whole text the operation reported.
    bool m_isWhole = false;
    // The wide buffer, null until allocated: m_inline when it fits there (the answers of most calls, without
    // a heap allocation), else m_heap.
    SQLWCHAR* m_wide = nullptr;
    std::vector<SQLWCHAR> m_heap;
    SQLWCHAR m_inline[1040];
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
    // The operation must not run twice (a connection): its wide buffer is the largest from the start.
    bool m_isWholeAtOnce = false;
};
inline constexpr AnsiOutputForm ANSI_CHARS_16 = {false, INT16_MAX};
inline constexpr AnsiOutputForm ANSI_BYTES_16 = {true, INT16_MAX};
inline constexpr AnsiOutputForm ANSI_CHARS_32 = {false, INT32_MAX};
inline constexpr AnsiOutputForm ANSI_BYTES_32 = {true, INT32_MAX};

// After a cut ANSI text: 01004 "StrRightTruncWarn" on the handle's diagnostics (once: not again when the wide
// operation posted it already), and SQL_SUCCESS becomes SQL_SUCCESS_WITH_INFO.
SQLRETURN PostAnsiTruncation(DiagManager& io_diagnostics, SQLRETURN in_result);

// Runs the wide operation in_call(wide buffer, its length, length cell) for an ANSI output text and delivers
// the result into in_target (in_bufferLength bytes) in in_encoding; io_length (may be null) ends with the
// length in bytes of the whole ANSI text. A wide text cut in the driver's wide buffer is fetched again whole.
template <class TLength, class TCall>
SQLRETURN CallWithAnsiOutput(DiagManager& io_diagnostics, Support::EncodingType in_encoding,
                             SQLPOINTER in_target, SQLINTEGER in_bufferLength, TLength* io_length,
                             const AnsiOutputForm& in_form, TCall&& in_call)
{
    AnsiOutputText out(in_target, in_bufferLength, in_form.m_isWideLengthInBytes, in_form.m_maxWideLength,
                       nullptr != io_length, in_form.m_isWholeAtOnce);
    const auto delivers = [&](SQLRETURN in_result)
    { return DeliversOutput(in_result) || (in_form.m_deliversOnNeedData && (SQL_NEED_DATA == in_result)); };
    // The wide operation writes its length here; the cell starts as the application's.
    TLength length = (nullptr != io_length) ? *io_length : 0;
    TLength* const lengthCell = (nullptr != io_length) ? &length : nullptr;
    const auto run = [&]()
    {
        const SQLRETURN result = in_call(out.GetWideBuffer(), out.GetWideBufferLength(), lengthCell);
        if (in_form.m_isWideLengthInBytes)
            AnsiOutputText::BytesToCharacters(lengthCell);
        return result;
    };
    SQLRETURN result = run();
    if ((nullptr != io_length) && delivers(result) && out.GrowForWholeText(length))
        result = run();
    if (delivers(result) && out.Deliver(in_encoding, lengthCell))
        result = PostAnsiTruncation(io_diagnostics, result);
    if (nullptr != io_length)
        *io_length = length;
    return result;
}
} // namespace Velmo::ODBC
