#pragma once
// Wide names and paths of ASCII letters as narrow text, for a failure's trace.

#include <string>
#include <string_view>

namespace TestSupport {

inline std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

} // namespace TestSupport
