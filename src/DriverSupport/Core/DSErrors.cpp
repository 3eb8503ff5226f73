#include "DriverSupport/Core/DSErrors.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IDriver.h"
#include "Support/Exceptions/ExceptionTrace.h"

namespace Velmo::DriverSupport
{
Support::velmo_wstring GetErrorMessageText(const Support::ErrorException& in_exception)
{
    try
    {
        DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
        if (nullptr == driver)
            return Support::velmo_wstring::GetEmptyString();
        const Support::SharedPtr<DSI::DSIMessageSource> source = driver->GetMessageSource();
        return in_exception.GetMessageText(source.Get(), "en-US");
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return in_exception.ToString();
    }
}
} // namespace Velmo::DriverSupport
