#pragma once
// Reading the menu files' attributes.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindowSearch.h"

namespace Menues::Internal {

// A switch that is on only when the attribute is there and true ("CLEAR_..." keys).
inline bool IsSet(const Engine::XML::Node& node, const wchar_t* key)
{
    bool set = false;
    node.GetAttribute(set, key);
    return set;
}

// The windows the first "GUIWINDOWS" child names, each a name or a '|' path found at any depth,
// appended in the order found.
inline void FindNamedWindows(const Engine::XML::Node& node, Engine::GUISystem* gui,
                             std::vector<std::shared_ptr<Engine::GUIWindow>>& windows)
{
    const Engine::XML::Node* list = node.GetChild(L"GUIWINDOWS");
    if (list == nullptr || gui == nullptr)
        return;
    std::vector<std::wstring> names;
    list->ForEachProperty(names);
    for (const std::wstring& name : names)
        gui->FindWindows(windows, Engine::GUIWindowSearchParam::ByName(name, true, true));
}

// Numbers that scale times and speeds: a value that is not finite would make every blend and
// delay of a screen undefined, so it is refused and the default kept.
// False, leaving the value, when the attribute is missing; a value that is not a finite number
// is refused with a warning naming the key and the method.
template <class Number>
bool GetFiniteAttribute(const Engine::XML::Node& node, Number& value, const std::wstring& key,
                        const Engine::LogSource& log, const wchar_t* method)
{
    Number read = value;
    if (!node.GetAttribute(read, key))
        return false;
    if (!std::isfinite(static_cast<double>(read))) {
        Engine::Log(log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << method << L" " << key << L" is not a finite number: default kept";
        return false;
    }
    value = read;
    return true;
}

} // namespace Menues::Internal
