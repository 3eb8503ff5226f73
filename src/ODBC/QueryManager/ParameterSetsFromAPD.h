#pragma once
// The parameter sets of an execution as the application's parameter descriptor declares them: its
// SQL_DESC_ARRAY_SIZE rows (SQL_ATTR_PARAMSET_SIZE) and its SQL_DESC_ARRAY_STATUS_PTR operation array
// (SQL_ATTR_PARAM_OPERATION_PTR). Set numbers are 32-bit: a larger array size fails the checked narrowing.

#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/Exceptions/NumberCast.h"

namespace Velmo::ODBC
{
inline ParameterSets ParameterSetsFromAPD(AppDescriptor& in_apd, bool in_hasParameters)
{
    return ParameterSets(VELMO_NUMERIC_CAST(std::uint32_t, in_apd.GetArraySize()), in_apd.GetArrayStatusPtr(),
                         in_hasParameters);
}
} // namespace Velmo::ODBC
