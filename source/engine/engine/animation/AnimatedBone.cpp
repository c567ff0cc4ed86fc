/*
 * Loads, saves and samples the keyed motion of one bone. Loading sorts the keys by time, and both
 * GetLastTime and Evaluate rely on that order. The bone is known by id at first and becomes a
 * reference in Resolve, once the mesh's bones exist. Evaluate blends the two keys around a time
 * and can add the motion of passes already finished.
 */
#include "engine/engine/animation/AnimatedBone.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/foundation/MyMath.h"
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
    // -1 marks a track without a pending bone, so an id of 4294967295 would read as none.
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
    // The resolved bone's current id wins; the pending id serves a track that is saved before
    // Resolve.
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

cml::matrix33f AnimatedBone::Evaluate(float time, std::int32_t carry, const cml::vector2f& pivot, bool carryOver,
                                      bool useIdentity) const
{
    const cml::matrix33f identity = cml::matrix33f::identity();
    if (keys.empty())
        return identity;
    const bool withCarry = carryOver && carry != 0;
    cml::matrix33f carried = identity;
    if (withCarry) {
        cml::matrix33f step = keys.back()->pose.GetMatrix(pivot);
        if (carry < 0) {
            cml::matrix33f inverse = identity;
            step = MyMath::Invert3x3(step, inverse) ? inverse : identity;
        }
        // Widened to 64 bits before the sign change, since negating the lowest 32-bit value would
        // overflow.
        const std::int64_t passes = carry < 0 ? -static_cast<std::int64_t>(carry) : carry;
        // Squaring keeps a large carry cheap.
        cml::matrix33f power = step;
        // Each set bit of the count multiplies in its power of the step: 5 is binary 101, so
        // step^1 and step^4 combine to five passes.
        for (std::int64_t left = passes; left > 0; left >>= 1) {
            if (left & 1)
                carried = carried * power;
            if (left > 1)
                power = power * power;
        }
    }
    const auto finish = [&](const cml::matrix33f& pose) { return withCarry ? cml::matrix33f(pose * carried) : pose; };
    // With useIdentity the carried motion is dropped as well, because the identity is returned
    // without going through finish.
    if (time <= keys.front()->time)
        return useIdentity ? identity : finish(keys.front()->pose.GetMatrix(pivot));
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimatedBoneKey& next = *keys[i];
        if (next.time < time)
            continue;
        const AnimatedBoneKey& previous = *keys[i - 1];
        const float span = next.time - previous.time;
        // Keys at 1 and 3 with a time of 1.5 give a span of 2 and a t of 0.25.
        const float t = span > 0.0f ? (time - previous.time) / span : 1.0f;
        return finish(Transform2D::Lerp(previous.pose, next.pose, t).GetMatrix(pivot));
    }
    return useIdentity ? identity : finish(keys.back()->pose.GetMatrix(pivot));
}

} // namespace Engine::AnimatedMesh2D
