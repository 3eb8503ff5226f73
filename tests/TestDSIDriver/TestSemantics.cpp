#include "TestDSIDriver/TestSemantics.h"

#include "DriverSupport/Core/DSCommonConnection.h"
#include "TestDSIDriver/TestDSIDriverControl.h"

#include <string>

namespace Velmo::TestDSIDriver
{
TestSemantics::TestSemantics()
{
    const std::string limit = TestDSIDriverControl::GetDriverSwitch("RowLimit");
    if (!limit.empty())
        m_rowLimit = std::stoull(limit);
    m_isFetchNextOnly = ("0" != TestDSIDriverControl::GetDriverSwitch("FetchNextOnly"));
}

std::uint64_t TestSemantics::GetRowLimit(DSI::IStatement* /*in_statement*/)
{
    return m_rowLimit;
}

void TestSemantics::OnRowLimitReached(DSI::IStatement* /*in_statement*/)
{
    TestDSIDriverControl::AppendCall("TestSemantics::OnRowLimitReached");
}

bool TestSemantics::IsFetchNextOnly(DSI::IConnection* /*in_connection*/)
{
    return m_isFetchNextOnly;
}

bool TestSemantics::AllowAutoCommitOffWithoutTransactions(DSI::IConnection* in_connection)
{
    auto* common = dynamic_cast<DriverSupport::DSCommonConnection*>(in_connection);
    return (nullptr != common) && common->AreTransactionsIgnored();
}

void TestSemantics::GetNullCatalogFilter(Support::velmo_wstring& out_filter,
                                         std::int32_t in_catalogFunctionId, DSI::IStatement* in_statement)
{
    ODBCSemantics::GetNullCatalogFilter(out_filter, in_catalogFunctionId, in_statement);
    // No current catalog: no restriction (a null text), not the catalog-less tables an empty text selects.
    if (out_filter.IsEmpty())
        out_filter = Support::velmo_wstring();
}
} // namespace Velmo::TestDSIDriver
