#pragma once
// The test DSI driver's C-to-SQL converters, until the converter library's table is linked in: text into
// character and wide-character types (transcoded between the two sides' encodings), bytes into binary and
// character types, hexadecimal text into binary types, and integers (as integers or as decimal text) into
// INTEGER and BIGINT. They are filled only into cells no other filler filled, so the real table wins
// wherever it is registered. A value that does not fit the target's length is the string-right-truncation
// error (22001).

#include "Support/TypedDataWrapper/Conversions/ConverterTables.h"

namespace Velmo::TestDSIDriver
{
// Fills the test cells that are still empty, after the default C-to-SQL filler when one is registered.
void FillDefaultThenTestCToSqlConverterTable(Support::IConversionSettings* in_context,
                                             Support::CToSqlConverterTable& io_table);
} // namespace Velmo::TestDSIDriver
