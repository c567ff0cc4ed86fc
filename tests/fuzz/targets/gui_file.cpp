// GUI files: a root node read by a GUI system on a renderer without a device whose texture
// manager keeps CPU textures, with the texture and animation lists and the nested GUI files it
// names served from memory; its settings ("GUISYSTEMPROPERTY"), its windows made from their nodes
// (templates, lists, goals, animators, sub-windows, "ADD_THIS_TO"), then the system updated and
// drawn (stencil pass included) for a few frames under each caching mode, searched by name, path
// and condition and hit-tested at a few points, its first small top-level trees copied and
// applied again to their copies; its first widgets worked (check boxes set both ways, sliders
// set, sized and their parts' signals sent, progress bars set at once and blended); the cursor
// routed over it (presses, drags, direction actions) and the first windows' own cursor handlers
// and panel, carousel and tool-tip calls run; then a small file read a second time into the same
// system. The input is cut at each "\n==>\n" into the GUI file and files "1.xml", "2.xml", ...,
// each also served as "1.png", "2.png", ...
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cmath>
#include <limits>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUICursorEventProcessed.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/gui/GUIWindowSearch.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/InputControl.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "fuzz/StateRenderer.h"
#include "support/RecordingSprite.h"

namespace {

using Engine::GUIWindow;

constexpr std::size_t kMaxFiles = 8;
// Copies of the first small trees only: a tree may be as large as one load allows.
constexpr std::size_t kMaxCopied = 4;
constexpr std::size_t kMaxCopiedTree = 256;
// A file that made more windows is not read a second time, which would double its cost.
constexpr std::size_t kMaxReloaded = 512;
// Widgets worked, at most; a group search walks the whole system.
constexpr std::size_t kMaxWidgets = 16;

struct SteppedTimer : Engine::TimeMeasure {
    void Step(double seconds) { Advance(seconds); }
};

// The tree's links hold, and it is no deeper than a load builds or attaches ("ADD_THIS_TO");
// returns its window count.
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

// The tree's windows in pre-order, or only its widgets (windows of another type than WINDOW),
// until the list holds `most`.
void Collect(const GUIWindow::Ptr& window, std::vector<GUIWindow::Ptr>& out, std::size_t most, bool widgetsOnly)
{
    if (out.size() >= most)
        return;
    if (!widgetsOnly || window->GetType() != Engine::GUIWindowType::WINDOW)
        out.push_back(window);
    for (const GUIWindow::Ptr& child : window->GetSubWindows())
        Collect(child, out, most, widgetsOnly);
}

void WorkWidget(GUIWindow& window)
{
    constexpr float kOdd[] = {0.0f, -1.0f, 0.5f, 1.0e30f, std::numeric_limits<float>::quiet_NaN(), 7.0f};
    if (auto* box = dynamic_cast<Engine::GUICheckBoxButton*>(&window)) {
        for (const bool checked : {true, false, true}) {
            box->SetChecked(checked);
            Fuzz::Check(box->GetCheckState() == (checked ? 1 : -1), "a check box holds the state it was given");
        }
    } else if (auto* slider = dynamic_cast<Engine::GUISlider*>(&window)) {
        // Snapping may step past a bound by up to one granularity step; bounds beyond a million
        // lose the precision this needs.
        const float low = slider->GetMinValue();
        const float high = slider->GetMaxValue();
        const float step = std::max(slider->GetGranularity(), 0.0f);
        const bool checkable = std::fabs(low) <= 1.0e6f && std::fabs(high) <= 1.0e6f && low <= high && step <= 1.0e6f;
        for (const float value : kOdd) {
            slider->SetValue(value);
            if (checkable)
                Fuzz::Check(slider->GetValue() >= low - step - 1.0e-3f && slider->GetValue() <= high + step + 1.0e-3f,
                            "a value set is within the slider's bounds, snapping aside");
        }
        for (const float size : kOdd)
            slider->SetSliderSize(size);
        for (const std::wstring* name : {&slider->GetMinusName(), &slider->GetPlusName(), &slider->GetRailName()}) {
            if (const GUIWindow::Ptr part = name->empty() ? nullptr : slider->FindSubWindow(*name))
                part->sigClick.emit(part.get(), Engine::CursorAction::ACTION1);
        }
        if (const GUIWindow::Ptr knob = slider->GetSliderName().empty() ? nullptr : slider->FindSubWindow(slider->GetSliderName()))
            knob->sigMoved.emit(knob.get(), cml::vector2f(3.0f, -2.0f));
        slider->RemoveAllSubWindows(true);
    } else if (auto* bar = dynamic_cast<Engine::GUIProgressbar*>(&window)) {
        for (const float fraction : kOdd) {
            for (const bool immediate : {true, false}) {
                bar->SetPercent(fraction, immediate);
                const float shown = bar->GetPercent();
                Fuzz::Check(shown >= 0.0f && shown <= 1.0f, "a progress bar shows a fraction from 0 to 1");
            }
        }
        bar->RemoveAllSubWindows(true);
    }
}

// ---- The cursor over the windows ----

// Windows whose own handlers and widget calls run, the first in pre-order.
constexpr std::size_t kMaxHandled = 64;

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
        Collect(window, handled, kMaxHandled, false);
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
    files->PutNumbered(pieces, kMaxFiles, {L".xml", L".png"});
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, pieces.front()))
        return;

    const Engine::FFD::GlobalParams savedFFD = Engine::FFD::GetGlobalParams();
    Engine::Display& display = *Engine::MyEngine::Instance().GetDisplay();
    const auto renderer = std::make_shared<Fuzz::StateRenderer>();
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
        // Looking windows up while loading ("ADD_THIS_TO", scoped templates) is work the load's
        // budget bounds: a lookup per window over every tree would grow with the square. The
        // searches are paid once made, so the last one may still walk every window there is,
        // and a template copy may overrun the budget by its size.
        const std::uint64_t maxCost = Engine::GUIWindowBuild::g_maxCost.load(std::memory_order_relaxed);
        const std::uint64_t searchedBefore = Engine::GUIWindowCounters::searchedWindows;
        system.Load(root);
        Fuzz::Check(Engine::GUIWindowCounters::searchedWindows - searchedBefore <= 4 * maxCost,
                    "a load searches windows within its budget");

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

        // Whatever the file set, each caching mode draws (none can record on this batcher).
        const Engine::GUICachingMode::Enumeration modes[] = {
            system.GetParams().GetCachingMode(), Engine::GUICachingMode::OFF, Engine::GUICachingMode::CACHE_DRAW_CALLS,
            Engine::GUICachingMode::CACHE_TEXTURE, Engine::GUICachingMode::OFF};
        SteppedTimer timer;
        int frame = 0;
        for (const double step : {0.0, 0.1, 0.2, 0.3, 1.0}) {
            system.GetParams().SetCachingMode(modes[frame++]);
            timer.Step(step);
            system.Update(timer);
            system.Draw();
            sprite.sprites.clear();
            sprite.triangles.clear();
            Fuzz::Check(renderer->StatesHeld() == 0, "the drawing releases every state it made");
        }
        Fuzz::Check(!system.GetCachingStatus().empty(), "the caching status is a text");

        // Each top-level window's name finds a window; paths and conditions built from the names
        // find no empty one.
        for (std::size_t i = 0; i < windows.size() && i < kMaxCopied; ++i) {
            const std::wstring name = windows[i]->GetName();
            if (name.find(L'|') == std::wstring::npos)
                Fuzz::Check(system.FindWindow(name) != nullptr, "a top-level window's name finds a window");
            const std::vector<GUIWindow::Ptr> subs = windows[i]->GetSubWindows();
            if (!subs.empty())
                system.FindWindow(name + L"|" + subs.front()->GetName() + L"|" + name);
            std::vector<GUIWindow::Ptr> found;
            system.FindWindows(found, Engine::GUIWindowSearchParam::ByName(name + L"||" + name, true, true));
            system.FindWindows(found, Engine::GUIWindowSearchParam::ByName(name, false, false));
            for (const GUIWindow::Ptr& window : found)
                Fuzz::Check(window != nullptr, "a search finds no empty window");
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

        std::vector<GUIWindow::Ptr> widgets;
        for (const GUIWindow::Ptr& window : windows)
            Collect(window, widgets, kMaxWidgets, true);
        for (const GUIWindow::Ptr& widget : widgets) {
            WorkWidget(*widget);
            const GUIWindow::Ptr copy = GUIWindow::CloneShared(widget, false);
            Fuzz::Check(copy && copy->GetType() == widget->GetType(), "a widget's copy is of its kind");
        }
        timer.Step(0.5);
        system.Update(timer);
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
    // The settings a file may change for the whole process go back for the next input.
    Engine::FFD::GetGlobalParams() = savedFFD;
    Engine::FFD::GetSharedMatrixTexture().reset();
}

const Fuzz::Registration kTarget{"gui_file", Run};

} // namespace
