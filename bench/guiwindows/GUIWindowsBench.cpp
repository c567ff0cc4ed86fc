// A tree of 500 windows in five levels, each with textured animation goals, 50 of them blending
// back and forth. Budgets:
//   GUIWindow::Update of the whole tree, one step of 1/120 s                   1 ms
//   GUIWindow::SetDirty on the root with nothing new                            1 us
//   GUIWindow::GetWindowAt of a point that misses every window                 100 us
//   GUISystem::CursorMove over the tree with its focus check (hit test, focus
//   change, the move walk up the ancestors)                                      150 us
//   a drag step of a panel with 50 sub-windows (move, ApplyActualChanges, SetDirty
//   down the subtree), routed by GUISystem::CursorMove                          100 us
//   GUISystem::FindWindow of a three-part path to a leaf of the tree              20 us
// The work is single-threaded and CPU-bound: it is timed in the thread's CPU time, so a loaded
// machine that preempts the benchmark does not count against it.

#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CpuTexture2D.h"
#include "support/GUIWindowFixture.h"
#include "support/RecordingSprite.h"

namespace {

// Seconds of CPU time this thread has used.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
using Ptr = std::shared_ptr<Engine::GUIWindow>;

constexpr std::size_t kWindows = 500;
constexpr std::size_t kLevels = 5;
constexpr std::size_t kFanOut = 5;
constexpr std::size_t kBlending = 50;
constexpr int kSteps = 2000;
constexpr int kDirtyCalls = 1000000;
constexpr int kHitTests = 20000;
constexpr double kStep = 1.0 / 120.0;
constexpr double kUpdateBudgetMs = 1.0;
constexpr double kSetDirtyBudgetUs = 1.0;
constexpr double kMissBudgetUs = 100.0;
constexpr int kRoutedMoves = 20000;
constexpr int kDragSteps = 20000;
constexpr std::size_t kPanelChildren = 50;
constexpr double kRoutedMoveBudgetUs = 150.0;
constexpr double kDragStepBudgetUs = 100.0;
constexpr int kFinds = 20000;
constexpr double kFindBudgetUs = 20.0;

bool Report(const char* what, double value, const char* unit, double budget)
{
    const bool ok = value <= budget;
    std::printf("%-72s %9.3f %s (budget %.4g)%s\n", what, value, unit, budget, ok ? "" : "  OVER");
    return ok;
}

struct SteppedTimer : Engine::TimeMeasure {
    SteppedTimer()
        : Engine::TimeMeasure(L"TIMER")
    {
    }
    void Step(double seconds) { UpdateChildren(Advance(seconds), seconds, 0xFFFFFFFFu); }
};

std::wstring Number(float value) { return std::to_wstring(value); }

// OPEN fills the cell, CLOSED shrinks it to its middle; both show the texture animation.
Engine::XML::Node Goals(float left, float right)
{
    const float middle = (left + right) * 0.5f;
    const std::wstring text = L"<WINDOW><WINDOW_PARAMS><SHAPE_GOALS>"
                              L"<SHAPE_GOAL NAME=\"OPEN\"><RELATIV L=\"" +
                              Number(left) + L"\" T=\"0.1\" R=\"" + Number(right) +
                              L"\" B=\"0.9\"/></SHAPE_GOAL>"
                              L"<SHAPE_GOAL NAME=\"CLOSED\"><RELATIV L=\"" +
                              Number(middle) + L"\" T=\"0.5\" R=\"" + Number(middle) +
                              L"\" B=\"0.5\"/></SHAPE_GOAL></SHAPE_GOALS>"
                              L"<TEXTURE_GOALS><TEXTURE_GOAL NAME=\"GLOW\" ANIMATION=\"GUI_BENCH_TEXTURE\"/>"
                              L"<TEXTURE_GOAL NAME=\"DIM\" ANIMATION=\"GUI_BENCH_TEXTURE\"><DRAW_QUAD L=\"0.1\" "
                              L"T=\"0.1\" R=\"0.9\" B=\"0.9\"/></TEXTURE_GOAL></TEXTURE_GOALS>"
                              L"<ANIM_GOALS><ANIM_GOAL NAME=\"OPEN\" SHAPE=\"OPEN\" ANI_NORMAL=\"GLOW\"/>"
                              L"<ANIM_GOAL NAME=\"CLOSED\" SHAPE=\"CLOSED\" ANI_NORMAL=\"DIM\"/></ANIM_GOALS>"
                              L"</WINDOW_PARAMS></WINDOW>";
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

Ptr MakeWindow(Engine::GUISystem& system, std::size_t index, float left, float right)
{
    auto window = std::make_shared<Engine::GUIWindow>(&system);
    window->SetSharedThis(window);
    window->SetName(L"W" + std::to_wstring(index));
    window->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    TestSupport::LoadWindowGoals(*window, Goals(left, right));
    Engine::AnimGoalRequest open(L"OPEN", 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window->BlendToAnimGoal(open);
    return window;
}

// Breadth first: the root, then kFanOut children per window, until kWindows or kLevels.
std::vector<Ptr> BuildTree(Engine::GUISystem& system)
{
    std::vector<Ptr> windows{MakeWindow(system, 0, 0.0f, 0.5f)};
    std::vector<std::size_t> level{0};
    std::size_t parentIndex = 0;
    while (windows.size() < kWindows && parentIndex < windows.size()) {
        const Ptr parent = windows[parentIndex];
        if (level[parentIndex] + 1 >= kLevels)
            break;
        for (std::size_t i = 0; i < kFanOut && windows.size() < kWindows; ++i) {
            const float width = 1.0f / static_cast<float>(kFanOut);
            Ptr child = MakeWindow(system, windows.size(), width * static_cast<float>(i),
                                   width * static_cast<float>(i + 1));
            parent->AddSubWindow(child);
            windows.push_back(child);
            level.push_back(level[parentIndex] + 1);
        }
        ++parentIndex;
    }
    return windows;
}

void KeepBlending(const std::vector<Ptr>& windows)
{
    // Every tenth window, 50 in all, blends back and forth in half a second.
    for (std::size_t i = 0; i < windows.size() && i / 10 < kBlending; i += 10) {
        Engine::GUIWindow& window = *windows[i];
        if (window.IsBlending())
            continue;
        Engine::AnimGoalRequest request(window.GetCurrentGoalName() == L"OPEN" ? L"CLOSED" : L"OPEN", 2.0f, 0.0f,
                                        Engine::DelayDelType::DEL_ALL, false);
        window.BlendToAnimGoal(request);
    }
}

} // namespace

int main()
{
    const auto texture = std::make_shared<TestSupport::CpuTexture2D>();
    texture->Create(4, 4, std::vector<Engine::Texture2D::Color>(16, Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, 1.0f)));
    Engine::MyEngine::Instance().GetAnimationManager()->AddDefaultAnimationFromTexture(L"GUI_BENCH_TEXTURE", texture);

    Engine::GUISystem system;
    TestSupport::RecordingSprite sprite;
    system.SetSprite(&sprite);
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    const std::vector<Ptr> windows = BuildTree(system);
    const Ptr& root = windows.front();
    std::printf("%zu windows, %zu blending\n", windows.size(), kBlending);

    SteppedTimer timer;
    bool ok = true;
    // Warm up: every cached look computed once, the blends under way.
    for (int i = 0; i < 60; ++i) {
        KeepBlending(windows);
        timer.Step(kStep);
        root->Update(timer, true);
    }
    double start = ThreadSeconds();
    for (int i = 0; i < kSteps; ++i) {
        KeepBlending(windows);
        timer.Step(kStep);
        root->Update(timer, true);
        // The drawing reads every window's look each frame.
        for (const Ptr& window : windows)
            window->UpdateCachedValues();
    }
    const double updateMs = (ThreadSeconds() - start) * 1e3 / static_cast<double>(kSteps);
    ok &= Report("GUIWindow::Update of the tree and every look read, one step", updateMs, "ms", kUpdateBudgetMs);

    for (const Ptr& window : windows)
        window->UpdateCachedValues();
    start = ThreadSeconds();
    for (int i = 0; i < kDirtyCalls; ++i)
        root->SetDirty(false, false, false, false, false);
    const double dirtyUs = (ThreadSeconds() - start) * 1e6 / static_cast<double>(kDirtyCalls);
    ok &= Report("GUIWindow::SetDirty on the root, nothing new", dirtyUs, "us", kSetDirtyBudgetUs);

    // The tree covers the left half of the screen.
    int misses = 0;
    start = ThreadSeconds();
    for (int i = 0; i < kHitTests; ++i)
        misses += root->GetWindowAt(cml::vector2i(900, 250 + (i & 7)), 1) ? 0 : 1;
    const double missUs = (ThreadSeconds() - start) * 1e6 / static_cast<double>(kHitTests);
    ok &= Report("GUIWindow::GetWindowAt missing every window (cursor mode)", missUs, "us", kMissBudgetUs);
    ok &= misses == kHitTests;

    // The tree and a draggable panel of 50 sub-windows on the right half go on screen under a
    // window that covers it and takes no focus itself.
    system.Load([] {
        Engine::XML::Node gui;
        Engine::XML::NodeFile::Deserialize(gui, L"<GUI><WINDOW NAME=\"SCREEN\"/><WINDOW NAME=\"PANEL\"/></GUI>");
        return gui;
    }());
    const std::vector<Ptr> top = system.GetWindows();
    const Ptr screen = top.at(0);
    const Ptr panel = top.at(1);
    screen->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f)));
    screen->AddSubWindow(root);
    panel->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.55f, 0.1f, 0.95f, 0.9f)));
    Engine::GUIOptions& panelOptions = panel->GetActualState().Options();
    panelOptions.SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    panelOptions.SetMouseMove(true);
    panelOptions.SetMaxSizerDist(8.0f);
    panelOptions.SetMaxSizerDistRel(0.05f);
    for (std::size_t i = 0; i < kPanelChildren; ++i) {
        auto child = std::make_shared<Engine::GUIWindow>(&system);
        child->SetSharedThis(child);
        const float x = static_cast<float>(i % 10) * 0.1f;
        const float y = static_cast<float>(i / 10) * 0.2f;
        child->GetActualState().Shape().SetRelativ(
            Engine::QUAD<float>(Engine::RECTANGLE<float>(x + 0.01f, y + 0.01f, x + 0.09f, y + 0.19f)));
        panel->AddSubWindow(child);
    }
    system.Update(timer);

    Engine::Cursor cursor(Engine::MyEngine::Instance());
    cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    Engine::ProcessedList processed(L"MOUSEMOVE");
    // Eight points over the tree, each over another window, so the focus moves every time.
    const auto route = [&](int i) {
        const cml::vector2f at(20.0f + static_cast<float>((i & 7) * 55), 60.0f + static_cast<float>((i & 7) * 45));
        cursor.SetPosition(at);
        system.CursorMove(cursor, at, processed);
        system.focusCheck();
    };
    for (int i = 0; i < 100; ++i)
        route(i);
    start = ThreadSeconds();
    for (int i = 0; i < kRoutedMoves; ++i)
        route(i);
    const double routedUs = (ThreadSeconds() - start) * 1e6 / static_cast<double>(kRoutedMoves);
    ok &= Report("GUISystem::CursorMove over the tree with the focus check", routedUs, "us", kRoutedMoveBudgetUs);
    ok &= system.GetFocusWindow() != nullptr;

    // A press inside the panel grabs it; each step drags it one pixel and back.
    const cml::vector2f grab(750.0f, 250.0f);
    cursor.SetPosition(grab);
    system.CursorMove(cursor, grab, processed);
    system.focusCheck();
    system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
    ok &= system.GetHotWindow() == panel && !panel->CanLoseFocus();
    const std::vector<Ptr> panelChildren = panel->GetSubWindows();
    double dragSeconds = 0.0;
    for (int i = 0; i < kDragSteps; ++i) {
        // As after a drawn frame, every sub-window's look is fresh: the step marks it stale again.
        for (const Ptr& child : panelChildren)
            child->UpdateCachedValues();
        const cml::vector2f at(grab[0] + static_cast<float>(i & 1), grab[1]);
        cursor.SetPosition(at);
        start = ThreadSeconds();
        system.CursorMove(cursor, at, processed);
        dragSeconds += ThreadSeconds() - start;
    }
    const double dragUs = dragSeconds * 1e6 / static_cast<double>(kDragSteps);
    ok &= panel->GetQuad().c0[0] == 551.0f;
    ok &= Report("GUISystem::CursorMove dragging a panel of 50 sub-windows", dragUs, "us", kDragStepBudgetUs);
    system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);

    // W499 hangs under W99, W19 and W3; each part is looked for at any depth below the last,
    // the name maps first.
    int found = 0;
    start = ThreadSeconds();
    for (int i = 0; i < kFinds; ++i)
        found += system.FindWindow(L"W3|W19|W499") == windows.back() ? 1 : 0;
    const double findUs = (ThreadSeconds() - start) * 1e6 / static_cast<double>(kFinds);
    ok &= found == kFinds;
    ok &= Report("GUISystem::FindWindow of a three-part path", findUs, "us", kFindBudgetUs);
    return ok ? 0 : 1;
}
