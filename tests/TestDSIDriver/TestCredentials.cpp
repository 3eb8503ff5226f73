#include "TestDSIDriver/TestCredentials.h"

#include "Support/Exceptions/SupportException.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "Tools/Trace.h"

namespace Velmo::TestDSIDriver
{
using namespace Support;

TestCredentials::TestCredentials()
{
    TestDSIDriverControl::AppendCall("TestCredentials::TestCredentials");
}

TestCredentials::~TestCredentials()
{
    TestDSIDriverControl::AppendCall("TestCredentials::~TestCredentials");
}

AutoPtr<ISecurityContext> TestCredentials::GetSecurityContext(const velmo_wstring&, const velmo_wstring&)
{
    VELMO_THROW(SupportException(VE_ERR_NO_SECURITY_API));
}

AutoPtr<ISecurityContext> TestCredentials::GetSecurityContext(const velmo_wstring&)
{
    VELMO_THROW(SupportException(VE_ERR_NO_SECURITY_API));
}

velmo_wstring TestCredentials::GetName()
{
    return velmo_wstring(u"test-user");
}

std::int32_t TestCredentials::ExecuteAs(IExecutable& in_executable)
{
    return in_executable.Execute();
}

AutoPtr<ICredentials> TestCredentialFactory::GetLocalCredentials()
{
    if (!m_hasSecurityApi)
        VELMO_THROW(SupportException(VE_ERR_NO_SECURITY_API));
    return AutoPtr<ICredentials>(new TestCredentials());
}

AutoPtr<ICredentials> TestCredentialFactory::GetAuthenticatedCredentials(SecurityToken, SecurityToken&)
{
    VELMO_THROW(SupportException(VE_ERR_NO_SECURITY_API));
}
} // namespace Velmo::TestDSIDriver
