#pragma once
// One client side of an authentication handshake with a service.

#include "Support/Security/SecurityToken.h"

namespace Velmo::Support
{
// Not started until the first GetToken or UpdateToken; the request flags start false and may be set only
// before that (afterwards the implementations throw VE_ERR_SEC_CONTEXT_IN_PROGRESS).
class ISecurityContext
{
  public:
    virtual ~ISecurityContext() = default;

    // The first token to send; the same as UpdateToken with an empty token.
    virtual SecurityToken GetToken() = 0;

    // Consumes the peer's token and returns the next token to send, empty when nothing more is to be sent.
    virtual SecurityToken UpdateToken(SecurityToken in_peerToken) = 0;

    virtual void SetRequestMutualAuthentication(bool in_request) = 0;
    virtual bool GetRequestMutualAuthentication() const = 0;
    virtual void SetRequestDelegation(bool in_request) = 0;
    virtual bool GetRequestDelegation() const = 0;
};
} // namespace Velmo::Support
