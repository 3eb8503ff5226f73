#pragma once
// The catalog of the test data source: its catalog and schemas, the tables of TEST_TABLES with their columns,
// keys, indexes and privileges, three procedures with their parameters, and the data source's type list. Each
// catalog function reads one small table of rows; the filtered result of the DSI layer selects the rows its
// arguments ask for (patterns, identifiers, value lists, scope and data type). The rows are in the order ODBC
// prescribes for each result.

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/AutoPtr.h"

namespace Velmo::TestDSIDriver
{
// The source of a catalog result; null (an empty result) for the results the test data source has no rows
// for. An ODBC 2 application (in_isODBC3 false) sees the ODBC 2 date and timestamp type codes.
Support::AutoPtr<DSI::DSIMetadataSource>
MakeTestMetadataSource(DSI::DSIMetadataTableID in_tableId,
                       const DSI::DSIMetadataRestrictions& in_restrictions, bool in_isODBC3);
} // namespace Velmo::TestDSIDriver
