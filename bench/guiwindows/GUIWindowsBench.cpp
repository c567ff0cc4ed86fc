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
// The work is single-threaded and CPU-bound: it is timed in the thread's CPU time.

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/CpuTexture2D.h"
#include "support/GUIWindowTree.h"
#include "support/RecordingSprite.h"

namespace {

using BenchSupport::Ptr;
using BenchSupport::Report;
using BenchSupport::SteppedTimer;
using BenchSupport::ThreadSeconds;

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
    const std::vector<Ptr> windows = BenchSupport::BuildTree(system);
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
