#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine::AnimatedMesh2D {

class Animation;
class Bone;

// The time and the whole passes carried over that an instance hands to the tracks.
struct EvaluationTime {
    float time = 0.0f;
    std::int32_t carry = 0;
};

// One playing of a mesh animation on a mesh. Instances are made at run time and never saved
// with their mesh; the animation name becomes a reference when the instance joins a mesh.
class AnimationInstance : public NamedObject {
public:
    // Named by its object id until a "NAME" is read.
    AnimationInstance();
    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;
    ~AnimationInstance() override;

    // "NAME", "PLAY", "PLAY_TYPE" (names, "!" clears), "ANIMSPEED", "TIME", "TIME_CARRY",
    // "ANIMATION"; absent keys keep their values.
    bool Load(const XML::Node& node) override;
    // Every key; "PLAY_TYPE" lists each member whose bits are set, "ONCE" first, each followed
    // by a blank; "ANIMATION" is the referenced animation's name, else the stored one.
    void Save(XML::Node& node) const override;

    // Advances a playing instance by speed x dt, wrapping with LOOP and stopping at an end
    // without it; raises LoopSignal, then StopSignal and PlayStateSignal when it stopped.
    void Update(float dt);
    // With FORWARD_BACKWARD the second half of the doubled length runs backwards.
    EvaluationTime GetEvaluationTime() const;
    // matrix = matrix x this instance's pose of the bone, when its animation moves the bone.
    // A stopped instance still poses the bone at its time.
    void ApplyToBone(cml::matrix33f& matrix, const std::shared_ptr<Bone>& bone) const;

    // Raised when the time passed an end of the animation.
    SigSlot::signal1<AnimationInstance&> LoopSignal;
    SigSlot::signal1<AnimationInstance&> StopSignal;
    SigSlot::signal1<AnimationInstance&> PlaySignal;
    // With the new playing state, whenever it changes.
    SigSlot::signal2<AnimationInstance&, const bool&> PlayStateSignal;

    std::shared_ptr<Animation> animation;
    std::wstring animationName;
    float time = 0.0f;
    // Whole passes through the animation carried over.
    std::int32_t carry = 0;
    std::int32_t loopCounter = 0;
    bool started = false;
    bool stopped = false;
    bool loopPassed = false;
    float speed = 1.0f;
    bool playing = false;
    // Engine::PlayType flags.
    std::uint32_t playType = 0;
};

} // namespace Engine::AnimatedMesh2D
