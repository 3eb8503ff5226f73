#pragma once
// Describes the value layouts of the types a driver uses, for code that handles raw values generically.
// Bound to its driver (not owned).

#include "DSI/TypeDescriptor.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::DSI
{
class IDriver;

class DSITypeDescriptorSource
{
  public:
    explicit DSITypeDescriptorSource(IDriver* in_driver) : m_driver(in_driver) {}
    virtual ~DSITypeDescriptorSource();

    // The driver's version text (driver property 5).
    virtual Support::velmo_wstring GetDriverVersion();

    // The layout of a standard SQL type (TypeDescriptor::GetDescriptorForStandardType).
    virtual TypeDescriptor GetDescriptor(const Support::SqlTypeMetadata& in_metadata);

  private:
    IDriver* m_driver;
};
} // namespace Velmo::DSI
