#include "ODBC/CInterface/TaskText.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <algorithm>
#include <cstring>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
std::uint32_t CodeUnitSize()
{
    return EncodingInfo::GetNumBytesInCodeUnit(velmo_wstring::GetDriverManagerEncoding());
}
} // namespace

SQLINTEGER TaskInputText::Copy(SQLWCHAR*& io_text, SQLINTEGER in_length)
{
    if (nullptr == io_text)
        return in_length;
    const SQLINTEGER length =
        CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(io_text, in_length, m_copy);
    // A terminator after the copy, which also keeps an empty text from becoming a null one.
    const std::uint32_t bytes = static_cast<std::uint32_t>(length) * CodeUnitSize();
    m_copy.Resize(bytes + CodeUnitSize(), true);
    std::memset(m_copy.Get() + bytes, 0, CodeUnitSize());
    io_text = reinterpret_cast<SQLWCHAR*>(m_copy.Get());
    return length;
}

void TaskInputText::Take(SQLWCHAR*& io_text, SQLSMALLINT& io_length)
{
    io_length = static_cast<SQLSMALLINT>(Copy(io_text, io_length));
}

void TaskInputText::Take(SQLWCHAR*& io_text, SQLINTEGER& io_length)
{
    io_length = Copy(io_text, io_length);
}

void TaskOutputText::Take(SQLPOINTER& io_target, SQLINTEGER in_bufferLength, bool in_isLengthInBytes)
{
    m_isLengthInBytes = in_isLengthInBytes;
    if (nullptr == io_target)
        return;
    m_capacity = std::max<SQLINTEGER>(in_bufferLength, 0);
    const std::uint32_t bytes = in_isLengthInBytes ? static_cast<std::uint32_t>(m_capacity)
                                                   : static_cast<std::uint32_t>(m_capacity) * CodeUnitSize();
    m_buffer.Resize(bytes + CodeUnitSize());
    std::memset(m_buffer.Get(), 0, m_buffer.GetCount());
    io_target = m_buffer.Get();
}

bool TaskOutputText::CopyTo(SQLPOINTER out_target, SQLINTEGER in_targetLength, SQLINTEGER in_fullLength) const
{
    if (m_buffer.IsEmpty())
        return false;
    // What the task's buffer holds: the text, cut to the first call's capacity less the terminator.
    const SQLINTEGER unit = static_cast<SQLINTEGER>(CodeUnitSize());
    const SQLINTEGER terminator = m_isLengthInBytes ? unit : 1;
    SQLINTEGER held = std::max<SQLINTEGER>(in_fullLength, 0);
    if (held > m_capacity - terminator)
    {
        held = std::max<SQLINTEGER>(m_capacity - terminator, 0);
        if (m_isLengthInBytes)
            held -= held % unit;
    }
    bool isCut = false;
    CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(m_buffer, held, out_target, in_targetLength,
                                                           m_isLengthInBytes, isCut, true);
    return isCut;
}

SQLRETURN TaskOutputText::WarnIfCutShorter(DiagManager& io_diagnostics, bool in_isCut,
                                           SQLINTEGER in_firstLength, SQLINTEGER in_thisLength,
                                           SQLRETURN in_result)
{
    if (!in_isCut || (in_thisLength >= in_firstLength))
        return in_result;
    io_diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR,
                               velmo_wstring(OdbcErrStrRightTruncWarn), -1, -1);
    return (SQL_SUCCESS == in_result) ? SQL_SUCCESS_WITH_INFO : in_result;
}
} // namespace Velmo::ODBC
