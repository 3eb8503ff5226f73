#pragma once
// CriticalSectionLock lives beside the lock it guards.
#include "Support/PlatformAbstraction/CriticalSection.h"
