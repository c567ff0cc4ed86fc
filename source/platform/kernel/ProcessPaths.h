#pragma once
// Stand-ins for GetModuleFileNameW and GetCurrentDirectoryW, in the engine's Windows path form
// (see PathConversion.h). Both are empty when the system cannot tell.

#include <string>

namespace Platform {

// The full path of the running executable, e.g. "Z:\usr\games\verdalune\verdalune".
std::wstring GetModuleFileName();

// The working folder without a trailing backslash, except for the root itself ("Z:\").
std::wstring GetCurrentDirectory();

} // namespace Platform
