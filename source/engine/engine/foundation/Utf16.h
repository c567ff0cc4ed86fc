#pragma once
// Names sort by their UTF-16 code units, as the system's stored files and listings expect.
// A wide string here holds code points, so a character above U+FFFF sorts as its surrogate pair
// would: after U+D7FF but before U+E000.

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

// Negative, zero or positive as `a` sorts before, with or after `b`; a proper prefix sorts first.
int CompareUtf16(std::wstring_view a, std::wstring_view b);

// Appends the text's UTF-16LE bytes: a character above U+FFFF as its surrogate pair. A value
// above U+10FFFF is no character and has no UTF-16 form; it is written as U+FFFD.
void AppendUtf16LE(std::vector<std::uint8_t>& bytes, std::wstring_view text);

struct Utf16Less {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return CompareUtf16(a, b) < 0; }
};

} // namespace Engine
