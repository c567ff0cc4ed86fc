#pragma once
// What the widgets' Load share: the template a widget node's "PREFAB" names.

#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine::GUIWidgetPrefab {

// The GUI system's template of that name, else the scope's sub-window of that name; empty
// without the attribute, when neither has it, or once the load may make nothing more.
inline GUIWindow::Ptr Find(const GUIWindow& widget, const XML::Node& node, GUIWindow* prefabScope)
{
    std::wstring name;
    if (!node.GetAttribute(name, L"PREFAB"))
        return nullptr;
    GUIWindow::Ptr pattern = widget.GetGUISystem() != nullptr ? widget.GetGUISystem()->GetPrefab(name) : nullptr;
    if (!pattern && prefabScope != nullptr)
        pattern = prefabScope->FindSubWindow(name);
    if (pattern.get() == &widget || GUIWindowBuild::Exhausted())
        return nullptr;
    return pattern;
}

} // namespace Engine::GUIWidgetPrefab
