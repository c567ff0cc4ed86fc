// Window animators: an animator node (the root, or the first "MOVER" or "ANIMATOR" in it) made
// by the factory with its programs and nested sub-animators, cloned, and both stepped and
// applied to a quad and a colour for a few hundred frames.
#include <cmath>
#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIWindowAnimator.h"
#include "engine/engine/resources/NodeFile.h"
#include "fuzz/FuzzTarget.h"

namespace {

constexpr int kFrames = 300;
constexpr float kFrameTime = 1.0f / 120.0f;

void Step(Engine::GUIWindowAnimator& animator, const Engine::GUIAnim& state, int frame)
{
    const Engine::QUAD<float> parent(Engine::RECTANGLE<float>(0.0f, 0.0f, 1024.0f, 768.0f));
    Engine::QUAD<float> quad(Engine::RECTANGLE<float>(100.0f, 100.0f, 300.0f, 200.0f));
    cml::vector4f color(1.0f, 1.0f, 1.0f, 1.0f);
    // Now and then a long frame, so that legs end within one step.
    (void)animator.Update(frame % 50 == 49 ? 2.5f : kFrameTime);
    animator.ApplyToQuad(quad, parent, state, 1.0f);
    animator.ApplyToColor(color, state, 1.0f);
}

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, input))
        return;
    const Engine::XML::Node* node = &root;
    if (root.GetName() != L"MOVER" && root.GetName() != L"ANIMATOR") {
        if (const Engine::XML::Node* mover = root.GetChild(L"MOVER"))
            node = mover;
        else if (const Engine::XML::Node* animator = root.GetChild(L"ANIMATOR"))
            node = animator;
    }

    Engine::GUIWindowAnimator::ResetRandomizer();
    const std::shared_ptr<Engine::GUIWindowAnimator> animator = Engine::GUIWindowAnimator::CreateFromNode(*node);
    Fuzz::Check(animator != nullptr, "the factory never gives an empty animator");
    const std::unique_ptr<Engine::GUIWindowAnimator> clone = animator->Clone();
    clone->Load(*node);
    const Engine::GUIAnim state;
    for (int frame = 0; frame < kFrames; ++frame) {
        Step(*animator, state, frame);
        Step(*clone, state, frame);
    }
    Fuzz::Check(!std::isnan(animator->GetBlendChannel().interpolation.end), "no NaN becomes a blend target");
    Fuzz::Check(!std::isnan(animator->GetTimingChannel().interpolation.end), "no NaN becomes a timing target");
}

const Fuzz::Registration kTarget{"gui_animator", Run};

} // namespace
