#include "engine/engine/animation/AnimationInstance.h"

#include <cmath>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/animation/AnimatedBone.h"
#include "engine/engine/animation/Animation.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/Node.h"

namespace Engine::AnimatedMesh2D {

AnimationInstance::AnimationInstance()
{
    EnsureName();
}

AnimationInstance::~AnimationInstance() = default;

bool AnimationInstance::Load(const XML::Node& node)
{
    Object::Load(node);
    node.GetAttribute(playing, L"PLAY");
    if (const XML::Attribute* names = node.FindAttribute(L"PLAY_TYPE"))
        playType = static_cast<std::uint32_t>(PlayType::FlagsFromString(names->GetText()));
    node.GetAttribute(speed, L"ANIMSPEED");
    node.GetAttribute(time, L"TIME");
    node.GetAttribute(carry, L"TIME_CARRY");
    node.GetAttribute(animationName, L"ANIMATION");
    return true;
}

void AnimationInstance::Save(XML::Node& node) const
{
    Object::Save(node);
    node.AddAttribute(XML::Attribute(L"PLAY", playing));
    node.AddAttribute(XML::Attribute(L"PLAY_TYPE", PlayType::FlagsToString(static_cast<std::int32_t>(playType))));
    node.AddAttribute(XML::Attribute(L"ANIMSPEED", speed));
    node.AddAttribute(XML::Attribute(L"TIME", time));
    node.AddAttribute(XML::Attribute(L"TIME_CARRY", carry));
    node.AddAttribute(XML::Attribute(L"ANIMATION", animation ? animation->GetName() : animationName));
}

void AnimationInstance::Update(float dt)
{
    started = false;
    stopped = false;
    loopPassed = false;
    if (!playing || !animation)
        return;
    time += speed * dt;
    float length = animation->length;
    if (playType & PlayType::FORWARD_BACKWARD)
        length *= 2.0f;
    const bool loop = (playType & PlayType::LOOP) != 0;
    const auto end = [this](float at) {
        time = at;
        stopped = true;
        playing = false;
        carry = 0;
    };
    if (time > length) {
        ++loopCounter;
        loopPassed = true;
        if (!loop)
            end(length);
        else if (length <= 0.0f)
            time = 0.0f; // Nothing to pass through: the carry stays as it is.
        else {
            carry += static_cast<std::int32_t>(time / length);
            time = static_cast<float>(std::fmod(static_cast<double>(time), static_cast<double>(length)));
        }
    } else if (time < 0.0f) {
        ++loopCounter;
        loopPassed = true;
        if (!loop)
            end(0.0f);
        else if (length <= 0.0f)
            time = 0.0f;
        else {
            const auto passes = static_cast<std::int32_t>(time / length);
            carry -= passes;
            time -= static_cast<float>(passes) * length;
        }
    }
    if (loopPassed)
        LoopSignal.emit(*this);
    if (!playing) {
        StopSignal.emit(*this);
        PlayStateSignal.emit(*this, false);
    }
}

EvaluationTime AnimationInstance::GetEvaluationTime() const
{
    if (!(playType & PlayType::FORWARD_BACKWARD))
        return {time, carry};
    if (!animation || animation->length == 0.0f)
        return {};
    if (time > animation->length)
        return {2.0f * animation->length - time, 0};
    return {time, carry};
}

void AnimationInstance::ApplyToBone(cml::matrix33f& matrix, const std::shared_ptr<Bone>& bone) const
{
    if (!animation)
        return;
    const auto track = animation->tracks.find(bone);
    if (track == animation->tracks.end())
        return;
    const EvaluationTime at = GetEvaluationTime();
    matrix = matrix * track->second->Evaluate(at.time, at.carry, bone->position,
                                               (playType & PlayType::WITH_CARRY_OVER) != 0, animation->useIdentity);
}

} // namespace Engine::AnimatedMesh2D
