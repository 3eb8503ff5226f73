#pragma once

namespace Velmo::Support
{
// Identifies the driver library: an address inside it, null for none. The settings readers resolve a relative
// INI file name against the library's directory when a handle is set; the readers live in the driver library
// themselves, so that directory is GetModuleDirectory().
using ModuleHandle = const void*;
} // namespace Velmo::Support
