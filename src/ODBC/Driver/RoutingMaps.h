#pragma once
// The ODBC values that are answered from DSI properties: environment attributes kept as DSI environment
// properties, and SQLGetInfo types answered from a DSI environment or DSI driver property.

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "ODBC/ODBCHeaders.h"

#include <cstdint>
#include <optional>

namespace Velmo::ODBC
{
struct RoutingEntry
{
    std::int32_t m_odbcValue;
    std::int32_t m_dsiKey;
};

inline constexpr RoutingEntry ENVIRONMENT_ATTRIBUTE_MAP[] = {
    {SQL_ATTR_OUTPUT_NTS, DSI::DSI_ENV_OUTPUT_NTS},
    {SQL_ATTR_ODBC_VERSION, DSI::DSI_ENV_ODBC_VERSION},
    {SQL_ATTR_APPLICATION_KEY, DSI::DSI_ENV_APPLICATION_KEY},
    {SQL_ATTR_PRIVATE_DRIVER_LOCATION, DSI::DSI_ENV_PRIVATE_DRIVER_LOCATION}};

inline constexpr RoutingEntry ENVIRONMENT_INFO_MAP[] = {
    {SQL_MAX_DRIVER_CONNECTIONS, DSI::DSI_ENV_MAX_DRIVER_CONNECTIONS}};

inline constexpr RoutingEntry DRIVER_INFO_MAP[] = {
    {SQL_ACTIVE_ENVIRONMENTS, DSI::DSI_DRIVER_ACTIVE_ENVIRONMENTS},
    {SQL_ASYNC_DBC_FUNCTIONS, DSI::DSI_DRIVER_ASYNC_DBC_FUNCTIONS},
    {SQL_ASYNC_MODE, DSI::DSI_DRIVER_ASYNC_MODE},
    {SQL_DRIVER_ODBC_VER, DSI::DSI_DRIVER_ODBC_VER},
    {SQL_FILE_USAGE, DSI::DSI_DRIVER_FILE_USAGE},
    {SQL_ODBC_INTERFACE_CONFORMANCE, DSI::DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE},
    {SQL_STANDARD_CLI_CONFORMANCE, DSI::DSI_DRIVER_STANDARD_CLI_CONFORMANCE},
    {SQL_XOPEN_CLI_YEAR, DSI::DSI_DRIVER_XOPEN_CLI_YEAR}};

// The DSI key paired with an ODBC value in a map, or none.
template <std::size_t N>
constexpr std::optional<std::int32_t> FindDSIKey(const RoutingEntry (&in_map)[N], std::int32_t in_odbcValue)
{
    for (const RoutingEntry& entry : in_map)
    {
        if (entry.m_odbcValue == in_odbcValue)
            return entry.m_dsiKey;
    }
    return std::nullopt;
}
} // namespace Velmo::ODBC
