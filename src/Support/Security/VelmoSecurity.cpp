#include "Support/Security/VelmoSecurity.h"

#include "Support/Security/VelmoCredentialFactory.h"

namespace Velmo::Support
{
VelmoSecurity::VelmoSecurity() : m_securityApi(new SSPIWrapper) {}

VelmoSecurity::~VelmoSecurity() = default;

AutoPtr<ICredentialFactory> VelmoSecurity::CreateCredentialFactory(ILogger* in_log)
{
    return AutoPtr<ICredentialFactory>(new VelmoCredentialFactory(in_log, m_securityApi.Get()));
}
} // namespace Velmo::Support
