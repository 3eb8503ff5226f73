#pragma once
// The test DSI driver's converters, until the converter library's SQL-to-C table is linked in: single-value
// SQL-to-C converters for the character, binary and integer cells the ODBC layer's tests read (filled only
// into cells no other filler filled, so the real table wins wherever it is registered), and column-wise
// converters for character and binary sources. Both run the typed-data layer's cell functors and hand them
// the target's length of the current call.

#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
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

// Column-wise converters from character and binary sources into C CHAR, C WCHAR and C BINARY; any other
// pair has none.
class TestBulkConverterFactory : public DSI::DSISqlToCBulkConverterFactory
{
  public:
    Support::AutoPtr<Support::ISqlToCBulkConverter>&
    Create(Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
           Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target,
           Support::IWarningListener* in_warningListener) override;
};
} // namespace Velmo::TestDSIDriver
