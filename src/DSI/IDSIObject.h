#pragma once
// What the DSI environment, connection and statement have in common: their message source and the listener
// that receives their warnings (the ODBC layer installs its diagnostics manager there).

#include "Support/SharedPtr.h"

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::DSI
{
using Support::SharedPtr;

class DSIMessageSource;

class IDSIObject
{
  public:
    virtual ~IDSIObject();

    // A shared reference to the driver's message source.
    virtual Support::SharedPtr<DSIMessageSource> GetMessageSource() = 0;

    // Not owned; null until set.
    virtual Support::IWarningListener* GetWarningListener() = 0;
    virtual void SetWarningListener(Support::IWarningListener* in_listener) = 0;
};
} // namespace Velmo::DSI
