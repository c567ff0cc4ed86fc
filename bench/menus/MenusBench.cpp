// The menu manager's own work, on a GUI system without a renderer:
//   - LoadFiles of the bundled content's menu files ("menu*.mnu") and the GUI files they name
//     with their textures, read from memory, on a renderer without a device whose textures are
//     decoded into memory: budget 20 ms;
//   - SetActiveMenu between two screens of 40 windows each, at speed 1 (every window blends):
//     budget 100 us;
//   - MenuManager::Update over 20 menus while a change is pending on the screens: budget 20 us;
//   - one menu update checking 300 armed click triggers in a new input frame: budget 50 us;
//   - a click through a trigger to an action whose three children play a sound, throw an event
//     and change the screen: budget 200 us;
//   - a "CHANGE_SEND_INPUT" start over 50 input candidates, beyond the GUISystem::StepInputWindow
//     it makes: budget 10 us.
// Medians of rounds, wall time.

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/InputFrameCounter.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/TriState.h"
#include "mahjongg/menus/IMenuActionChild.h"
#include "mahjongg/menus/MenuManager.h"
#include "support/CpuRenderer.h"
#include "support/CpuTextureManager.h"
#include "support/Measure.h"

namespace {

constexpr int kScreenWindows = 40;
constexpr int kMenus = 20;
constexpr double kLoadBudgetMs = 20.0;
constexpr double kSwitchBudgetUs = 100.0;
constexpr double kUpdateBudgetUs = 20.0;
constexpr int kTriggers = 300;
constexpr double kTriggersBudgetUs = 50.0;
constexpr double kClickBudgetUs = 200.0;
constexpr int kCandidates = 50;
constexpr double kSendInputBudgetUs = 10.0;

std::wstring WindowName(int screen, int i)
{
    return L"S" + std::to_wstring(screen) + L"_W" + std::to_wstring(i);
}

std::wstring GUIFile()
{
    std::wstring file = L"<GUI>";
    for (int screen = 0; screen < 2; ++screen) {
        for (int i = 0; i < kScreenWindows; ++i) {
            file += L"<WINDOW NAME=\"" + WindowName(screen, i) +
                    L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\"><RELATIV L=\"0.1\" T=\"0.1\" R=\"0.9\" "
                    L"B=\"0.9\"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"ANI_NORMAL\" SHAPE=\"P\" "
                    L"SPEED=\"2\"/><ANIM_GOAL NAME=\"ANI_OFF\" SHAPE=\"P\" SPEED=\"4\"/></ANIM_GOALS></WINDOW_PARAMS>"
                    L"</WINDOW>";
        }
    }
    return file + L"</GUI>";
}

// The first half of a screen's windows fade in first, the rest after them.
std::wstring ScreenGUI(int screen)
{
    std::wstring first;
    std::wstring second;
    for (int i = 0; i < kScreenWindows; ++i)
        (i < kScreenWindows / 2 ? first : second) += L"\"|" + WindowName(screen, i) + L"|\"";
    return L"<GUI PREFAB=\"SCREEN\"><GUI PREFAB=\"SCREEN\"><GUIWINDOWS>" + first +
           L"</GUIWINDOWS></GUI><GUI PREFAB=\"SCREEN\"><GUIWINDOWS>" + second +
           L"</GUIWINDOWS><GUI_GOAL PREFAB=\"IN_LATE\"/></GUI></GUI>";
}

std::wstring MenuFile()
{
    std::wstring file =
        L"<MENUS DEFAULT_SPEED=\"1.5\"><GUI_FILE FILE=\"bench.gui\"/><PREFAB><GUI_GOALS>"
        L"<GUI_GOAL NAME=\"IN\" ALIAS=\"IN\" ANIM_GOAL=\"ANI_NORMAL\"/><GUI_GOAL NAME=\"OUT\" ALIAS=\"OUT\" "
        L"ANIM_GOAL=\"ANI_OFF\"/><GUI_GOAL NAME=\"IN_LATE\" ALIAS=\"IN\" ANIM_GOAL=\"ANI_NORMAL\" DELAY=\"0.2\" "
        L"DELAY_TYPE=\"CHILDS_FINISHED\"/></GUI_GOALS><GUIS><GUI NAME=\"SCREEN\" DEFAULT_GOAL_ACTIVATE=\"IN\" "
        L"DEFAULT_GOAL_DEACTIVATE=\"OUT\"><GUI_GOAL PREFAB=\"IN\"/><GUI_GOAL PREFAB=\"OUT\"/></GUI></GUIS></PREFAB>";
    for (int menu = 0; menu < kMenus; ++menu)
        file += L"<MENU NAME=\"M" + std::to_wstring(menu) + L"\">" + ScreenGUI(menu % 2) + L"</MENU>";
    return file + L"</MENUS>";
}

// A menu with 300 actions armed on click triggers over the first screen's windows, and a menu
// whose one button changes to it through three children.
std::wstring ActionFile()
{
    std::wstring file = L"<MENUS><MENU NAME=\"ARMED\">";
    for (int i = 0; i < kTriggers; ++i) {
        file += L"<MENU_ACTION><TRIGGER MODE=\"GUI_ACTION1\"><GUIWINDOWS>\"|" + WindowName(0, i % kScreenWindows) +
                L"|\"</GUIWINDOWS></TRIGGER><ACTION_CHILD TYPE=\"THROW_EVENT\" EVENT_NAME=\"E\"/></MENU_ACTION>";
    }
    file += L"</MENU><MENU NAME=\"BUTTON\"><MENU_ACTION><TRIGGER MODE=\"GUI_ACTION1\"><GUIWINDOWS>\"|" +
            WindowName(1, 0) + L"|\"</GUIWINDOWS></TRIGGER><ACTION_CHILD TYPE=\"PLAY_SOUND\" SOUND=\"KLICK\"/>"
            L"<ACTION_CHILD TYPE=\"THROW_EVENT\" EVENT_NAME=\"PRESSED\"/><ACTION_CHILD MENU=\"M0\"/></MENU_ACTION></MENU>";
    return file + L"</MENUS>";
}

// The bundled menu files and the GUI folder beside them, by the names the files use.
std::map<std::wstring, CoreTest::Bytes> ContentMenuFiles()
{
    std::map<std::wstring, CoreTest::Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(VERDALUNE_CONTENT_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("menu") && name.ends_with(".mnu"))
            files[std::wstring(name.begin(), name.end())] = BenchSupport::ReadContent(name);
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VERDALUNE_CONTENT_DIR) / "gui")) {
        const std::string name = entry.path().filename().string();
        files[L"gui\\" + std::wstring(name.begin(), name.end())] = BenchSupport::ReadContent("gui/" + name);
    }
    return files;
}

// Without a device: the GUI files' textures are decoded into memory.
class ContentRenderer final : public TestSupport::CpuRenderer {
public:
    ContentRenderer()
    {
        m_initialised = true;
        m_textureManager = std::make_shared<TestSupport::CpuTextureManager>(this);
    }
};

// The files are plain ASCII: read as UTF-8.
CoreTest::Bytes Ascii(const std::wstring& text)
{
    CoreTest::Bytes bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text)
        bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

// Ten rows of five windows that take the input, each visible whole.
std::wstring CandidateFile()
{
    std::wstring file = L"<GUI>";
    for (int i = 0; i < kCandidates; ++i) {
        const float left = static_cast<float>(i % 5) * 0.2f;
        const float top = static_cast<float>(i / 5) * 0.1f;
        file += L"<WINDOW NAME=\"C" + std::to_wstring(i) + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\">"
                L"<RELATIV L=\"" + std::to_wstring(left + 0.01f) + L"\" T=\"" + std::to_wstring(top + 0.01f) +
                L"\" R=\"" + std::to_wstring(left + 0.19f) + L"\" B=\"" + std::to_wstring(top + 0.09f) +
                L"\"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"O\" INPUT_FOCUS_FLAGS=\"NORMAL\"/>"
                L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"A\" SHAPE=\"P\" OPTIONS=\"O\"/></ANIM_GOALS>"
                L"</WINDOW_PARAMS></WINDOW>";
    }
    return file + L"</GUI>";
}

// Thread CPU time of a step of the input window, made directly and by a "CHANGE_SEND_INPUT"
// child started and stopped as its action does, in microseconds each: the median of rounds.
struct StepCosts {
    double direct;
    double child;
};

StepCosts MeasureSendInput()
{
    Engine::GUISystem gui;
    gui.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    Engine::XML::Node windows;
    Engine::XML::NodeFile::Deserialize(windows, CandidateFile());
    gui.Load(windows);
    Menues::MenuManager manager(&gui);
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, L"<ACTION_CHILD TYPE=\"CHANGE_SEND_INPUT\"/>");
    const auto child = Menues::IMenuActionChild::CreateFromNode(&manager, node);
    child->SetActive();
    gui.StepInputWindow(true, false, 0.66f);
    constexpr int kSteps = 200;
    const auto perStep = [](auto&& step) {
        return BenchSupport::Median([&step] {
            std::vector<double> rounds;
            for (int round = 0; round < 15; ++round) {
                const double start = BenchSupport::ThreadCpuMs();
                for (int i = 0; i < kSteps; ++i)
                    step();
                rounds.push_back((BenchSupport::ThreadCpuMs() - start) * 1000.0 / kSteps);
            }
            return rounds;
        }());
    };
    StepCosts costs{};
    costs.direct = perStep([&gui] { gui.StepInputWindow(true, false, 0.66f); });
    costs.child = perStep([&child] {
        child->startChild(std::wstring(), Engine::TriState::T_NONE);
        child->stopChild();
    });
    return costs;
}

} // namespace

int main()
{
    // Each round reads into a GUI system, a manager and a renderer of its own: every round
    // decodes the textures.
    const auto content = CoreTest::MemoryFileSystem::Make(-1000, ContentMenuFiles());
    Engine::FileSystems::Instance().Add(content);
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    std::size_t contentMenus = 0;
    std::size_t contentWindows = 0;
    std::vector<double> loadTimes;
    for (int round = 0; round < 9; ++round) {
        const auto renderer = std::make_shared<ContentRenderer>();
        if (!display.InstallRenderer(renderer))
            return 2;
        {
            Engine::GUISystem gui;
            Menues::MenuManager manager(&gui);
            loadTimes.push_back(BenchSupport::TimeUs([&manager] { manager.LoadFiles(L"menu*.mnu", 21); }));
            contentMenus = manager.GetAll().size();
            contentWindows = gui.GetWindows().size();
        }
        // The screens' animations hold the renderer's textures.
        Engine::MyEngine::Instance().GetAnimationManager()->Clear();
        display.UninstallRenderer(renderer);
    }
    const double loadUs = BenchSupport::Median(loadTimes);
    Engine::FileSystems::Instance().Remove(content);
    std::printf("content: %zu menus, %zu top-level windows\n", contentMenus, contentWindows);

    const auto files = CoreTest::MemoryFileSystem::Make(
        -1000, {{L"bench.gui", Ascii(GUIFile())}, {L"menu_bench.mnu", Ascii(MenuFile())}});
    Engine::FileSystems::Instance().Add(files);

    Engine::GUISystem gui;
    Menues::MenuManager manager(&gui);
    manager.LoadFiles(L"menu_bench.mnu", 21);
    std::printf("menus: %zu menus, %zu windows\n", manager.GetAll().size(), gui.GetWindows().size());
    int next = 0;
    const double switchUs = BenchSupport::MedianUs(201, [&manager, &next] {
        manager.SetActiveMenu(L"M" + std::to_wstring(next++ % 2), 1.0);
    });
    manager.SetActiveMenu(L"M1", 1.0);
    const double updateUs = BenchSupport::MedianUs(201, [&manager] { manager.Update(0.001); });

    Engine::XML::Node actions;
    Engine::XML::NodeFile::Deserialize(actions, ActionFile());
    manager.Load(actions);
    manager.ActivateMenu(L"ARMED", 0.0);
    const double triggersUs = BenchSupport::MedianUs(201, [&manager] {
        ++Engine::InputFrameCounter;
        manager.Update(0.001);
    });
    const auto button = gui.FindWindow(WindowName(1, 0));
    const double clickUs = BenchSupport::MedianUs(101, [&manager, &button] {
        manager.SetActiveMenu(L"BUTTON", 0.0);
        ++Engine::InputFrameCounter;
        button->sigClick.emit(button.get(), Engine::CursorAction::ACTION1);
    });
    Engine::FileSystems::Instance().Remove(files);

    bool ok = BenchSupport::ReportBudget("menus", "LoadFiles of the content's menu files", loadUs / 1000.0,
                                         kLoadBudgetMs, "ms");
    ok = BenchSupport::ReportBudget("menus", "SetActiveMenu between two 40-window screens", switchUs,
                                    kSwitchBudgetUs) && ok;
    ok = BenchSupport::ReportBudget("menus", "Update of 20 menus with changes pending", updateUs, kUpdateBudgetUs) && ok;
    ok = BenchSupport::ReportBudget("menus", "update checking 300 armed triggers", triggersUs, kTriggersBudgetUs) && ok;
    ok = BenchSupport::ReportBudget("menus", "click to an action of three children and a screen change", clickUs,
                                    kClickBudgetUs) && ok;
    const StepCosts sendInput = MeasureSendInput();
    std::printf("menus: StepInputWindow over %d candidates %.2f us, by CHANGE_SEND_INPUT %.2f us\n", kCandidates,
                sendInput.direct, sendInput.child);
    ok = BenchSupport::ReportBudget("menus", "CHANGE_SEND_INPUT beyond its StepInputWindow",
                                    sendInput.child - sendInput.direct, kSendInputBudgetUs) && ok;
    return ok ? 0 : 1;
}
