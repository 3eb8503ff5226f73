#pragma once
// The Trino driver's hooks of the set-up entry: the model of a request is a PRDSNConfiguration, its dialog
// the main DSN dialog (PRMainDialog).

#include "DriverSupport/Resources/ConfigDSN.h"

namespace Velmo::Ravori
{
// in_singletonLock: the ODBC layer's environment lock (may be null).
DriverSupport::DSSetupHooks GetPRSetupHooks(Support::CriticalSection* in_singletonLock);
} // namespace Velmo::Ravori
