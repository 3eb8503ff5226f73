#pragma once
// File names of the MIT Kerberos libraries that the GSSAPI credential family loads at run time.

namespace Velmo::Support
{
// GSSAPI entry points (gss_acquire_cred and the others).
inline constexpr const char* GSSAPI_LIBRARY_NAME = "libgssapi_krb5.so.2";

// Ticket acquisition (kinit).
inline constexpr const char* KRB5_LIBRARY_NAME = "libkrb5.so.3";
} // namespace Velmo::Support
