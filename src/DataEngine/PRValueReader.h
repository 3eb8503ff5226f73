#pragma once
// One JSON value of a result row into the SqlData of its column: the per-type rules of the result set's
// RetrieveData. Every read checks the JSON type first; a missing value (a row shorter than its columns) or a
// value of the wrong type is "PRJSONParseError", never a read past the row or a wrong-type getter.

#include "API/PRJsonValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::Ravori
{
// Writes the value (JSON null: a NULL) into io_data, whose metadata's TDW type selects the rule; character
// and binary values from in_offset, at most in_maxSize bytes (-1 for all). True when more data remains. A
// type without a rule is a bad column (in_column, 0-based).
bool ReadRavoriValue(const PRJsonValue& in_value, std::uint16_t in_column, Support::SqlData* io_data,
                     std::intptr_t in_offset, std::intptr_t in_maxSize);

// The fraction of a time or timestamp text cut to nine digits, the most a value holder keeps (the server
// sends up to twelve).
std::string CutFractionToNanoseconds(std::string_view in_text);
} // namespace Velmo::Ravori
