#pragma once
// Names of ODBC numbers for log lines ("Attribute: %s (%d)", "InfoType: %s (%u)", "FieldIdentifier: %s
// (%d)"). A number a table does not hold is named "Unknown Attribute", "Unknown InfoType" or "Unknown
// FieldIdentifier".

#include <cstdint>

namespace Velmo::ODBC
{
const char* GetEnvironmentAttributeName(std::int32_t in_attribute);
const char* GetConnectionAttributeName(std::int32_t in_attribute);
const char* GetStatementAttributeName(std::int32_t in_attribute);
const char* GetInfoTypeName(std::uint16_t in_infoType);
const char* GetDescFieldName(std::int32_t in_fieldIdentifier);
// The descriptor field names but SQL_DESC_MAXIMUM_SCALE and SQL_DESC_MINIMUM_SCALE.
const char* GetColumnAttributeName(std::uint16_t in_fieldIdentifier);
} // namespace Velmo::ODBC
