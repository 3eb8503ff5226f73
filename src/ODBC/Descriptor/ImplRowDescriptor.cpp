#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include "ODBC/ODBCDiagnostics/OperationFrame.h"

namespace Velmo::ODBC
{
using namespace Support;

ImplRowDescriptor::ImplRowDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                                     CriticalSection* in_lock, Connection* in_parentConnection,
                                     Statement* in_statement)
    : Descriptor(std::move(in_messageSource), in_log, in_lock, in_parentConnection), m_statement(in_statement)
{
}

ImplRowDescriptor::~ImplRowDescriptor() = default;

void ImplRowDescriptor::SetColumns(DSI::IColumns*)
{
    ThrowFuncNotSupported();
}

void ImplRowDescriptor::ClearColumns()
{
    ThrowFuncNotSupported();
}

bool ImplRowDescriptor::IsPopulated()
{
    ThrowFuncNotSupported();
}

DSI::IColumn* ImplRowDescriptor::GetColumn(std::uint16_t)
{
    ThrowFuncNotSupported();
}

void ImplRowDescriptor::GetRecordField(IWarningListener*, DSI::IColumn*, SQLSMALLINT, SQLPOINTER, SQLINTEGER,
                                       SQLINTEGER*, bool)
{
    ThrowFuncNotSupported();
}

SQLULEN* ImplRowDescriptor::GetRowsProcessedPtr()
{
    ThrowFuncNotSupported();
}

SQLUSMALLINT* ImplRowDescriptor::GetArrayStatusPtr()
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
