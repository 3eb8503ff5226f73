#pragma once
// Makes credentials of one security library.

#include "Support/AutoPtr.h"
#include "Support/Security/ICredentials.h"
#include "Support/Security/SecurityToken.h"

namespace Velmo::Support
{
class ICredentialFactory
{
  public:
    virtual ~ICredentialFactory() = default;

    // Credentials of the current user for client use; acquired on first use, so failures appear then.
    virtual AutoPtr<ICredentials> GetLocalCredentials() = 0;

    // One step of accepting a peer: consumes its token and fills out_replyToken (emptied when there is no
    // reply). Null while the exchange needs another token; the peer's credentials once it is complete.
    virtual AutoPtr<ICredentials> GetAuthenticatedCredentials(SecurityToken in_peerToken,
                                                              SecurityToken& out_replyToken) = 0;
};
} // namespace Velmo::Support
