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
                               SQLINTEGER in_maxWideLength)
    : m_target(in_target), m_bufferLength(in_bufferLength), m_wideLength(in_bufferLength)
{
    if (nullptr == m_target)
        return;
    CInterfaceUtilities::CheckOutputLength(in_bufferLength);
    const EncodingType encoding = velmo_wstring::GetDriverManagerEncoding();
    // One ANSI byte is at most one character.
    const std::int64_t perCharacter = in_isWideLengthInBytes
                                          ? EncodingInfo::GetMaxBytesInCodePoint(encoding)
                                          : EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding);
    m_wideLength = static_cast<SQLINTEGER>(
        std::min<std::int64_t>(static_cast<std::int64_t>(in_bufferLength) * perCharacter, in_maxWideLength));
    const std::int64_t units =
        in_isWideLengthInBytes ? m_wideLength / GetDriverManagerCodeUnitSize() : m_wideLength;
    // Room for a terminator even where the wide operation writes none, zeroed so that the text read back
    // always ends.
    m_wide.assign(static_cast<std::size_t>(units) * GetDriverManagerCodeUnitSize() / sizeof(SQLWCHAR) + 2, 0);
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
    if (nullptr == m_target)
        return -1;
    SQLINTEGER length = 0;
    CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(m_wide.data(), SQL_NTS, static_cast<SQLCHAR*>(m_target),
                                                  m_bufferLength, &length, false, in_encoding,
                                                  &out_isTruncated);
    return length;
}

bool AnsiOutputText::Deliver(EncodingType in_encoding, SQLSMALLINT* io_length)
{
    bool isTruncated;
    const SQLINTEGER length = Convert(in_encoding, isTruncated);
    if ((nullptr != io_length) && (*io_length < length))
        *io_length = CInterfaceUtilities::SaturateToSmallInt(length);
    return isTruncated;
}

bool AnsiOutputText::Deliver(EncodingType in_encoding, SQLINTEGER* io_length)
{
    bool isTruncated;
    const SQLINTEGER length = Convert(in_encoding, isTruncated);
    if ((nullptr != io_length) && (*io_length < length))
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
