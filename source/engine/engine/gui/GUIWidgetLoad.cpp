// Loading helpers shared by the widgets.

#include "engine/engine/gui/internal/GUIWidgetLoad.h"

#include <string>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"

namespace Engine::GUIWidgetLoad {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

} // namespace

void LogLoading(const GUIWindow& window, const wchar_t* method, bool started)
{
    // Checked first, so that a disabled log costs neither the line nor the calls that fill it.
    if (!s_log.IsEnabled(LogSeverity::INFO, LogLevel::L3))
        return;
    Log(s_log, LogSeverity::INFO, LogLevel::L3).Get() << method << L" ID: " << window.GetID() << L" "
                                                       << window.GetName()
                                                       << (started ? L": Loading started!" : L": Loading finished!");
}

// A prefab of the GUI system wins over a sub-window of that name in the scope, which is searched
// only when the system is absent or has none. Null comes back when prefabs are skipped, no PREFAB
// is given, nothing is found or the build budget is spent.
GUIWindow::Ptr FindPrefab(const GUIWindow& window, const XML::Node& node, bool skipPrefab, GUIWindow* scope)
{
    std::wstring name;
    // The skip flag is tested first, so the attribute is then not even read.
    if (skipPrefab || !node.GetAttribute(name, L"PREFAB"))
        return nullptr;
    GUISystem* system = window.GetGUISystem();
    GUIWindow::Ptr pattern = system != nullptr ? system->GetPrefab(name) : nullptr;
    if (!pattern && scope != nullptr)
        pattern = GUIWindowBuild::ChargeSearch([scope, &name] { return scope->FindSubWindow(name); });
    // The window's own load refuses further copies once the budget is spent, and says so.
    if (pattern && GUIWindowBuild::Exhausted())
        return nullptr;
    return pattern;
}

} // namespace Engine::GUIWidgetLoad
