#pragma once
// Last-resort text of the exception being handled, for callers that must not throw.

namespace Velmo
{
// Only inside a catch handler. Returns the current exception's message as a newly allocated narrow C string
// that the caller frees with free(), and sets *out_failed (when given) to false. When the text cannot be had,
// returns one of two static texts (never to be freed) and sets *out_failed to true.
char* velmo_getCurrentExceptionMessageNoFail(bool* out_failed) noexcept;
} // namespace Velmo
