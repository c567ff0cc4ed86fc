#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine::AnimatedMesh2D {

class AnimatedBone;
class Bone;
class PartIndex;

// A named animation of a mesh: one track per bone it moves.
class Animation : public NamedObject {
public:
    // Named by its object id until a "NAME" is read.
    Animation();
    // A copy with new track and key objects holding the same times and poses; the tracks are
    // pending by bone id, to be resolved against the bones of the copy's mesh.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    ~Animation() override;

    // "NAME", every "ANIMATED_BONE" as a pending track, "USE_IDENTITY".
    bool Load(const XML::Node& node) override;
    // The tracks in ascending bone id (a track without bone first), then the pending ones.
    void Save(XML::Node& node) const override;
    // Pending tracks go into the track map under their bones; a later track of a bone replaces
    // an earlier one.
    void Resolve(const PartIndex& parts);
    // The largest last-key time over the tracks.
    void UpdateLength();

    // Ordered by the bone object's address; tracks whose bone was not found share the empty key.
    std::map<std::shared_ptr<Bone>, std::shared_ptr<AnimatedBone>> tracks;
    float length = 0.0f;
    std::vector<std::shared_ptr<AnimatedBone>> pendingTracks;
    bool useIdentity = false;
};

} // namespace Engine::AnimatedMesh2D
