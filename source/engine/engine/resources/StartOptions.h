#pragma once

#include <map>
#include <string>

namespace Engine {

// The command line's options, key -> value. Keys are case-sensitive and sorted by code unit, so
// the subsystems that read them see "MAX_FPS" before "MAX_FPS_INPUT".
using StartOptions = std::map<std::wstring, std::wstring>;

} // namespace Engine
