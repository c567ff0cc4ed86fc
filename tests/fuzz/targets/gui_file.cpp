// GUI files: a root node read by a GUI system on a renderer without a device whose texture
// manager keeps CPU textures, with the texture and animation lists it names served from memory;
// its windows made from their nodes (templates, lists, goals, animators, sub-windows), then the
// system updated and drawn (stencil pass included) for a few frames and hit-tested at a few
// points, the cursor routed over it (presses, drags, direction actions) and the first windows'
// own cursor handlers and widget calls run, its first small top-level trees copied and applied
// again to their copies; then a small file read a second time into the same system. The input is cut at each "\n==>\n" into the GUI file and files "1.xml", "2.xml",
// ..., each also served as "1.png", "2.png", ...
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "support/CpuRenderer.h"
#include "support/CpuTextureManager.h"
#include "support/RecordingSprite.h"

namespace {

using Engine::GUIWindow;

constexpr std::size_t kMaxFiles = 8;
// Copies of the first small trees only: a tree may be as large as one load allows.
constexpr std::size_t kMaxCopied = 4;
constexpr std::size_t kMaxCopiedTree = 256;
// A file that made more windows is not read a second time, which would double its cost.
constexpr std::size_t kMaxReloaded = 512;

// Its states do nothing but exist, so the windows' stencil pass runs through.
class FuzzRenderer final : public TestSupport::CpuRenderer {
public:
    FuzzRenderer()
    {
        m_initialised = true;
        m_textureManager = std::make_shared<TestSupport::CpuTextureManager>(this);
    }

    std::weak_ptr<Engine::DepthStencilState> CreateDepthStencilState() override
    {
        struct State final : Engine::DepthStencilState {
            void Apply(const std::int32_t& stencilRef) override { lastStencilRef = stencilRef; }
        };
        auto state = std::make_shared<State>();
        m_depthStencilStates.push_back(state);
        return state;
    }
    std::weak_ptr<Engine::BlendState> CreateBlendState() override
    {
        struct State final : Engine::BlendState {
            void Apply() override {}
        };
        auto state = std::make_shared<State>();
        m_blendStates.push_back(state);
        return state;
    }
    std::size_t StatesHeld() const { return m_depthStencilStates.size() + m_blendStates.size(); }
};

struct SteppedTimer : Engine::TimeMeasure {
    void Step(double seconds) { Advance(seconds); }
};

// The tree's links hold, and it is no deeper than a load builds; returns its window count.
std::size_t CheckTree(const GUIWindow& window, Engine::GUISystem* system, std::uint32_t level)
{
    Fuzz::Check(level <= GUIWindow::kMaxNesting, "a window tree is at most the bounded levels deep");
    Fuzz::Check(window.GetGUISystem() == system, "every window of a tree has the tree's GUI system");
    std::size_t count = 1;
    for (const GUIWindow::Ptr& child : window.GetSubWindows()) {
        Fuzz::Check(child->GetParent() == &window, "a sub-window's parent is the window holding it");
        count += CheckTree(*child, system, level + 1);
    }
    return count;
}

// ---- The cursor over the windows ----

// Windows whose own handlers and widget calls run, the first in pre-order.
constexpr std::size_t kMaxHandled = 64;

void Collect(const GUIWindow::Ptr& window, std::vector<GUIWindow::Ptr>& out)
{
    if (out.size() >= kMaxHandled)
        return;
    out.push_back(window);
    for (const GUIWindow::Ptr& child : window->GetSubWindows())
        Collect(child, out);
}

// The cursor's control of that action starts or stops, so the action has a value.
void Control(Engine::Cursor& cursor, const wchar_t* name, bool start, std::uint32_t ticks)
{
    Engine::InputControl control(nullptr);
    control.SetName(name);
    control.GetState().startTime = ticks;
    control.GetState().value = start ? 1.0f : 0.0f;
    Engine::ProcessedList processed(start ? L"BUTTONDOWN" : L"BUTTONUP");
    if (start)
        cursor.onControlStart(control, processed);
    else
        cursor.onControlStop(control, processed);
}

template <class Timer>
void RunCursor(Engine::GUISystem& system, Timer& timer, const std::vector<GUIWindow::Ptr>& windows)
{
    using Engine::CursorAction;
    Engine::Cursor cursor(Engine::MyEngine::Instance());
    cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    cursor.SetTimeStep(0.1f);
    std::uint32_t ticks = 1000;
    const auto move = [&](float x, float y) {
        cursor.SetPosition(cml::vector2f(x, y));
        Engine::ProcessedList processed(L"MOUSEMOVE");
        system.CursorMove(cursor, cursor.GetPosition(), processed);
    };
    const auto press = [&](CursorAction::Enumeration action, const wchar_t* control, bool down) {
        Control(cursor, control, down, ticks += 700);
        Engine::ProcessedList processed(down ? L"BUTTONDOWN" : L"BUTTONUP");
        if (down)
            system.CursorStart(cursor, action, processed);
        else
            system.CursorStop(cursor, action, processed);
    };
    const Engine::RECTANGLE<float> screen = system.GetScreenQuad().GetBoundingRect();
    for (const float u : {0.5f, 0.2f, 0.8f}) {
        const float x = screen.L + (screen.R - screen.L) * u;
        const float y = screen.T + (screen.B - screen.T) * u;
        move(x, y);
        timer.Step(0.1);
        system.Update(timer);
        press(CursorAction::ACTION1, L"CURSOR_ACTION_1", true);
        move(x - 30.0f, y - 20.0f);
        move(x + 60.0f, y + 40.0f);
        {
            Engine::ProcessedList processed(L"HOLD");
            system.CursorHold(cursor, CursorAction::ACTION1, processed);
        }
        timer.Step(0.6);
        system.Update(timer);
        press(CursorAction::ACTION1, L"CURSOR_ACTION_1", false);
        for (const auto& [action, control] :
             {std::pair{CursorAction::ACTIONRIGHT, L"CURSOR_ACTION_RIGHT"}, std::pair{CursorAction::ACTIONUP, L"CURSOR_ACTION_UP"}}) {
            press(action, control, true);
            Engine::ProcessedList processed(L"HOLD");
            system.CursorHold(cursor, action, processed);
            press(action, control, false);
        }
    }

    std::vector<GUIWindow::Ptr> handled;
    for (const GUIWindow::Ptr& window : windows)
        Collect(window, handled);
    Control(cursor, L"CURSOR_ACTION_1", true, ticks += 700);
    for (const GUIWindow::Ptr& window : handled) {
        const cml::vector2f middle = window->GetQuad().GetRelPoint(cml::vector2f(0.5f, 0.5f));
        Engine::GUICursorEventProcessed started;
        window->onCursorStart(cursor, CursorAction::ACTION1, started);
        Engine::GUICursorEventProcessed moved;
        window->onCursorMove(cursor, middle, moved);
        Engine::GUICursorEventProcessed held;
        window->onCursorHold(cursor, CursorAction::ACTIONDOWN, held);
        Engine::GUICursorEventProcessed stopped;
        window->onCursorStop(cursor, CursorAction::ACTION1, stopped, true);

        if (auto* panel = dynamic_cast<Engine::GUIPanel*>(window.get())) {
            panel->ScrollTo(1.0f, 1.0f);
            for (const GUIWindow::Ptr& child : window->GetSubWindows())
                panel->ScrollToWindow(child);
            panel->ScrollTo(0.0f, 0.0f);
        }
        if (auto* chooser = dynamic_cast<Engine::GUIChoosePanel*>(window.get())) {
            for (const std::int32_t index : {-2147483647 - 1, 2147483647, 1, -1}) {
                chooser->SetIndex(index, false);
                Fuzz::Check(chooser->GetEntries().empty() ? chooser->GetIndex() == 0
                                                          : chooser->GetIndex() < chooser->GetEntries().size(),
                            "a choose panel's index names one of its entries");
            }
            chooser->SelectByName(window->GetName());
        }
        if (auto* tip = dynamic_cast<Engine::GUIToolTip*>(window.get())) {
            tip->SetTarget(handled.front());
            tip->OnCursorMoved(middle);
            tip->SetShown(true);
            tip->Update(timer, true);
            tip->SetTarget(nullptr);
        }
    }
    Control(cursor, L"CURSOR_ACTION_1", false, ticks += 700);
}

void Run(Fuzz::Bytes input)
{
    // A lower bound than the game's keeps a hostile file within the fuzzer's time under the
    // sanitizers; the game's own bound is tested by the GUI system's tests.
    Engine::GUIWindowBuild::g_maxCost.store(1u << 11, std::memory_order_relaxed);
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    for (std::size_t i = 1; i < pieces.size() && i < kMaxFiles; ++i) {
        const std::vector<std::uint8_t> bytes(pieces[i].begin(), pieces[i].end());
        files->Put(std::to_wstring(i) + L".xml", bytes);
        files->Put(std::to_wstring(i) + L".png", bytes);
    }
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces.front()))
        return;

    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    const auto renderer = std::make_shared<FuzzRenderer>();
    // The display is the engine's, shared with the other targets of a replay run in one process;
    // when one of them keeps its own renderer there, the GUI files have no texture manager of
    // ours to load into and the input is skipped (each target alone, as ctest and the fuzzer run
    // them, always gets the display).
    if (!display.InstallRenderer(renderer))
        return;
    {
        TestSupport::RecordingSprite sprite(renderer.get());
        Engine::GUISystem system;
        system.SetAnimationManager(std::make_shared<Engine::AnimationManager>());
        system.SetSprite(&sprite);
        system.Load(root);

        const std::vector<GUIWindow::Ptr> windows = system.GetWindows();
        std::vector<GUIWindow::Ptr> small;
        std::size_t total = 0;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            Fuzz::Check(windows[i] != nullptr, "the factory never gives an empty window");
            Fuzz::Check(windows[i]->GetParent() == nullptr, "a top-level window has no parent");
            const std::size_t count = CheckTree(*windows[i], &system, 1);
            total += count;
            if (count <= kMaxCopiedTree && small.size() < kMaxCopied)
                small.push_back(windows[i]);
            if (i > 0)
                Fuzz::Check(windows[i - 1]->GetActualState().Options().GetEbene(0) <=
                                windows[i]->GetActualState().Options().GetEbene(0),
                            "the top-level windows are drawn by layer");
        }

        SteppedTimer timer;
        for (const double step : {0.0, 0.1, 0.2, 0.3, 1.0}) {
            timer.Step(step);
            system.Update(timer);
            system.Draw();
            sprite.sprites.clear();
            sprite.triangles.clear();
            Fuzz::Check(renderer->StatesHeld() == 0, "the drawing releases every state it made");
        }
        const Engine::QUAD<float> screen = system.GetScreenQuad();
        for (const GUIWindow::Ptr& window : windows) {
            const cml::vector2f middle((screen.c0[0] + screen.c2[0]) * 0.5f, (screen.c0[1] + screen.c2[1]) * 0.5f);
            for (const cml::vector2f& corner : {cml::vector2f(screen.c0), cml::vector2f(screen.c2), middle}) {
                const cml::vector2i point(static_cast<int>(corner[0]), static_cast<int>(corner[1]));
                for (const std::int32_t mode : {0, 1, 2})
                    window->GetWindowAt(point, mode);
            }
        }

        RunCursor(system, timer, windows);

        for (const GUIWindow::Ptr& window : small) {
            const GUIWindow::Ptr copy = GUIWindow::CloneShared(window, true);
            Fuzz::Check(copy && copy->GetID() != window->GetID(), "a copy is a window of its own");
            CheckTree(*copy, &system, 1);
            copy->applyVlg(*window, false);
            copy->applyVlg(*copy, true);
        }

        // The file again, when it is small: its temporary templates are made anew, its windows
        // added.
        if (total <= kMaxReloaded) {
            system.Load(root);
            Fuzz::Check(system.GetWindows().size() >= windows.size(), "a second load keeps the windows of the first");
        }
    }
    display.UninstallRenderer(renderer);
}

const Fuzz::Registration kTarget{"gui_file", Run};

} // namespace
