#pragma once
// The message component of the driver-support library: its errors are looked up in "DSMessages".

#include <cstdint>

namespace Velmo::DriverSupport
{
constexpr std::int32_t DRIVER_SUPPORT_ERROR = 110;
} // namespace Velmo::DriverSupport
