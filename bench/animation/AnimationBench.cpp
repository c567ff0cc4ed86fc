// Frame animations: advancing 1,000 playing animations of two-part frames once per frame
// (budget 0.5 ms per frame), and copying a registered animation with
// AnimationManager::CloneAnimation2D (budget 5 us per copy).

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

constexpr int kAnimations = 1000;
constexpr int kFrames = 2000;
constexpr double kAdvanceBudgetMicroseconds = 500.0;
constexpr int kClones = 20000;
constexpr double kCloneBudgetMicroseconds = 5.0;

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

Engine::XML::Node AnimationNode()
{
    std::wstring text = L"<ANIMATION_2D NAME=\"WALK\" ANIMSPEED=\"12\" PLAY_TYPE=\"LOOP FORWARD_BACKWARD\" PLAY=\"1\">";
    for (int i = 0; i < 8; ++i)
        text += L"<FRAME FRAME_SIZE=\"32 32\"><FRAME_PART TEX_RECT=\"0 0 16 32\"/>"
                L"<FRAME_PART TL=\"16 0\" TEX_RECT=\"16 0 32 32\"/></FRAME>";
    text += L"</ANIMATION_2D>";
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

} // namespace

int main()
{
    Engine::AnimationManager manager;
    Engine::XML::Node list(L"ANIMATIONS");
    list.AddChild(AnimationNode());
    manager.Load(list);

    std::vector<std::shared_ptr<Engine::Animation2D>> animations;
    animations.reserve(kAnimations);
    for (int i = 0; i < kAnimations; ++i) {
        animations.push_back(manager.CloneAnimation2D(L"WALK"));
        // Spread them over the cycle so that frames change on different steps.
        animations.back()->SetPosition(static_cast<float>(i % 14));
    }

    const double step = 1.0 / 60.0;
    int changes = 0;
    std::uint32_t shownParts = 0;
    const auto advanceStart = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        for (const auto& animation : animations) {
            changes += animation->Update(step) ? 1 : 0;
            if (const Engine::Animation2D::Frame* shown = animation->GetCurrentFrame())
                shownParts += static_cast<std::uint32_t>(shown->parts.size());
        }
    }
    const double perFrame = MicrosecondsSince(advanceStart) / kFrames;

    // Copies are kept, as their users keep them; a first round warms the heap, so that the
    // measured one does not count the kernel's first touch of fresh pages.
    std::vector<std::shared_ptr<Engine::Animation2D>> clones;
    clones.reserve(kClones);
    for (int i = 0; i < kClones; ++i)
        clones.push_back(manager.CloneAnimation2D(L"WALK"));
    clones.clear();
    const auto cloneStart = Clock::now();
    for (int i = 0; i < kClones; ++i)
        clones.push_back(manager.CloneAnimation2D(L"WALK"));
    const double perClone = MicrosecondsSince(cloneStart) / kClones;

    std::printf("animation advance: %d animations of 8 two-part frames: %.1f us per frame (budget %.0f us); "
                "%d frame changes, %u parts shown\n",
                kAnimations, perFrame, kAdvanceBudgetMicroseconds, changes, shownParts);
    std::printf("animation clone: CloneAnimation2D without reload: %.2f us per copy (budget %.0f us)\n", perClone,
                kCloneBudgetMicroseconds);
    return perFrame <= kAdvanceBudgetMicroseconds && perClone <= kCloneBudgetMicroseconds ? 0 : 1;
}
