#pragma once
// What an execution needs of its statement: the current parameter and row descriptors, the diagnostics, the
// DSI statement and connection, the logger and the application's ODBC version. The descriptors are asked
// for at each use, because the application may switch its APD between executions.

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Velmo::DSI
{
class IConnection;
class IStatement;
} // namespace Velmo::DSI

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class AppDescriptor;
class DiagManager;
class ImplParamDescriptor;
class ImplRowDescriptor;
class Statement;

class IExecutorStatement
{
  public:
    virtual ~IExecutorStatement() = default;

    virtual AppDescriptor* GetAPD() = 0;
    virtual ImplParamDescriptor* GetIPD() = 0;
    virtual ImplRowDescriptor* GetIRD() = 0;
    virtual DiagManager& GetDiagManager() = 0;
    virtual DSI::IStatement* GetDSIStatement() = 0;
    virtual DSI::IConnection* GetDSIConnection() = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual std::int32_t GetODBCVersion() = 0;
};

// The view of an ODBC statement (not owned).
Support::AutoPtr<IExecutorStatement> MakeExecutorStatement(Statement* in_statement);

// Writes the count into the application's rows-processed cell of the IPD, if it set one.
void WriteRowsProcessed(IExecutorStatement& in_statement, std::uint64_t in_count);
} // namespace Velmo::ODBC
