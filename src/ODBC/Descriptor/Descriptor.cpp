#include "ODBC/Descriptor/Descriptor.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Descriptor";

SQLRETURN RunNotBuilt(DiagManager& io_diagnostics, ILogger* in_log, const char* in_function)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, in_function);
    return RunODBCOperation(io_diagnostics, in_log, LOG_CLASS, in_function, FRAME_CLEAR_DIAGNOSTICS,
                            []() -> SQLRETURN { ThrowFuncNotSupported(); });
}
} // namespace

Descriptor::Descriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log, CriticalSection* in_lock,
                       Connection* in_parentConnection)
    : m_diagMgr(std::move(in_messageSource), velmo_wstring::GetEmptyString(),
                velmo_wstring::GetEmptyString()),
      m_log(in_log), m_lock(in_lock), m_parentConnection(in_parentConnection)
{
    VELMO_ASSERT(in_lock);
}

Descriptor::~Descriptor() = default;

SQLRETURN Descriptor::SQLCopyDesc(Descriptor*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLCopyDesc");
}

SQLRETURN Descriptor::SQLGetDescFieldW(SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLGetDescFieldW");
}

SQLRETURN Descriptor::SQLSetDescFieldW(SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLSetDescFieldW");
}

SQLRETURN Descriptor::SQLGetDescRecW(SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                     SQLSMALLINT*, SQLLEN*, SQLSMALLINT*, SQLSMALLINT*, SQLSMALLINT*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLGetDescRecW");
}

SQLRETURN Descriptor::SQLSetDescRec(SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLLEN, SQLSMALLINT, SQLSMALLINT,
                                    SQLPOINTER, SQLLEN*, SQLLEN*)
{
    return RunNotBuilt(m_diagMgr, m_log, "SQLSetDescRec");
}

void Descriptor::GetHeaderField(SQLSMALLINT, SQLPOINTER, SQLINTEGER*)
{
    ThrowFuncNotSupported();
}

void Descriptor::SetHeaderField(SQLSMALLINT, SQLPOINTER)
{
    ThrowFuncNotSupported();
}

void Descriptor::GetNonStringField(SQLSMALLINT, SQLSMALLINT, SQLPOINTER)
{
    ThrowFuncNotSupported();
}

void Descriptor::CopyHeaderCount(Descriptor*)
{
    ThrowFuncNotSupported();
}

void Descriptor::CopyRecordType(Descriptor*, SQLSMALLINT, SQLSMALLINT)
{
    ThrowFuncNotSupported();
}

bool Descriptor::IsExplicit()
{
    return false;
}

void Descriptor::RegisterListener(IDescriptorDeleteListener*)
{
    ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotAssocNonExpDescWithDeleteListener));
}

void Descriptor::UnregisterListener(IDescriptorDeleteListener*)
{
    ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotAssocNonExpDescWithDeleteListener));
}
} // namespace Velmo::ODBC
