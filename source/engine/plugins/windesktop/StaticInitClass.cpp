#include "engine/plugins/windesktop/StaticInitClass.h"

#include <memory>

#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/TextMacros.h"
#include "engine/plugins/windesktop/WinDesktopWindow.h"

namespace WinDesktop {

StaticInitClass::StaticInitClass(Engine::MyEngine& engine)
    : m_engine(engine)
{
    Engine::Display& display = *engine.GetDisplay();
    m_window = std::make_shared<WinDesktopWindow>(&engine, display.GetBaseParams());
    m_window->SetTitleExpander([](const std::wstring& title) { return Engine::ExpandTextMacros(title); });
    m_window->SetQuitHandler([&engine](std::int32_t exitCode) { engine.Stop(exitCode); });
    display.InstallWindow(m_window);
}

StaticInitClass::~StaticInitClass()
{
    // A manager the engine has already dropped took the back-end with it.
    try {
        m_engine.GetDisplay()->UninstallWindow(m_window);
    } catch (const Engine::error&) {
    }
}

} // namespace WinDesktop
