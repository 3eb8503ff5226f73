#pragma once
// The bytes exchanged by an authentication handshake.

#include "Support/ArrayHolder.h"

namespace Velmo::Support
{
// A token passed by value is consumed by the callee; a token handed out belongs to the caller.
// The empty token has count 0 and no bytes.
using SecurityToken = ArrayHolder<unsigned char>;

// The credentials of the security library, opaque to callers; the credentials object that hands it out
// keeps owning it.
using CredentialHandle = void*;
} // namespace Velmo::Support
