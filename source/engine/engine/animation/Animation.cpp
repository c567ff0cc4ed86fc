/*
 * Keeps the tracks of a mesh animation in two stages. Load and the copy constructor put them into
 * pendingTracks, where a track knows its bone by id; Resolve then looks the bones up and moves the
 * tracks into the map keyed by bone. The length is taken from the map alone, so pending tracks do
 * not count until Resolve has run. Save writes both stages.
 */
#include "engine/engine/animation/Animation.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/animation/AnimatedBone.h"
#include "engine/engine/foundation/Node.h"

namespace Engine::AnimatedMesh2D {

namespace {

// A new track with copies of the source's keys, pending by the source's bone id.
std::shared_ptr<AnimatedBone> CopyTrack(const AnimatedBone& source)
{
    auto track = std::make_shared<AnimatedBone>();
    track->keys.reserve(source.keys.size());
    for (const auto& key : source.keys)
        track->keys.push_back(std::make_shared<AnimatedBoneKey>(*key));
    // A resolved track takes the id from its bone; an unresolved one passes on the id it was
    // waiting for.
    track->pendingBone = source.bone ? static_cast<std::int32_t>(source.bone->GetID()) : source.pendingBone;
    return track;
}

} // namespace

Animation::Animation()
{
    EnsureName();
}

Animation::Animation(const Animation& other)
    : NamedObject(other)
    , length(other.length)
    , useIdentity(other.useIdentity)
{
    // Pending, because the source's bone pointers belong to the source's mesh. The mapped tracks
    // go first, so that in Resolve a pending track of the same bone still replaces them, as it
    // would in the source.
    for (const auto& [bone, track] : other.tracks)
        pendingTracks.push_back(CopyTrack(*track));
    for (const auto& track : other.pendingTracks)
        pendingTracks.push_back(CopyTrack(*track));
}

Animation::~Animation() = default;

bool Animation::Load(const XML::Node& node)
{
    Object::Load(node);
    for (const XML::Node* child : node.GetChildren(L"ANIMATED_BONE")) {
        auto track = std::make_shared<AnimatedBone>();
        track->Load(*child);
        pendingTracks.push_back(std::move(track));
    }
    node.GetAttribute(useIdentity, L"USE_IDENTITY");
    UpdateLength();
    return true;
}

void Animation::Save(XML::Node& node) const
{
    Object::Save(node);
    // By bone id rather than by address, so that a saved file does not change between runs.
    std::vector<std::pair<const Bone*, const AnimatedBone*>> ordered;
    ordered.reserve(tracks.size());
    for (const auto& [bone, track] : tracks)
        ordered.emplace_back(bone.get(), track.get());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        // Null sorts before every bone and two nulls compare equal, which keeps this a valid
        // strict ordering and the pointers below non-null.
        if (a.first == nullptr || b.first == nullptr)
            return a.first == nullptr && b.first != nullptr;
        return a.first->GetID() < b.first->GetID();
    });
    const auto write = [&node](const AnimatedBone& track) {
        XML::Node child(L"ANIMATED_BONE");
        track.Save(child);
        node.AddChild(std::move(child));
    };
    for (const auto& entry : ordered)
        write(*entry.second);
    for (const auto& track : pendingTracks)
        write(*track);
    node.AddAttribute(XML::Attribute(L"USE_IDENTITY", useIdentity));
}

void Animation::Resolve(const PartIndex& parts)
{
    for (const auto& track : pendingTracks) {
        track->Resolve(parts);
        tracks[track->bone] = track;
    }
    pendingTracks.clear();
    UpdateLength();
}

void Animation::UpdateLength()
{
    // Starts from 0, the result without tracks; last keys at 1.5 and 2 give 2.
    length = 0.0f;
    for (const auto& [bone, track] : tracks)
        length = std::max(length, track->GetLastTime());
}

} // namespace Engine::AnimatedMesh2D
