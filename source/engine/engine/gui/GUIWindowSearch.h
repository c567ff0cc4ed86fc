#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// One condition of a window search. The tests hold TriState values as integers: 0 untested,
// 1 must hold, any other value must not hold. An untested item counts as the condition's "AND".
struct GUIWindowSearchParam {
    std::int32_t visible = 0;
    std::int32_t enabled = 0;
    // 1 selects windows that take input, other values windows that ignore it.
    std::int32_t takesInput = 0;
    std::int32_t blending = 0;
    std::int32_t focus = 0;
    std::int32_t hasSubWindows = 0;
    // 1: the name contains namePart ("NAME_INCLUDES"); -1: it does not ("NAME_EXCLUDES").
    std::int32_t namePartMode = 0;
    std::wstring namePart;
    // 1: the name is name ("NAME_IS"); -1: it is not ("NAME_IS_NOT").
    std::int32_t nameMode = 0;
    std::wstring name;
    bool recursive = true;
    bool all = true;
    bool invert = false;
};

// A list of conditions with its own "AND" and "INVERT".
struct GUIWindowSearch {
    std::vector<GUIWindowSearchParam> params;
    bool all = true;
    bool invert = false;
};

} // namespace Engine
