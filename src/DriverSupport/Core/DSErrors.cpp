#include "DriverSupport/Core/DSErrors.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogger.h"
#include "Support/Exceptions/ExceptionTrace.h"

namespace Velmo::DriverSupport
{
Support::velmo_wstring GetErrorMessageText(const Support::ErrorException& in_exception)
{
    try
    {
        if (nullptr == DSI::DSIDriverSingleton::GetInstance())
            return Support::velmo_wstring::GetEmptyString();
        return DSI::GetExceptionLogText(in_exception, "en-US");
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        return in_exception.ToString();
    }
}
} // namespace Velmo::DriverSupport
