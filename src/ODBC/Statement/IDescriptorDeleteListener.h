#pragma once
// Told by an explicitly allocated application descriptor that it is being freed: a statement that uses it
// falls back to its own implicit descriptor.

namespace Velmo::ODBC
{
class AppDescriptor;

class IDescriptorDeleteListener
{
  public:
    virtual ~IDescriptorDeleteListener() = default;
    virtual void DropDescriptor(AppDescriptor* in_descriptor) = 0;
};
} // namespace Velmo::ODBC
