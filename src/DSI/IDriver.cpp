#include "DSI/IDriver.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSITypeDescriptorSource.h"
#include "DSI/ODBCSemantics.h"
#include "Tools/Trace.h"

#include <unistd.h>

namespace Velmo::DSI
{
namespace
{
bool IsOne(IDriver& in_driver, std::int32_t in_key)
{
    return 1 == in_driver.GetProperty(in_key)->GetUInt32Value();
}
} // namespace

IDriver::~IDriver()
{
    // Only an empty directory goes: never a tree.
    if (!m_tempDirectory.IsEmpty() && (0 != ::rmdir(m_tempDirectory.GetAsUTF8().c_str())))
        VELMO_TRACE(1, "rmdir(%s) failed", m_tempDirectory.GetAsUTF8().c_str());
}

bool IDriver::IsKeepNumStringLeadingZero()
{
    return IsOne(*this, DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO);
}

bool IDriver::IsTruncateNumStringZero()
{
    return IsOne(*this, DSI_DRIVER_TRUNCATE_NUMSTRING_ZERO);
}

bool IDriver::IsPadLeadingIntervalField()
{
    return IsOne(*this, DSI_DRIVER_PAD_LEADING_INTERVAL_FIELD);
}

bool IDriver::IsKeepTimestampStringFractionZero()
{
    return IsOne(*this, DSI_DRIVER_KEEP_TIMESTAMPSTRING_FRACTION_ZERO);
}

bool IDriver::IsKeepTimeStringFractionZero()
{
    return IsOne(*this, DSI_DRIVER_KEEP_TIMESTRING_FRACTION_ZERO);
}

AutoPtr<ODBCSemantics> IDriver::CreateODBCSemantics()
{
    return AutoPtr<ODBCSemantics>(new ODBCSemantics());
}

AutoPtr<DSITypeDescriptorSource> IDriver::CreateTypeDescriptorSource()
{
    return AutoPtr<DSITypeDescriptorSource>(new DSITypeDescriptorSource(this));
}

velmo_wstring IDriver::GetTempDirectory()
{
    return m_tempDirectory;
}

DriverEventHandler IDriver::GetEventHandler()
{
    return nullptr;
}
} // namespace Velmo::DSI
