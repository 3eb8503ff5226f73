#include "ODBC/QueryManager/IExecutorStatement.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/Statement/Statement.h"

namespace Velmo::ODBC
{
namespace
{
class StatementView final : public IExecutorStatement
{
  public:
    explicit StatementView(Statement* in_statement) : m_statement(in_statement) {}

    AppDescriptor* GetAPD() override { return m_statement->GetAPD(); }
    ImplParamDescriptor* GetIPD() override { return m_statement->GetIPD(); }
    ImplRowDescriptor* GetIRD() override { return m_statement->GetIRD(); }
    DiagManager& GetDiagManager() override { return m_statement->GetDiagManager(); }
    DSI::IStatement* GetDSIStatement() override { return m_statement->GetDSIStatement(); }
    DSI::IConnection* GetDSIConnection() override
    {
        return m_statement->GetParentConnection()->GetDSIConnection();
    }
    Support::ILogger* GetLog() override { return m_statement->GetLog(); }
    std::int32_t GetODBCVersion() override { return m_statement->GetODBCVersion(); }

  private:
    Statement* m_statement;
};
} // namespace

Support::AutoPtr<IExecutorStatement> MakeExecutorStatement(Statement* in_statement)
{
    return Support::AutoPtr<IExecutorStatement>(new StatementView(in_statement));
}

void WriteRowsProcessed(IExecutorStatement& in_statement, std::uint64_t in_count)
{
    StoreCell(in_statement.GetIPD()->GetRowsProcessedPtr(), in_count);
}
} // namespace Velmo::ODBC
