#include "engine/engine/animation/AnimationInstance.h"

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

} // namespace Engine::AnimatedMesh2D
