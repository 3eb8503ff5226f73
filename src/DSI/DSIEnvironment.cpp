#include "DSI/DSIEnvironment.h"

#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::DSI
{
using Support::CriticalSectionLock;

DSIEnvironment::DSIEnvironment(IDriver* in_driver) : m_driver(in_driver)
{
    VELMO_ASSERT(in_driver);
    SetProperty(DSI_ENV_OUTPUT_NTS, AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(1)));
    SetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS,
                AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(0)));
    SetProperty(DSI_ENV_ODBC_VERSION, AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(3)));
    SetProperty(DSI_ENV_APPLICATION_KEY, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                             velmo_wstring::GetEmptyString())));
    SetProperty(DSI_ENV_PRIVATE_DRIVER_LOCATION, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                                     velmo_wstring::GetEmptyString())));
}

DSIEnvironment::~DSIEnvironment() = default;

SharedPtr<DSIMessageSource> DSIEnvironment::GetMessageSource()
{
    return m_driver->GetMessageSource();
}

Support::IWarningListener* DSIEnvironment::GetWarningListener()
{
    return m_warningListener;
}

void DSIEnvironment::SetWarningListener(Support::IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

AutoPtr<IConnection> DSIEnvironment::CreateConnection(Support::ICredentials* /*in_credentials*/)
{
    ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

Support::ILogger* DSIEnvironment::GetLog()
{
    return m_driver->GetDriverLog();
}

IDriver* DSIEnvironment::GetParentDriver()
{
    return m_driver;
}

AttributeData* DSIEnvironment::GetProperty(std::int32_t in_key)
{
    CriticalSectionLock lock(m_lock);
    return GetStoredProperty(m_properties, in_key, u"DSIEnvPropNotFound");
}

void DSIEnvironment::SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    CriticalSectionLock lock(m_lock);
    if ((DSI_ENV_OUTPUT_NTS == in_key) && (nullptr != FindProperty(m_properties, in_key)))
    {
        // Null-terminated output can be confirmed but never switched off.
        if (0 == ReadIntegerValue(*in_value))
        {
            VELMO_THROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::DSI_ERROR,
                                                velmo_wstring(u"EnvAttrOutputNtsNotSupported")));
        }
        return;
    }
    StoreProperty(m_properties, in_key, std::move(in_value));
}
} // namespace Velmo::DSI
