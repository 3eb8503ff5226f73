#include "DSI/DSITypeDescriptorSource.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/IDriver.h"

namespace Velmo::DSI
{
DSITypeDescriptorSource::~DSITypeDescriptorSource() = default;

Support::velmo_wstring DSITypeDescriptorSource::GetDriverVersion()
{
    return m_driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue();
}

TypeDescriptor DSITypeDescriptorSource::GetDescriptor(const Support::SqlTypeMetadata& in_metadata)
{
    return TypeDescriptor::GetDescriptorForStandardType(in_metadata);
}
} // namespace Velmo::DSI
