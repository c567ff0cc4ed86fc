#pragma once
// A GUI system with plain windows whose goals blend at known speeds, a menu manager on it fed
// from menu-file text, and what the manager signalled.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/menus/Menu.h"
#include "mahjongg/menus/MenuManager.h"

namespace MenuTest {

using GUITest::Parse;

// A window whose goal ON blends at the given speed (1 / speed seconds at menu speed 1) and whose
// goal OFF at the same speed.
inline std::wstring Window(const std::wstring& name, double speed = 1.0, const std::wstring& inside = {})
{
    const std::wstring s = std::to_wstring(speed);
    return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"FULL\">"
           L"<RELATIV L=\"0\" T=\"0\" R=\"1\" B=\"1\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS>"
           L"<ANIM_GOAL NAME=\"ON\" SHAPE=\"FULL\" SPEED=\"" + s + L"\"/>"
           L"<ANIM_GOAL NAME=\"OFF\" SHAPE=\"FULL\" SPEED=\"" + s + L"\"/>"
           L"</ANIM_GOALS></WINDOW_PARAMS>" + inside + L"</WINDOW>";
}

// A menu GUI over the window with goals IN (ON) and OUT (OFF); extra goal attributes apply to
// both, extra text goes inside the GUI.
inline std::wstring Gui(const std::wstring& window, const std::wstring& goalKeys = {},
                        const std::wstring& guiKeys = {}, const std::wstring& inside = {})
{
    return L"<GUI " + guiKeys + L" DEFAULT_GOAL_ACTIVATE=\"IN\" DEFAULT_GOAL_DEACTIVATE=\"OUT\"><GUIWINDOWS>\"|" +
           window + L"|\"</GUIWINDOWS><GUI_GOAL ALIAS=\"IN\" ANIM_GOAL=\"ON\" " + goalKeys +
           L"/><GUI_GOAL ALIAS=\"OUT\" ANIM_GOAL=\"OFF\" " + goalKeys + L"/>" + inside + L"</GUI>";
}

struct Signals : SigSlot::has_slots {
    std::vector<std::wstring> changed;
    std::vector<std::wstring> activated;
    std::vector<std::wstring> events;
    bool veto = false;

    int onChanged(const std::wstring& now, const std::wstring& old)
    {
        changed.push_back(old + L">" + now);
        return 0;
    }
    int onRequest(const std::wstring&, const std::wstring&, bool& allow)
    {
        if (veto)
            allow = false;
        return 0;
    }
    int onActivated(const std::wstring& name)
    {
        activated.push_back(name);
        return 0;
    }
    int onEvent(const std::wstring& event)
    {
        events.push_back(event);
        return 0;
    }
};

struct MenuScreen {
    // The windows go into the GUI system first, as a menu file's GUI_FILE would bring them.
    explicit MenuScreen(const std::wstring& windows = {})
    {
        if (!windows.empty())
            gui.Load(Parse(L"<GUI>" + windows + L"</GUI>"));
        manager = std::make_shared<Menues::MenuManager>(&gui);
        manager->SignalMenuChanged.connect(&signals, &Signals::onChanged);
        manager->SignalMenuChangeRequest.connect(&signals, &Signals::onRequest);
        manager->SignalMenuActivatedName.connect(&signals, &Signals::onActivated);
        manager->SignalMenuEvent.connect(&signals, &Signals::onEvent);
    }
    void Load(const std::wstring& menuFile) { manager->Load(Parse(menuFile)); }
    std::shared_ptr<Engine::GUIWindow> Find(const std::wstring& name) const { return gui.FindWindow(name); }
    // The goal the window was last sent, at once or as a blend.
    std::wstring Requested(const std::wstring& window) const { return Find(window)->GetActiveRequest().goal; }
    std::vector<std::wstring> HistoryNames() const
    {
        std::vector<std::wstring> names;
        for (const auto& menu : manager->GetHistory())
            names.push_back(menu->GetName());
        return names;
    }

    Engine::GUISystem gui;
    std::shared_ptr<Menues::MenuManager> manager;
    Signals signals;
};

} // namespace MenuTest
