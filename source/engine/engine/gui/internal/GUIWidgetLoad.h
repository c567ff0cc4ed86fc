#pragma once
// What the widgets' loaders share: their start and end lines and the lookup of their template.

#include "engine/engine/gui/GUIWindow.h"

namespace Engine::GUIWidgetLoad {

// "<method> ID: <id> <name>: Loading started!" (or "finished!") as an information line of the
// window log, when that log writes such lines.
void LogLoading(const GUIWindow& window, const wchar_t* method, bool started);

// The node's "PREFAB" (unless skipped): the GUI system's template of that name, else the scope's
// sub-window of that name. Empty when neither has one, and once the load has made as much as it
// may (the copy would exceed its budget).
GUIWindow::Ptr FindPrefab(const GUIWindow& window, const XML::Node& node, bool skipPrefab, GUIWindow* scope);

} // namespace Engine::GUIWidgetLoad
