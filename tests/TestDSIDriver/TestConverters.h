#pragma once
// The test DSI driver's single-value converters, until the converter library's SQL-to-C table is linked in:
// SQL-to-C converters for the character, binary and integer cells the ODBC layer's tests read (filled only
// into cells no other filler filled, so the real table wins wherever it is registered). They run the
// typed-data layer's cell functors and hand them the target's length of the current call. Column-wise
// converters come from the connection's real factory.

#include "DSI/SharedSingletonFactory.h"
#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"

namespace Velmo::TestDSIDriver
{
// Fills the test cells that are still empty.
void FillTestSqlToCConverterTable(Support::IConversionSettings* in_context,
                                  Support::SqlToCConverterTable& io_table);

// The connection services of the test driver: converter factories run the default fillers, then the test
// filler.
class TestSharedSingletonFactory : public DSI::SharedSingletonFactory
{
  public:
    using SharedSingletonFactory::SharedSingletonFactory;
    Support::AutoPtr<Support::SqlConverterFactory> CreateConverterFactory() override;
};
} // namespace Velmo::TestDSIDriver
