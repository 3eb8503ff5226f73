#pragma once
// Tables that the configuration readers fill: keys found whatever their letter case.

#include "Support/CaseInsensitiveWStringLess.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/Variant.h"

#include <map>

namespace Velmo::Support
{
// Key to value; build it with CaseInsensitiveWStringLess(mode), mode 0 or 1.
using ConfigurationMap = std::map<velmo_wstring, Variant, CaseInsensitiveWStringLess>;

// Section name to its keys; every inner map carries the mode of the outer one.
using SectionMap = std::map<velmo_wstring, ConfigurationMap, CaseInsensitiveWStringLess>;
} // namespace Velmo::Support
