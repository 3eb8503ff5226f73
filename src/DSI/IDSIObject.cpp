#include "DSI/IConnection.h"
#include "DSI/IDSIObject.h"
#include "DSI/IStatement.h"

namespace Velmo::DSI
{
IDSIObject::~IDSIObject() = default;
IConnection::~IConnection() = default;
IStatement::~IStatement() = default;
} // namespace Velmo::DSI
