#include "ODBC/CInterface/AnsiText.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Trace.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <algorithm>
#include <iterator>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
SQLINTEGER GetDriverManagerCodeUnitSize()
{
    return EncodingInfo::GetNumBytesInCodeUnit(velmo_wstring::GetDriverManagerEncoding());
}

template <class TLength> void DivideByCodeUnit(TLength* io_length)
{
    if ((nullptr != io_length) && (*io_length > 0))
        *io_length = static_cast<TLength>(*io_length / GetDriverManagerCodeUnitSize());
}
} // namespace

AnsiInputText::AnsiInputText(const SQLCHAR* in_text, SQLINTEGER in_length, bool in_isLengthInBytes)
    : m_length(in_length), m_isNull(nullptr == in_text)
{
    CInterfaceUtilities::CheckInputLength(in_length);
    if (m_isNull)
        return;
    const SQLINTEGER needed = CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(in_text, in_length, nullptr, 0,
                                                                            in_isLengthInBytes, nullptr);
    const SQLINTEGER unit = GetDriverManagerCodeUnitSize();
    const SQLINTEGER units = (in_isLengthInBytes ? needed / unit : needed) + 1;
    m_buffer.assign(static_cast<std::size_t>(units) * unit / sizeof(SQLWCHAR) + 1, 0);
    bool isTruncated = false;
    m_length = CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(in_text, in_length, m_buffer.data(),
                                                             in_isLengthInBytes ? units * unit : units,
                                                             in_isLengthInBytes, &isTruncated);
    if (isTruncated)
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, OdbcErrInputStringToUnicodeConvErr));
}

SQLSMALLINT AnsiInputText::GetSmallLength() const
{
    return VELMO_NUMERIC_CAST(SQLSMALLINT, m_length);
}

AnsiOutputText::AnsiOutputText(SQLPOINTER in_target, SQLINTEGER in_bufferLength, bool in_isWideLengthInBytes,
                               SQLINTEGER in_maxWideLength, bool in_isLengthWanted, bool in_isWholeAtOnce)
    : m_target(in_target), m_bufferLength(in_bufferLength), m_wideLength(in_bufferLength),
      m_maxWideLength(in_maxWideLength), m_isWideLengthInBytes(in_isWideLengthInBytes)
{
    if (nullptr != m_target)
        CInterfaceUtilities::CheckOutputLength(in_bufferLength);
    if (in_isWholeAtOnce && ((nullptr != m_target) || in_isLengthWanted))
    {
        Allocate(in_maxWideLength);
        return;
    }
    // Without a target the wide operation only reports the length; the text is fetched after it when its
    // ANSI length is wanted.
    if (nullptr == m_target)
        return;
    const EncodingType encoding = velmo_wstring::GetDriverManagerEncoding();
    // One ANSI byte is at most one character; short texts are taken whole in one run.
    constexpr std::int64_t MINIMUM_CHARACTERS = 128;
    const std::int64_t perCharacter = in_isWideLengthInBytes
                                          ? EncodingInfo::GetMaxBytesInCodePoint(encoding)
                                          : EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding);
    const std::int64_t characters = std::max<std::int64_t>(in_bufferLength, MINIMUM_CHARACTERS);
    Allocate(static_cast<SQLINTEGER>(std::min<std::int64_t>(characters * perCharacter, in_maxWideLength)));
}

void AnsiOutputText::Allocate(SQLINTEGER in_wideLength)
{
    m_wideLength = in_wideLength;
    const std::int64_t units =
        m_isWideLengthInBytes ? m_wideLength / GetDriverManagerCodeUnitSize() : m_wideLength;
    // Room for a terminator even where the wide operation writes none, zeroed so that the text read back
    // always ends.
    const std::size_t size =
        static_cast<std::size_t>(units) * GetDriverManagerCodeUnitSize() / sizeof(SQLWCHAR) + 2;
    if (size <= std::size(m_inline))
    {
        m_wide = m_inline;
        std::fill_n(m_wide, size, SQLWCHAR{0});
        return;
    }
    m_heap.assign(size, 0);
    m_wide = m_heap.data();
}

bool AnsiOutputText::GrowForWholeText(SQLINTEGER in_wideCharacters)
{
    const SQLINTEGER unit = m_isWideLengthInBytes ? GetDriverManagerCodeUnitSize() : 1;
    // The text and its terminator, in the wide operation's unit.
    const std::int64_t needed =
        (static_cast<std::int64_t>(std::max<SQLINTEGER>(in_wideCharacters, 0)) + 1) * unit;
    m_isWhole = (nullptr != m_wide) && (needed <= m_wideLength);
    if (m_isWhole || (in_wideCharacters < 0) || (needed > m_maxWideLength))
        return false;
    Allocate(static_cast<SQLINTEGER>(needed));
    m_isWhole = true;
    return true;
}

void AnsiOutputText::BytesToCharacters(SQLSMALLINT* io_length)
{
    DivideByCodeUnit(io_length);
}

void AnsiOutputText::BytesToCharacters(SQLINTEGER* io_length)
{
    DivideByCodeUnit(io_length);
}

SQLINTEGER AnsiOutputText::Convert(EncodingType in_encoding, bool& out_isTruncated)
{
    out_isTruncated = false;
    if (nullptr == m_wide)
        return -1;
    SQLINTEGER length = 0;
    // Without a target the text is only measured.
    SQLCHAR none = 0;
    const bool hasTarget = nullptr != m_target;
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(
        m_wide, SQL_NTS, hasTarget ? static_cast<SQLCHAR*>(m_target) : &none, hasTarget ? m_bufferLength : 0,
        &length, false, in_encoding, &out_isTruncated);
    if (!hasTarget)
        out_isTruncated = false;
    return length;
}

bool AnsiOutputText::Deliver(EncodingType in_encoding, SQLSMALLINT* io_length)
{
    bool isTruncated;
    const SQLINTEGER length = Convert(in_encoding, isTruncated);
    if ((nullptr != io_length) && (length >= 0) && (m_isWhole || (*io_length < length)))
        *io_length = CInterfaceUtilities::SaturateToSmallInt(length);
    return isTruncated;
}

bool AnsiOutputText::Deliver(EncodingType in_encoding, SQLINTEGER* io_length)
{
    bool isTruncated;
    const SQLINTEGER length = Convert(in_encoding, isTruncated);
    if ((nullptr != io_length) && (length >= 0) && (m_isWhole || (*io_length < length)))
        *io_length = length;
    return isTruncated;
}

SQLRETURN PostAnsiTruncation(DiagManager& io_diagnostics, SQLRETURN in_result)
{
    if (!io_diagnostics.HasSQLState(SQLState(DIAG_STR_RIGHT_TRUNC_WARNING)))
        io_diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR,
                                   velmo_wstring(OdbcErrStrRightTruncWarn), -1, -1);
    return (SQL_SUCCESS == in_result) ? SQL_SUCCESS_WITH_INFO : in_result;
}
} // namespace Velmo::ODBC
