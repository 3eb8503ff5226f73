#pragma once
// The constexpr constructor of TypeConversionInfo, so that the process-wide instance is constant-initialised.

#include "Support/TypedDataWrapper/TDWTypeTable.h"

namespace Velmo::Support
{
constexpr TypeConversionInfo::TypeConversionInfo(SqlCDataTypeUtilities* in_cDataTypeUtilities,
                                                 SqlDataTypeUtilities* in_sqlDataTypeUtilities,
                                                 SqlConverterFactory* in_converterFactory) noexcept
    : m_sqlToTDWMap(), m_cToTDWMap(), m_converterFactory(in_converterFactory),
      m_cDataTypeUtilities(in_cDataTypeUtilities), m_sqlDataTypeUtilities(in_sqlDataTypeUtilities)
{
    m_sqlToTDWMap.fill(TDW_SQL_NOTYPE);
    m_cToTDWMap.fill(TDW_SQL_NOTYPE);
    for (const TDWTypeTable::OdbcMapping& entry : TDWTypeTable::SQL_TYPES_FROM_ODBC)
        m_sqlToTDWMap[MapIndex(entry.odbcType)] = entry.type;
    for (const TDWTypeTable::OdbcMapping& entry : TDWTypeTable::C_TYPES_FROM_ODBC)
        m_cToTDWMap[MapIndex(entry.odbcType)] = entry.type;
}
} // namespace Velmo::Support
