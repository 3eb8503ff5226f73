#pragma once
// Typed values of the test DSI driver: a value of a numeric, bit, date/time, interval or GUID column made
// from its text form through the typed-data layer's own parsers, and the text form of any SQL value an
// executor receives (for the call log).

#include <string>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::TestDSIDriver
{
// Parses the text into the fixed-size holder of its type (integers, BIT, REAL/FLOAT/DOUBLE, NUMERIC/DECIMAL,
// DATE, TIME, TIMESTAMP, INTERVAL DAY TO SECOND, INTERVAL YEAR TO MONTH, GUID) and returns the holder's
// bytes. A text the type refuses throws the parser's exception; a type without a text form here is fatal.
std::string MakeSqlValueBytes(Support::SqlData& io_holder, const std::string& in_text);

// "<SQL type name>:<value>": numbers in decimal (NUMERIC/DECIMAL with "(precision,scale)" after the name),
// character text in quotes as UTF-8, binary and any other value as hexadecimal bytes, "NULL" for NULL.
std::string DescribeSqlValue(const Support::SqlData& in_value);
} // namespace Velmo::TestDSIDriver
