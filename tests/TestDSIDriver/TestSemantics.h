#pragma once
// The test DSI driver's semantics object, steered by driver switches (read when the driver makes it):
//   FetchNextOnly=0   forward-only cursors serve forward skips of SQL_FETCH_RELATIVE and SQL_FETCH_ABSOLUTE;
//   RowLimit=<n>      cursors deliver at most n rows; reaching the limit is logged
//                     ("TestSemantics::OnRowLimitReached").
// Autocommit may be switched off without transaction support on a connection on the driver-support base that
// ignores transactions (IgnoreTransactions=1).
// A catalog function called with a null catalog restricts the catalog to the current one only when the
// connection has one; without one every catalog is searched.
// Everything else keeps the DSI layer's default answers.

#include "DSI/ODBCSemantics.h"

#include <cstdint>

namespace Velmo::TestDSIDriver
{
class TestSemantics : public DSI::ODBCSemantics
{
  public:
    TestSemantics();

    std::uint64_t GetRowLimit(DSI::IStatement* in_statement) override;
    void OnRowLimitReached(DSI::IStatement* in_statement) override;
    bool IsFetchNextOnly(DSI::IConnection* in_connection) override;
    bool AllowAutoCommitOffWithoutTransactions(DSI::IConnection* in_connection) override;
    void GetNullCatalogFilter(Support::velmo_wstring& out_filter, std::int32_t in_catalogFunctionId,
                              DSI::IStatement* in_statement) override;

  private:
    std::uint64_t m_rowLimit = 0;
    bool m_isFetchNextOnly = true;
};
} // namespace Velmo::TestDSIDriver
