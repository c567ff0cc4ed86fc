/*
 * Turns XML nodes into plain search conditions; no window is tested here. A search reads its own
 * flags and then builds one condition per child node. Attributes that are not found leave the
 * struct defaults standing, so an empty node yields a condition that tests nothing.
 */
#include "engine/engine/gui/GUIWindowSearch.h"

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TriState.h"

namespace Engine {

namespace {

void ReadTest(const XML::Node& node, const wchar_t* key, std::int32_t& test)
{
    if (std::wstring text; node.GetAttribute(text, key))
        test = TriState::FromString(text);
}

void ReadText(const XML::Node& node, const wchar_t* key, std::int32_t mode, std::int32_t& modeOut,
              std::wstring& textOut)
{
    // Called twice on the same outputs for a pair of keys. With "NAME_IS" a and "NAME_IS_NOT" b,
    // the second call replaces both, leaving mode -1 and text b.
    if (node.GetAttribute(textOut, key))
        modeOut = mode;
}

} // namespace

GUIWindowSearchParam GUIWindowSearchParam::FromNode(const XML::Node& node)
{
    GUIWindowSearchParam param;
    ReadTest(node, L"VISIBLE", param.visible);
    ReadTest(node, L"ENABLED", param.enabled);
    ReadTest(node, L"IGNORESINPUT", param.takesInput);
    ReadTest(node, L"INBLENDANIMGOAL", param.blending);
    ReadTest(node, L"HASFOCUS", param.focus);
    ReadTest(node, L"HASSUBWINDOWS", param.hasSubWindows);
    ReadText(node, L"NAME_INCLUDES", 1, param.namePartMode, param.namePart);
    ReadText(node, L"NAME_EXCLUDES", -1, param.namePartMode, param.namePart);
    ReadText(node, L"NAME_IS", 1, param.nameMode, param.name);
    ReadText(node, L"NAME_IS_NOT", -1, param.nameMode, param.name);
    node.GetAttribute(param.recursive, L"REKURSIV");
    node.GetAttribute(param.all, L"AND");
    node.GetAttribute(param.invert, L"INVERT");
    return param;
}

GUIWindowSearchParam GUIWindowSearchParam::ByName(const std::wstring& name, bool equal, bool recursive)
{
    // The other tests stay at 0, and all stays true, so they count as passed and the name alone
    // decides.
    GUIWindowSearchParam param;
    param.nameMode = equal ? 1 : -1;
    param.name = name;
    param.recursive = recursive;
    return param;
}

GUIWindowSearch GUIWindowSearch::FromNode(const XML::Node& node)
{
    GUIWindowSearch search;
    node.GetAttribute(search.all, L"AND");
    node.GetAttribute(search.invert, L"INVERT");
    for (const XML::Node* child : node.GetChildren(L"SEARCH_PARAM"))
        search.params.push_back(GUIWindowSearchParam::FromNode(*child));
    return search;
}

} // namespace Engine
