#pragma once
// Reading the tutorial files' keys.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/tutorials/TutorialManager.h"

namespace Tutorial::Internal {

// Arrows and actions one list of a page may hold, prefab copies included: pages that copy
// each other would otherwise grow without end.
inline constexpr std::size_t kMaxListEntries = 32;

// The window of a name or '|' path; empty when there is none or no GUI system.
inline std::shared_ptr<Engine::GUIWindow> FindWindow(const TutorialManager* manager, const std::wstring& name)
{
    Engine::GUISystem* gui = manager != nullptr ? manager->GetGUISystem() : nullptr;
    if (gui == nullptr || name.empty())
        return {};
    return gui->FindWindow(name);
}

// The windows the texts of the first "GUIWINDOWS" child name, in order; names that find
// nothing are dropped.
inline void AppendNamedWindows(const TutorialManager* manager, const Engine::XML::Node& node,
                               std::vector<std::shared_ptr<Engine::GUIWindow>>& windows)
{
    const Engine::XML::Node* list = node.GetChild(L"GUIWINDOWS");
    if (list == nullptr)
        return;
    std::vector<std::wstring> names;
    list->ForEachProperty(names);
    for (const std::wstring& name : names) {
        if (windows.size() >= kMaxListEntries)
            return;
        if (std::shared_ptr<Engine::GUIWindow> window = FindWindow(manager, name))
            windows.push_back(std::move(window));
    }
}

// Two floats split at blanks; a missing second value repeats the first (relative keys) or is 0
// (absolute keys). False, leaving the pair, without the key or with a value that is no finite
// number (refused with a warning).
inline bool ReadPair(const Engine::XML::Node& node, const std::wstring& key, cml::vector2f& pair, bool repeat)
{
    std::array<float, 2> values{pair[0], pair[1]};
    if (!node.GetFloatValues(key, values, !repeat))
        return false;
    pair = cml::vector2f(values[0], values[1]);
    return true;
}

// The number of values of a key split at blanks (0 without it).
inline std::size_t CountValues(const Engine::XML::Node& node, const std::wstring& key)
{
    const Engine::XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return 0;
    return Engine::XML::ValueList(attribute->GetText(), L' ').Size();
}

// The window blends to the goal at the speed at once, dropping its waiting requests.
inline void BlendTo(const std::shared_ptr<Engine::GUIWindow>& window, const std::wstring& goal, float speed)
{
    if (window == nullptr)
        return;
    Engine::AnimGoalRequest request(goal, speed, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window->BlendToAnimGoal(request);
}

} // namespace Tutorial::Internal
