#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

namespace XML {
class Node;
}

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

    // A "SEARCH_PARAM" node: "VISIBLE", "ENABLED", "IGNORESINPUT", "INBLENDANIMGOAL", "HASFOCUS",
    // "HASSUBWINDOWS" (TriState names or numbers), "NAME_INCLUDES" then "NAME_EXCLUDES", "NAME_IS"
    // then "NAME_IS_NOT" (the later of a pair wins), "REKURSIV", "AND", "INVERT".
    static GUIWindowSearchParam FromNode(const XML::Node& node);
    // Only the name test: equal to the name, or (equal false) different from it.
    static GUIWindowSearchParam ByName(const std::wstring& name, bool equal, bool recursive);
};

// A list of conditions with its own "AND" and "INVERT".
struct GUIWindowSearch {
    std::vector<GUIWindowSearchParam> params;
    bool all = true;
    bool invert = false;

    // "AND" and "INVERT", then one condition per "SEARCH_PARAM" child in order.
    static GUIWindowSearch FromNode(const XML::Node& node);
};

} // namespace Engine
