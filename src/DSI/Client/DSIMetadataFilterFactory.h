#pragma once
// Makes the restriction filters of a catalog function for a connection (one factory per connection, made by
// DSIConnection::CreateMetadataFilterFactory).

namespace Velmo::DSI
{
class DSIMetadataFilterFactory
{
  public:
    virtual ~DSIMetadataFilterFactory() = default;
};
} // namespace Velmo::DSI
