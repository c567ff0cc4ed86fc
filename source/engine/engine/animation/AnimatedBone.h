#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/animation/Transform2D.h"
#include "engine/engine/foundation/Object.h"

namespace Engine::AnimatedMesh2D {

class Bone;
class PartIndex;

// A timed pose of one bone. It has no name.
class AnimatedBoneKey : public Object {
public:
    // "TIME", then the pose.
    bool Load(const XML::Node& node) override;
    // "TIME" always, then what differs from the default pose.
    void Save(XML::Node& node) const override;

    float time = 0.0f;
    Transform2D pose;
};

// The track of one bone in one animation: its keys in ascending time.
class AnimatedBone {
public:
    // "BONE", then every "KEY", sorted by time; keys of equal time keep their file order.
    void Load(const XML::Node& node);
    void Save(XML::Node& node) const;
    // The bone id becomes a reference to the mesh's bone, empty when it names none.
    void Resolve(const PartIndex& parts);
    // The time of the last key; 0 without keys.
    float GetLastTime() const;
    // The track's matrix at the time, about the pivot. With carryOver each whole pass carried
    // over adds the last key's motion once more (its inverse for a negative carry; none when
    // it has no inverse). With useIdentity the track leaves the bone alone up to its first key
    // and after its last.
    cml::matrix33f Evaluate(float time, std::int32_t carry, const cml::vector2f& pivot, bool carryOver,
                            bool useIdentity) const;

    std::vector<std::shared_ptr<AnimatedBoneKey>> keys;
    std::shared_ptr<Bone> bone;
    std::int32_t pendingBone = -1;
};

} // namespace Engine::AnimatedMesh2D
