#include "Core/PREnvironment.h"

#include "Core/PRConnection.h"
#include "Core/PRDriver.h"
#include "Support/Logging.h"

namespace Velmo::Ravori
{
namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PREnvironment";
} // namespace

PREnvironment::PREnvironment(PRDriver* in_driver) : DSIEnvironment(in_driver)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "PREnvironment");
}

PREnvironment::~PREnvironment() = default;

Support::AutoPtr<DSI::IConnection> PREnvironment::CreateConnection(Support::ICredentials* in_credentials)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "CreateConnection");
    return Support::AutoPtr<DSI::IConnection>(new PRConnection(this, in_credentials));
}

Support::AutoPtr<DSI::IConnection> PREnvironment::CreateConnection()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "CreateConnection");
    return Support::AutoPtr<DSI::IConnection>(new PRConnection(this, nullptr));
}
} // namespace Velmo::Ravori
