#pragma once
// The installer entry points a driver library with the set-up exports besides its ODBC functions (the
// ODBC functions alone are what SQLGetFunctions reports).

#include <array>
#include <string_view>

namespace Velmo::Ravori
{
inline constexpr std::array<std::string_view, 2> SETUP_EXPORTED_FUNCTIONS = {"ConfigDSN", "ConfigDSNW"};
} // namespace Velmo::Ravori
