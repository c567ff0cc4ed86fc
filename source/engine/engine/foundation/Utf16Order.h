#pragma once
// Names sort by their UTF-16 code units, as the system's stored files and listings expect.
// A wide string here holds code points, so a character above U+FFFF sorts as its surrogate pair
// would: after U+D7FF but before U+E000.

#include <string_view>

namespace Engine {

// Negative, zero or positive as `a` sorts before, with or after `b`; a proper prefix sorts first.
int CompareUtf16(std::wstring_view a, std::wstring_view b);

struct Utf16Less {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return CompareUtf16(a, b) < 0; }
};

} // namespace Engine
