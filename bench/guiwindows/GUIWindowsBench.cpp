// A tree of 500 windows in five levels, each with textured animation goals, 50 of them blending
// back and forth. Budgets:
//   GUIWindow::Update of the whole tree, one step of 1/120 s                   1 ms
//   GUIWindow::SetDirty on the root with nothing new                            1 us
//   GUIWindow::GetWindowAt of a point that misses every window                 100 us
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
    return ok ? 0 : 1;
}
