#pragma once
// Credentials of one identity, able to start security contexts.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Security/IExecutable.h"
#include "Support/Security/ISecurityContext.h"

#include <cstdint>

namespace Velmo::Support
{
class ICredentials
{
  public:
    virtual ~ICredentials() = default;

    // A new client context for in_targetName that uses the credentials of in_userPrincipalName.
    virtual AutoPtr<ISecurityContext> GetSecurityContext(const velmo_wstring& in_userPrincipalName,
                                                         const velmo_wstring& in_targetName) = 0;

    // A new client context for in_targetName with the default credentials.
    virtual AutoPtr<ISecurityContext> GetSecurityContext(const velmo_wstring& in_targetName) = 0;

    virtual velmo_wstring GetName() = 0;

    // Runs in_executable under the identity of these credentials and returns its result.
    virtual std::int32_t ExecuteAs(IExecutable& in_executable) = 0;
};
} // namespace Velmo::Support
