// Lines typed into the debug console, key by key, run by the engine's console commands. The
// input is UTF-8 text; control characters stand for the editing keys (BS back, TAB complete,
// CR or LF run, DEL delete, ^B left, ^F right, ^P up, ^N down, ESC holds CTRL for the next
// key), every other character is typed. A last RETURN runs what is left on the line.
#include "engine/engine/resources/ConsoleCommandManager.h"
#include "engine/engine/core/ConsoleInput.h"
#include "engine/engine/core/ConsoleLineEditor.h"
#include "engine/engine/core/DebugConsoleWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "fuzz/FuzzTarget.h"
#include "platform/kernel/Clock.h"
#include "support/InertWindow.h"
#include "support/ModesRenderer.h"

namespace {

using Editor = Engine::ConsoleLineEditor;

// A window of the size the display asks for, on a 1280 x 1024 desktop.
class FuzzWindow final : public TestSupport::InertWindow {
public:
    explicit FuzzWindow(Engine::DisplayBaseParams& params) : InertWindow(L"FuzzWindow", &params) {}
    bool GetDesktopSize(cml::vector2i& usable, cml::vector2i& screen) override
    {
        usable = cml::vector2i(1280, 1001);
        screen = cml::vector2i(1280, 1024);
        return true;
    }
};

// The adapter modes of such a desktop, so the display's commands get as far as a mode change.
std::vector<Engine::DisplayMode> DesktopModes()
{
    std::vector<Engine::DisplayMode> modes;
    for (const auto& [width, height] : {std::pair(640, 480), std::pair(800, 600), std::pair(1024, 768),
                                        std::pair(1280, 1024)})
        modes.emplace_back(width, height, Engine::TextureFormat::XRGB8_U, 60.0);
    return modes;
}

// The engine's display with those back-ends, in a windowed 1024 x 768 at the start of every input.
void PrepareDisplay(Engine::Display& display)
{
    static const bool initialised = [&display] {
        display.InstallWindow(std::make_shared<FuzzWindow>(display.GetBaseParams()));
        display.InstallRenderer(std::make_shared<TestSupport::ModesRenderer>(DesktopModes()));
        return display.Init();
    }();
    Fuzz::Check(initialised, "the display starts on the fuzz back-ends");
    Engine::DisplayModeFullscreen start;
    start.fullscreen = false;
    start.format = Engine::TextureFormat::XRGB8_U;
    start.refreshRate = 60.0;
    display.GetBaseParams().onlyKnownResolutions = false;
    display.SetMode(start, false, false);
}

// An own history, drawn by an own console input, in front of the engine's commands.
struct Console {
    Console()
        : engine(Engine::MyEngine::Instance())
        , signals{inputMode, lineChanged, lineRemoved, lineAdded}
        , input(Engine::DebugConsoleWindow::Instance())
        , editor(signals, engine.GetConsoleCommandManager(), nullptr)
    {
        Engine::MyEngine::ResetForTests();
        // A typed E_SaveConfig must not write into the user's save folder.
        engine.GetInitParams().configFile.clear();
        PrepareDisplay(*engine.GetDisplay());
        input.ConnectToEngine(signals);
        editor.SwitchInput(true);
    }
    ~Console() { editor.ClearHistory(); }

    // Mode changes wait for no window.
    Platform::FakeClock clock;
    Engine::MyEngine& engine;
    SigSlot::signal1<const bool&> inputMode;
    SigSlot::signal1<Engine::TypedConsoleCommand*> lineChanged;
    SigSlot::signal1<Engine::TypedConsoleCommand*> lineRemoved;
    SigSlot::signal2<Engine::TypedConsoleCommand*, const int&> lineAdded;
    Engine::ConsoleSignals signals;
    Engine::ConsoleInput input;
    Editor editor;
};

std::uint32_t KeyOf(wchar_t character)
{
    switch (character) {
    case L'\b':
        return Editor::kBack;
    case L'\t':
        return Editor::kTab;
    case L'\r':
    case L'\n':
        return Editor::kReturn;
    case 0x7F:
        return Editor::kDelete;
    case 0x02:
        return Editor::kLeft;
    case 0x06:
        return Editor::kRight;
    case 0x10:
        return Editor::kUp;
    case 0x0E:
        return Editor::kDown;
    default:
        return 0;
    }
}

void Run(Fuzz::Bytes input)
{
    Console console;
    bool control = false;
    for (const wchar_t character : Fuzz::Text(input, 65001)) {
        if (character == 0x1B) {
            control = true;
        } else if (character < 0x20 || character == 0x7F) {
            if (const std::uint32_t key = KeyOf(character))
                console.editor.HoldKey(key, control);
            control = false;
        } else {
            console.editor.TypeCharacter(character);
        }
    }
    console.editor.HoldKey(Editor::kReturn, false);
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"console_line", Run};

} // namespace
