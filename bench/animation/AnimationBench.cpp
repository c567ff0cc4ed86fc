// Frame animations: advancing 1,000 playing animations of two-part frames once per frame and
// describing each one's sprite pieces (budget 0.5 ms per frame), and copying a registered
// animation with AnimationManager::CloneAnimation2D (budget 5 us per copy).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "engine/engine/rendering/SpriteScaleOptions.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/CountingSprite.h"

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
        text += L"<FRAME FRAME_SIZE=\"32 32\"><FRAME_PART RB=\"-16 0\" TEX_RECT=\"0 0 16 32\"/>"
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

    // As a GUI window draws its animations: a stretched destination, the current step, and a
    // list of pieces that it keeps. The sprite only lays out: pieces are described, never handed on.
    const TestSupport::CountingSprite sprite(L"LAYOUT_ONLY");
    const Engine::SpritePlacement destination(cml::vector2f(100, 100), cml::vector2f(64, 64), 0.0f,
                                              cml::vector2f(0, 0), 0);
    const Engine::SpriteDrawParams params(cml::vector4f(1, 1, 1, 1), Engine::SpriteDrawType::DEFAULT,
                                          Engine::SpriteDrawType::DEFAULT, cml::vector2f(1, 1),
                                          cml::vector4f(0, 0, 0, 0), cml::vector4f(0, 0, 0, 0),
                                          Engine::SpriteScaleOptions::NONE, cml::vector2f(1, 1), cml::vector2i(1, 1),
                                          cml::vector4f(0, 0, 0, 0));
    std::vector<Engine::SpriteDesc> pieces;
    const int currentStep = -1;

    const double step = 1.0 / 60.0;
    int changes = 0;
    std::uint64_t described = 0;
    const auto advanceStart = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        for (const auto& animation : animations) {
            changes += animation->Update(step) ? 1 : 0;
            animation->GetSpriteDescs(sprite, pieces, destination, params, currentStep);
            described += pieces.size();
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

    std::printf("animation advance and describe: %d animations of 8 two-part frames: %.1f us per frame "
                "(budget %.0f us); %d frame changes, %.2f pieces per animation\n",
                kAnimations, perFrame, kAdvanceBudgetMicroseconds, changes,
                static_cast<double>(described) / (static_cast<double>(kAnimations) * kFrames));
    std::printf("animation clone: CloneAnimation2D without reload: %.2f us per copy (budget %.0f us)\n", perClone,
                kCloneBudgetMicroseconds);
    return perFrame <= kAdvanceBudgetMicroseconds && perClone <= kCloneBudgetMicroseconds ? 0 : 1;
}
