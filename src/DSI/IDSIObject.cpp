#include "DSI/IConnection.h"
#include "DSI/IDSIObject.h"

namespace Velmo::DSI
{
IDSIObject::~IDSIObject() = default;
IConnection::~IConnection() = default;
} // namespace Velmo::DSI
