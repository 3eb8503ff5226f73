#include "ODBC/Descriptor/ImplParamDescriptor.h"

#include "ODBC/ODBCDiagnostics/OperationFrame.h"

namespace Velmo::ODBC
{
using namespace Support;

ImplParamDescriptor::ImplParamDescriptor(SharedPtr<IMessageSource> in_messageSource, ILogger* in_log,
                                         CriticalSection* in_lock, Connection* in_parentConnection,
                                         Statement* in_statement)
    : Descriptor(std::move(in_messageSource), in_log, in_lock, in_parentConnection), m_statement(in_statement)
{
}

ImplParamDescriptor::~ImplParamDescriptor() = default;

void ImplParamDescriptor::ResetRecords()
{
    ThrowFuncNotSupported();
}

void ImplParamDescriptor::CheckRecordsSequential(std::uint16_t)
{
    ThrowFuncNotSupported();
}

AutoPtr<ExecuteParamSource> ImplParamDescriptor::MakeNewExecuteParamSource(std::uint16_t, bool)
{
    ThrowFuncNotSupported();
}

void ImplParamDescriptor::PopulateParameters(DSI::IQueryExecutor*)
{
    ThrowFuncNotSupported();
}

void ImplParamDescriptor::UpdateParameters(DSI::IQueryExecutor*, std::uint16_t)
{
    ThrowFuncNotSupported();
}

DSI::IParameterSource* ImplParamDescriptor::RegisterParameter(std::uint16_t)
{
    ThrowFuncNotSupported();
}

DSI::IParameterSource* ImplParamDescriptor::GetParameter(std::uint16_t)
{
    ThrowFuncNotSupported();
}

ImplParamDescriptorRecord* ImplParamDescriptor::GetRecord(std::uint16_t)
{
    ThrowFuncNotSupported();
}

SQLULEN* ImplParamDescriptor::GetRowsProcessedPtr()
{
    ThrowFuncNotSupported();
}

SQLUSMALLINT* ImplParamDescriptor::GetArrayStatusPtr()
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
