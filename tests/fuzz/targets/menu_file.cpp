// Menu files as the game loads them: a file found by LoadFiles and read by a menu manager on a GUI system that
// holds four windows "W0" to "W3" with the goals "ON" and "OFF", the text and GUI files it names
// served from memory; then every menu made active at a speed and at once, the menus updated,
// the history walked back and forth, events thrown, and each menu activated and deactivated
// alone; between them the windows are clicked, double-clicked, focused, made the input window
// and their texts changed, keys are typed and held (text entry), and the control
// "FUZZ_CONTROL" starts, holds and stops, over a few input frames. "W2" and "W3" take text.
// The input is cut at each "\n==>\n" into the menu file and files "1.xml", "2.xml", ...
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/InputControllerManager.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/input/KeyState.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "mahjongg/menus/Menu.h"
#include "mahjongg/menus/MenuManager.h"

namespace {

std::wstring Windows()
{
    std::wstring windows = L"<GUI>";
    for (int i = 0; i < 4; ++i) {
        const std::wstring options = i >= 2 ? L" OPTIONS=\"TEXT\"" : L"";
        windows += L"<WINDOW NAME=\"W" + std::to_wstring(i) +
                   L"\"><WINDOW_PARAMS><OPTION_GOALS><OPTION_GOAL NAME=\"TEXT\" CAN_CHANGE_TEXT=\"1\"/>"
                   L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"ON\" SPEED=\"2\"" + options +
                   L"/><ANIM_GOAL NAME=\"OFF\" SPEED=\"4\"" + options +
                   L"/></ANIM_GOALS><TEXT_PARAM TEXT=\"ab cd\"/></WINDOW_PARAMS></WINDOW>";
    }
    return windows + L"</GUI>";
}

// Keys typed and held, as the key plug-in sends them, editing keys included.
void TypeKeys(Engine::InputControllerManager& controls)
{
    Engine::KeyState& keys = *Engine::MyEngine::Instance().GetKeyState();
    for (const wchar_t c : std::wstring(L"x<-\" ")) {
        Engine::ProcessedList processed;
        controls.onKeyTyped(keys, c, processed);
    }
    using Key = Engine::VirtualKeyCode;
    for (const auto key : {Key::VKC_LEFT, Key::VKC_BACK, Key::VKC_HOME, Key::VKC_RIGHT, Key::VKC_DELETE, Key::VKC_END,
                           Key::VKC_RETURN, Key::VKC_UP}) {
        Engine::ProcessedList processed;
        controls.onKeyHold(keys, key, processed);
    }
}

// What a player does in an input frame: every window clicked with both buttons, double-clicked,
// focused and unfocused, made the input window, its text changed, keys typed into it; the input
// window given up; the control started, held and stopped.
void Play(Engine::GUISystem& gui, Engine::InputControl* control)
{
    ++Engine::InputFrameCounter;
    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    for (const auto& window : gui.GetWindows()) {
        gui.SetInputWindow(window);
        TypeKeys(controls);
        for (const auto action : {Engine::CursorAction::ACTION1, Engine::CursorAction::ACTION2}) {
            window->sigClick.emit(window.get(), action);
            window->sigDoubleClick.emit(window.get(), action);
        }
        window->sigFocusGained.emit(window.get());
        window->GetText().SignalTextChanged.emit(window.get());
        window->sigFocusLost.emit(window.get());
    }
    gui.SetInputWindow(nullptr);
    if (control == nullptr)
        return;
    Engine::ProcessedList processed;
    controls.NotifyControlStart(*control, processed);
    ++Engine::InputFrameCounter;
    controls.NotifyControlHold(*control, processed);
    controls.NotifyControlStop(*control, processed);
}

void Run(Fuzz::Bytes input)
{
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    files->Put(L"menu_fuzz.mnu", std::vector<std::uint8_t>(pieces.front().begin(), pieces.front().end()));
    files->PutNumbered(pieces, 8, {L".xml"});

    Engine::InputControllerManager& controls = *Engine::MyEngine::Instance().GetInputControllerManager();
    Engine::XML::Node controlFile;
    Engine::XML::NodeFile::Deserialize(
        controlFile, L"<INPUT><CONTROL NAME=\"FUZZ_CONTROL\"><KOMBO><KEYCOMBO>\"|VKC_A|\"</KEYCOMBO></KOMBO></CONTROL></INPUT>");
    controls.Load(controlFile);
    const std::shared_ptr<Engine::InputControl> control = controls.GetInputControl(L"FUZZ_CONTROL");

    Engine::GUISystem gui;
    Engine::XML::Node windows;
    Engine::XML::NodeFile::Deserialize(windows, Windows());
    gui.Load(windows);
    Menues::MenuManager manager(&gui);
    // The memory files answer a pattern that names the file exactly.
    manager.LoadFiles(L"menu_fuzz.mnu", 21);

    std::vector<std::wstring> names;
    for (const auto& menu : manager.GetAll())
        names.push_back(menu->GetName());
    for (const std::wstring& name : names) {
        manager.SetActiveMenu(name, 1.0);
        manager.Update(0.3);
        Play(gui, control.get());
        manager.Update(0.3);
        manager.SetActiveMenu(name, 0.0);
        Play(gui, control.get());
        manager.Update(0.3);
        manager.ThrowEvent(name);
    }
    for (const int steps : {-1, -2, 1, 5, -5}) {
        manager.UndoLastActiveMenu(steps, {}, -1.0);
        manager.Update(1.0);
    }
    if (!names.empty())
        manager.UndoLastActiveMenu(-1, {names.front()}, 0.0);
    for (const std::wstring& name : names) {
        manager.DeactivateMenu(name, 0.5);
        manager.ActivateMenu(name, -1.0);
    }
    manager.Update(2.0);

    const auto& history = manager.GetHistory();
    Fuzz::Check(manager.GetHistoryIndex() < static_cast<std::int32_t>(history.size()), "the history index lies in it");
    Fuzz::Check(manager.GetActiveMenuName().empty() || manager.HasMenu(manager.GetActiveMenuName()),
                "the active menu is registered");
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"menu_file", Run};

} // namespace
