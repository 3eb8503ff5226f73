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
} // namespace Velmo::TestDSIDriver
