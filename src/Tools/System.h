#pragma once
// Small system helpers: error names, UUIDs, uptime.

namespace Velmo
{
// Symbolic name of an error number: classic C names for 1-34, socket names for 10035-10112 (Winsock
// numbering), this platform's errno names for its other values; "" for 0 and "Eunknown" for anything else.
// The sign is ignored.
const char* errname(int in_code) noexcept;

// Writes 16 random bytes shaped as a version-4 UUID (RFC 4122 variant) to uuid.
void uuid_generate(unsigned char* uuid) noexcept;

// Seconds since system start (monotonic clock), millisecond resolution.
double velmo_uptime_seconds() noexcept;
} // namespace Velmo
