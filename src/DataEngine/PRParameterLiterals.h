#pragma once
// Parameter values as Trino SQL literals: the list that follows " USING " in an EXECUTE. Every value becomes
// exactly one literal whatever its bytes: text and binary values are quoted (binary as hexadecimal), so no
// value can end its literal early. Integers are typed by their parameter's SQL type, so arithmetic between
// parameters has that type's range. A text holding NUL (22018) and an integer outside its SQL type's range
// (22003) are refused, naming the parameter.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::DSI
{
class IParameterSetIter;
}

namespace Velmo::Ravori
{
struct PRConnectionSettings;

// The literals of the iterator's next parameter set, or with in_isOneSet false of every remaining set, joined
// by ", "; empty when no set remains. A type without a literal form throws "PRInvalidSqlType".
Support::velmo_wstring FormatParameterLiterals(DSI::IParameterSetIter& in_parameterSets,
                                               const PRConnectionSettings& in_settings, bool in_isOneSet);

// The literals of the iterator's next parameter set, one for each parameter in order; false (the list
// emptied) when no set remains. A type without a literal form throws "PRInvalidSqlType".
bool FormatNextParameterSet(DSI::IParameterSetIter& in_parameterSets, const PRConnectionSettings& in_settings,
                            std::vector<std::string>& out_literals);

// Appends an integer literal of the parameter's SQL type (TINYINT and SMALLINT as plain digits on a server
// without those types). For any other SQL type the value picks the type: TINYINT or SMALLINT when the server
// has them and the value fits, else plain digits.
void FormatIntegerLiteral(std::int64_t in_value, std::int16_t in_sqlType,
                          const PRConnectionSettings& in_settings, std::string& io_text);
} // namespace Velmo::Ravori
