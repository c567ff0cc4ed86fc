#include "engine/engine/animation/AnimatedBone.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/foundation/Node.h"

namespace Engine::AnimatedMesh2D {

bool AnimatedBoneKey::Load(const XML::Node& node)
{
    node.GetAttribute(time, L"TIME");
    pose.Load(node);
    return true;
}

void AnimatedBoneKey::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"TIME", time));
    pose.Save(node);
}

void AnimatedBone::Load(const XML::Node& node)
{
    std::uint32_t id = 0;
    if (node.GetAttribute(id, L"BONE"))
        pendingBone = static_cast<std::int32_t>(id);
    for (const XML::Node* child : node.GetChildren(L"KEY")) {
        auto key = std::make_shared<AnimatedBoneKey>();
        key->Load(*child);
        keys.push_back(std::move(key));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a->time < b->time; });
}

void AnimatedBone::Save(XML::Node& node) const
{
    if (bone)
        node.AddAttribute(XML::Attribute(L"BONE", bone->GetID()));
    else if (pendingBone != -1)
        node.AddAttribute(XML::Attribute(L"BONE", static_cast<std::uint32_t>(pendingBone)));
    for (const auto& key : keys) {
        XML::Node child(L"KEY");
        key->Save(child);
        node.AddChild(std::move(child));
    }
}

void AnimatedBone::Resolve(const PartIndex& parts)
{
    if (pendingBone != -1) {
        bone = parts.FindBone(pendingBone);
        pendingBone = -1;
    }
}

float AnimatedBone::GetLastTime() const
{
    return keys.empty() ? 0.0f : keys.back()->time;
}

} // namespace Engine::AnimatedMesh2D
