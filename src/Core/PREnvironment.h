#pragma once
// The Trino driver's environment: it makes the Trino connections, with or without the user's local
// credentials.

#include "DSI/DSIEnvironment.h"

namespace Velmo::Ravori
{
class PRDriver;

class PREnvironment : public DSI::DSIEnvironment
{
  public:
    explicit PREnvironment(PRDriver* in_driver);
    ~PREnvironment() override;

    // The credentials are borrowed: the ODBC connection owns them and outlives the DSI connection.
    Support::AutoPtr<DSI::IConnection> CreateConnection(Support::ICredentials* in_credentials) override;
    Support::AutoPtr<DSI::IConnection> CreateConnection() override;
};
} // namespace Velmo::Ravori
