#pragma once
// What the GUI benchmarks share: CPU-time measurement, the budget report, a timer stepped by
// hand, and the tree of 500 textured windows in five levels they run on.

#include <time.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/GUIWindowFixture.h"

namespace BenchSupport {

// Seconds of CPU time this thread has used: a loaded machine that preempts the benchmark does
// not count against it.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Prints the figure beside its budget; true when it keeps to it.
inline bool Report(const char* what, double value, const char* unit, double budget, int decimals = 3)
{
    const bool ok = value <= budget;
    std::printf("%-72s %9.*f %s (budget %.4g)%s\n", what, decimals, value, unit, budget, ok ? "" : "  OVER");
    return ok;
}

struct SteppedTimer : Engine::TimeMeasure {
    SteppedTimer()
        : Engine::TimeMeasure(L"TIMER")
    {
    }
    void Step(double seconds) { UpdateChildren(Advance(seconds), seconds, 0xFFFFFFFFu); }
};

using Ptr = std::shared_ptr<Engine::GUIWindow>;

inline constexpr std::size_t kTreeWindows = 500;
inline constexpr std::size_t kTreeLevels = 5;
inline constexpr std::size_t kTreeFanOut = 5;

// OPEN fills the cell, CLOSED shrinks it to its middle; both show the animation
// "GUI_BENCH_TEXTURE", which the benchmark makes.
inline Engine::XML::Node TreeGoals(float left, float right)
{
    const auto number = [](float value) { return std::to_wstring(value); };
    const float middle = (left + right) * 0.5f;
    const std::wstring text = L"<WINDOW><WINDOW_PARAMS><SHAPE_GOALS>"
                              L"<SHAPE_GOAL NAME=\"OPEN\"><RELATIV L=\"" +
                              number(left) + L"\" T=\"0.1\" R=\"" + number(right) +
                              L"\" B=\"0.9\"/></SHAPE_GOAL>"
                              L"<SHAPE_GOAL NAME=\"CLOSED\"><RELATIV L=\"" +
                              number(middle) + L"\" T=\"0.5\" R=\"" + number(middle) +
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

// Named "W<index>", taking the focus, showing OPEN.
inline Ptr MakeTreeWindow(Engine::GUISystem& system, std::size_t index, float left, float right)
{
    auto window = std::make_shared<Engine::GUIWindow>(&system);
    window->SetSharedThis(window);
    window->SetName(L"W" + std::to_wstring(index));
    window->GetActualState().Options().SetFocusFlags(Engine::GUIEventPropagation::NORMAL);
    TestSupport::LoadWindowGoals(*window, TreeGoals(left, right));
    Engine::AnimGoalRequest open(L"OPEN", 0.0f, 0.0f, Engine::DelayDelType::DEL_ALL, false);
    window->BlendToAnimGoal(open);
    return window;
}

// Breadth first: the root, then kTreeFanOut children per window, until kTreeWindows or
// kTreeLevels. The root covers the left half of its parent.
inline std::vector<Ptr> BuildTree(Engine::GUISystem& system)
{
    std::vector<Ptr> windows{MakeTreeWindow(system, 0, 0.0f, 0.5f)};
    std::vector<std::size_t> level{0};
    std::size_t parentIndex = 0;
    while (windows.size() < kTreeWindows && parentIndex < windows.size()) {
        const Ptr parent = windows[parentIndex];
        if (level[parentIndex] + 1 >= kTreeLevels)
            break;
        for (std::size_t i = 0; i < kTreeFanOut && windows.size() < kTreeWindows; ++i) {
            const float width = 1.0f / static_cast<float>(kTreeFanOut);
            Ptr child = MakeTreeWindow(system, windows.size(), width * static_cast<float>(i),
                                       width * static_cast<float>(i + 1));
            parent->AddSubWindow(child);
            windows.push_back(child);
            level.push_back(level[parentIndex] + 1);
        }
        ++parentIndex;
    }
    return windows;
}

} // namespace BenchSupport
