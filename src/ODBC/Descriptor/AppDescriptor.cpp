#include "ODBC/Descriptor/AppDescriptor.h"

#include "ODBC/ODBCDiagnostics/OperationFrame.h"

namespace Velmo::ODBC
{
using namespace Support;

AppDescriptor::AppDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                             bool in_hasBookmarks, CriticalSection* in_lock, Connection* in_parentConnection)
    : Descriptor(std::move(in_messageSource), in_log, in_lock, in_parentConnection),
      m_hasBookmarks(in_hasBookmarks)
{
}

AppDescriptor::~AppDescriptor() = default;

void AppDescriptor::BindColumn(std::uint16_t, std::int16_t, SQLPOINTER, SQLLEN, SQLLEN*)
{
    ThrowFuncNotSupported();
}

void AppDescriptor::CheckRecordsSequential(std::uint16_t)
{
    ThrowFuncNotSupported();
}

std::uint16_t AppDescriptor::GetContiguousRecordCount()
{
    ThrowFuncNotSupported();
}

bool AppDescriptor::LocateDataAtExecRow(std::uint16_t, ParameterSets::Iterator&)
{
    ThrowFuncNotSupported();
}

AppDescriptorRecord* AppDescriptor::GetRecord(std::uint16_t)
{
    ThrowFuncNotSupported();
}

std::uint64_t AppDescriptor::GetChangeCounter()
{
    ThrowFuncNotSupported();
}

std::uint64_t AppDescriptor::GetRecordChangeCounter(std::uint16_t)
{
    ThrowFuncNotSupported();
}

const std::array<std::uint8_t, 16>& AppDescriptor::GetIdentity()
{
    ThrowFuncNotSupported();
}

SQLLEN AppDescriptor::GetExecutionBindOffset()
{
    ThrowFuncNotSupported();
}

void AppDescriptor::SetExecutionBindOffset(SQLLEN)
{
    ThrowFuncNotSupported();
}

SQLULEN AppDescriptor::GetArraySize()
{
    ThrowFuncNotSupported();
}

SQLINTEGER AppDescriptor::GetBindType()
{
    ThrowFuncNotSupported();
}

SQLLEN* AppDescriptor::GetBindOffsetPtr()
{
    ThrowFuncNotSupported();
}

SQLUSMALLINT* AppDescriptor::GetArrayStatusPtr()
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
