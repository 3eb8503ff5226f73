#pragma once
// The message component of the Kerberos support library: its errors are looked up in
// "KerberosSupportMessages".

#include <cstdint>

namespace Velmo::KerberosSupport
{
constexpr std::int32_t KERBEROS_SUPPORT_ERROR = 300;
} // namespace Velmo::KerberosSupport
