/*
 * Holds the vertices, faces, textures, bones and animations of a 2D mesh, plays animations on it
 * and turns it into sprite triangles. Loading and copying first create the parts with their links
 * held as ids, then ResolveAll turns the ids into references. Update moves the running instances
 * forward in time, while Compute asks them for bone matrices, skins the vertices and applies a
 * placement. FitToRect derives that placement from a target rectangle, and Draw follows it with
 * GetTriangles. The drawn vertex positions are shared state: GetTriangles and the drawn bounds see
 * whatever the last Compute left there.
 */
#include "engine/engine/animation/AnimatedMesh.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/Animation.h"
#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/MyMath.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/SpriteDrawParams.h"
#include "engine/engine/rendering/SpriteDrawType.h"
#include "engine/engine/rendering/SpriteTriangle.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine::AnimatedMesh2D {

namespace {

// The texture of that name in the owner's texture manager, else in the renderer's.
std::weak_ptr<BaseTexture> FindMeshTexture(const AnimatedMeshManager* owner, const std::wstring& name)
{
    try {
        // The renderer's manager is asked only when there is no owner; an owner whose manager is
        // null yields an empty texture.
        if (TextureManager* manager = owner ? owner->GetTextureManager() : MyEngine::Instance().GetTextureManager())
            return TextureManagerAccess::Get().GetTexture(*manager, name);
    } catch (const error&) {
        // No renderer: the texture stays empty and its faces draw without one.
    }
    return {};
}

// The sets are ordered by pointer, which can differ from run to run. Sorting by id makes the saved
// order repeatable.
template <class Part>
std::vector<const Part*> ByID(const std::set<std::shared_ptr<Part>>& parts)
{
    std::vector<const Part*> ordered;
    ordered.reserve(parts.size());
    for (const auto& part : parts)
        ordered.push_back(part.get());
    std::stable_sort(ordered.begin(), ordered.end(), [](const Part* a, const Part* b) { return a->GetID() < b->GetID(); });
    return ordered;
}

template <class Part>
std::shared_ptr<Part> Walk(const std::set<std::shared_ptr<Part>>& parts, std::int32_t id)
{
    // A linear search that returns the first match in set order. The cast means an id of -1 is
    // compared as 4294967295.
    for (const auto& part : parts) {
        if (part->GetID() == static_cast<std::uint32_t>(id))
            return part;
    }
    return nullptr;
}

template <class Part>
void SaveParts(XML::Node& node, const wchar_t* container, const wchar_t* entry, const std::vector<const Part*>& parts)
{
    XML::Node list(container);
    for (const Part* part : parts) {
        XML::Node child(entry);
        part->Save(child);
        list.AddChild(std::move(child));
    }
    node.AddChild(std::move(list));
}

void Widen(RECTANGLE<float>& bounds, const cml::vector2f& point, bool first)
{
    // The first point replaces the box, so old bounds or a zero origin don't leak in. Points (2,
    // 3) and (-1, 5) give L -1, T 3, R 2, B 5.
    if (first) {
        bounds = RECTANGLE<float>(point[0], point[1], point[0], point[1]);
        return;
    }
    bounds.L = std::min(bounds.L, point[0]);
    bounds.T = std::min(bounds.T, point[1]);
    bounds.R = std::max(bounds.R, point[0]);
    bounds.B = std::max(bounds.B, point[1]);
}

} // namespace

AnimatedMesh::AnimatedMesh(AnimatedMeshManager* owner)
    : m_owner(owner)
{
    EnsureName();
}

AnimatedMesh::AnimatedMesh(const std::wstring& name)
    : NamedObject(name)
{
}

// Copies the parts deeply, but neither the running instances nor any signal connections. Links
// between parts are carried over as ids and resolved against the copy's own parts, so the copied
// parts have to keep the ids of their sources.
AnimatedMesh::AnimatedMesh(const AnimatedMesh& other)
    : NamedObject(other)
    , SigSlot::has_slots()
    , UpdateSignal()
    , m_owner(other.m_owner)
    , m_modelBounds(other.m_modelBounds)
    , m_drawnBounds(other.m_drawnBounds)
    , m_autoUpdateOnPlay(other.m_autoUpdateOnPlay)
{
    for (const auto& vertex : other.m_vertices)
        m_vertices.insert(std::make_shared<Vertex>(*vertex));
    for (const auto& texture : other.m_textures)
        m_textures.insert(std::make_shared<Texture>(*texture));
    for (const auto& source : other.m_faces) {
        auto face = std::make_shared<Face>();
        for (int corner = 0; corner < 3; ++corner) {
            face->uv[corner] = source->uv[corner];
            // A link the source has not resolved passes on its pending id, so it is not lost in
            // the copy.
            face->pendingVertex[corner] = source->vertex[corner]
                                              ? static_cast<std::int32_t>(source->vertex[corner]->GetID())
                                              : source->pendingVertex[corner];
        }
        face->pendingTexture =
            source->texture ? static_cast<std::int32_t>(source->texture->GetID()) : source->pendingTexture;
        m_faces.push_back(std::move(face));
    }
    for (const auto& source : other.m_bones) {
        auto bone = std::make_shared<Bone>(*source);
        // The copied bone still refers to the source's vertices and parent. Both links are cleared
        // and rebuilt from ids; otherwise skinning the copy would write into the source mesh.
        bone->weights.clear();
        bone->parent.reset();
        const std::shared_ptr<Bone> parent = source->parent.lock();
        bone->pendingParent = parent ? static_cast<std::int32_t>(parent->GetID()) : source->pendingParent;
        for (const auto& [vertex, weight] : source->weights)
            bone->pendingWeights[static_cast<std::int32_t>(vertex->GetID())] = weight;
        m_bones.insert(std::move(bone));
    }
    for (const auto& [name, animation] : other.m_animations)
        m_animations.emplace(name, std::make_shared<Animation>(*animation));
    ResolveAll();
}

AnimatedMesh::~AnimatedMesh()
{
    // Disconnects while the members still exist, since a slot called later would work on a
    // destroyed instance list.
    disconnect_all();
}

// Adds to whatever parts the mesh already holds; nothing is cleared first. Missing sections are
// skipped.
bool AnimatedMesh::Load(const XML::Node& node)
{
    Object::Load(node);
    if (const XML::Node* vertices = node.GetChild(L"VERTICES")) {
        for (const XML::Node* child : vertices->GetChildren(L"VERTEX")) {
            auto vertex = std::make_shared<Vertex>();
            vertex->Load(*child);
            m_vertices.insert(std::move(vertex));
        }
    }
    if (const XML::Node* faces = node.GetChild(L"FACES")) {
        for (const XML::Node* child : faces->GetChildren(L"FACE")) {
            auto face = std::make_shared<Face>();
            face->Load(*child);
            m_faces.push_back(std::move(face));
        }
    }
    if (const XML::Node* textures = node.GetChild(L"TEXTURES")) {
        for (const XML::Node* child : textures->GetChildren(L"TEXTUR")) {
            auto texture = std::make_shared<Texture>();
            texture->Load(*child);
            // Only a weak reference is kept, so the mesh does not keep the texture alive.
            texture->texture = FindMeshTexture(m_owner, texture->name);
            m_textures.insert(std::move(texture));
        }
    }
    if (const XML::Node* bones = node.GetChild(L"BONES")) {
        for (const XML::Node* child : bones->GetChildren(L"BONE")) {
            auto bone = std::make_shared<Bone>();
            bone->Load(*child);
            m_bones.insert(std::move(bone));
        }
    }
    if (const XML::Node* animations = node.GetChild(L"ANIMATIONS")) {
        for (const XML::Node* child : animations->GetChildren(L"ANIMATION")) {
            auto animation = std::make_shared<Animation>();
            animation->Load(*child);
            // A later animation replaces an earlier one of the same name.
            m_animations[animation->GetName()] = std::move(animation);
        }
    }
    // Links are resolved only after every section is read, because faces name textures and
    // vertices by id and are read before the textures.
    ResolveAll();
    UpdateBounds(true, true);
    node.GetAttribute(m_autoUpdateOnPlay, L"AUTO_UPDATE_ON_PLAY");
    return true;
}

void AnimatedMesh::Save(XML::Node& node) const
{
    Object::Save(node);
    SaveParts(node, L"VERTICES", L"VERTEX", ByID(m_vertices));
    std::vector<const Face*> faces;
    faces.reserve(m_faces.size());
    // Faces keep their list order instead of being sorted, as GetTriangles emits triangles in that
    // order.
    for (const auto& face : m_faces)
        faces.push_back(face.get());
    SaveParts(node, L"FACES", L"FACE", faces);
    SaveParts(node, L"TEXTURES", L"TEXTUR", ByID(m_textures));
    SaveParts(node, L"BONES", L"BONE", ByID(m_bones));
    std::vector<const Animation*> animations;
    animations.reserve(m_animations.size());
    for (const auto& [name, animation] : m_animations)
        animations.push_back(animation.get());
    SaveParts(node, L"ANIMATIONS", L"ANIMATION", animations);
}

void AnimatedMesh::ResolveAll()
{
    // The index is built from the mesh's current parts, so all of them must be inserted before
    // this runs.
    const PartIndex parts(*this);
    for (const auto& face : m_faces)
        face->Resolve(parts);
    for (const auto& bone : m_bones)
        bone->Resolve(parts);
    for (const auto& [name, animation] : m_animations)
        animation->Resolve(parts);
}

std::shared_ptr<Vertex> AnimatedMesh::FindVertex(std::int32_t id) const
{
    return Walk(m_vertices, id);
}

std::shared_ptr<Texture> AnimatedMesh::FindTexture(std::int32_t id) const
{
    return Walk(m_textures, id);
}

std::shared_ptr<Bone> AnimatedMesh::FindBone(std::int32_t id) const
{
    return Walk(m_bones, id);
}

std::shared_ptr<Animation> AnimatedMesh::GetAnimation(const std::wstring& name) const
{
    const auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second;
}

// Recomputes the chosen boxes from the vertices. A mesh without vertices keeps its previous
// bounds.
void AnimatedMesh::UpdateBounds(bool model, bool drawn)
{
    bool first = true;
    for (const auto& vertex : m_vertices) {
        if (model)
            Widen(m_modelBounds, vertex->position, first);
        if (drawn)
            Widen(m_drawnBounds, vertex->drawnPosition, first);
        first = false;
    }
}

// Returns null for an unknown animation name. The new instance goes to the front of the list, so
// Compute applies it to the bones before the older ones.
std::shared_ptr<AnimationInstance> AnimatedMesh::AddInstance(const std::wstring& animationName)
{
    const auto found = m_animations.find(animationName);
    if (found == m_animations.end())
        return nullptr;
    auto instance = std::make_shared<AnimationInstance>();
    instance->animation = found->second;
    instance->animationName = animationName;
    {
        // Held over both steps so the list and the update connection change together.
        // RefreshAutoUpdate locks again, which needs the mutex to be recursive.
        const std::lock_guard<std::recursive_mutex> guard(m_instanceLock);
        m_instances.insert(m_instances.begin(), instance);
        RefreshAutoUpdate(instance, true);
    }
    return instance;
}

void AnimatedMesh::RemoveInstance(const std::shared_ptr<AnimationInstance>& instance)
{
    const std::lock_guard<std::recursive_mutex> guard(m_instanceLock);
    for (std::size_t i = 0; i < m_instances.size();) {
        if (m_instances[i] != instance) {
            ++i;
            continue;
        }
        m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
        // Runs after the erase, so the removed instance no longer counts as playing. The index
        // stays put because the next element has moved into this slot.
        RefreshAutoUpdate(instance, false);
    }
}

// Connects the mesh to the engine's update signal exactly while at least one instance is playing,
// and starts or stops listening to the given instance. With auto-update off it does nothing, and
// time advances only through direct calls of Update.
void AnimatedMesh::RefreshAutoUpdate(const std::shared_ptr<AnimationInstance>& instance, bool watch)
{
    if (!m_autoUpdateOnPlay)
        return;
    const std::lock_guard<std::recursive_mutex> guard(m_instanceLock);
    if (instance) {
        if (watch)
            instance->PlayStateSignal.connect(this, &AnimatedMesh::onInstancePlayChanged);
        else
            instance->PlayStateSignal.disconnect(this);
    }
    const bool anyPlaying = std::any_of(m_instances.begin(), m_instances.end(),
                                        [](const auto& candidate) { return candidate->playing; });
    auto& update = MyEngine::Instance().SignalUpdate;
    // Disconnecting first keeps a single connection: with two instances playing, a second one
    // would advance the mesh twice per tick.
    update.disconnect(this);
    if (anyPlaying)
        update.connect(this, &AnimatedMesh::onUpdateTimer);
}

int AnimatedMesh::onInstancePlayChanged(AnimationInstance&, const bool&)
{
    // The signal's own value is ignored and the instances' playing flags are read again, so an
    // instance must set its flag before it raises the signal. Passing null leaves the connection
    // to the instance alone.
    RefreshAutoUpdate(nullptr, false);
    return 0;
}

int AnimatedMesh::onUpdateTimer(Timer& timer)
{
    // RefreshAutoUpdate removes no connection once the flag is off, so a connection made earlier
    // can still arrive here.
    if (!m_autoUpdateOnPlay)
        return 0;
    Update(static_cast<float>(timer.GetDelta()));
    return 0;
}

void AnimatedMesh::Update(float dt)
{
    const std::lock_guard<std::recursive_mutex> guard(m_instanceLock);
    // By index: a signal raised by an instance may change the list.
    for (std::size_t i = 0; i < m_instances.size(); ++i) {
        // The copied pointer keeps the instance alive even if a signal it raises removes it from
        // the list.
        const std::shared_ptr<AnimationInstance> instance = m_instances[i];
        instance->Update(dt);
    }
    // Emitted after the instances have advanced, so listeners such as a set of animated animations
    // see their new state. It is raised even when there are no instances.
    UpdateSignal.emit(*this, dt);
}

// Works in passes: local bone matrices, world matrices, weighted vertex sums, then the placement.
// Without animate the bones are identity and the vertices are placed from their own positions.
void AnimatedMesh::Compute(const Transform2D& placement, bool animate, bool allVertices)
{
    // Every bone is reset before any world matrix is composed, because a child may come before its
    // parent in the set.
    for (const auto& bone : m_bones) {
        cml::matrix33f matrix = cml::matrix33f::identity();
        if (animate) {
            for (const auto& instance : m_instances)
                instance->ApplyToBone(matrix, bone);
        }
        bone->local = matrix;
        bone->world = matrix;
        // Set only while the parent is alive, so the walk in UpdateBoneWorld can lock the parent
        // without a null check.
        bone->parentPending = !bone->parent.expired();
        bone->visiting = false;
    }
    const float angle = placement.rotation * MyMath::kDegreesToRadians;
    const cml::matrix33f place = MyMath::BuildTransform2D(&placement.scaleCenter, &placement.scale,
                                                          &placement.rotationCenter, angle, &placement.position);
    for (const auto& bone : m_bones)
        UpdateBoneWorld(*bone);

    // The flag lets a vertex shared by several faces be deformed just once per Compute.
    for (const auto& vertex : m_vertices)
        vertex->dirty = true;
    if (animate) {
        // Each bone adds its image of the vertices it weighs; bones in set order, as a walk
        // over the bones per vertex would add them.
        for (const auto& vertex : m_vertices)
            vertex->skinned = cml::vector3f(0.0f, 0.0f, 0.0f);
        for (const auto& bone : m_bones) {
            const cml::matrix33f& world = bone->world;
            for (const auto& [vertex, weight] : bone->weights) {
                const float x = vertex->position[0];
                const float y = vertex->position[1];
                cml::vector3f& sum = vertex->skinned;
                // The third component gathers the weights, given matrices whose last column is 0,
                // 0, 1. For x = 2, one bone that shifts by 10 and one at rest, each weighing 0.5,
                // give 6 + 1 = 7 with a weight sum of 1.
                sum[0] += weight * (x * world(0, 0) + y * world(1, 0) + world(2, 0));
                sum[1] += weight * (x * world(0, 1) + y * world(1, 1) + world(2, 1));
                sum[2] += weight * (x * world(0, 2) + y * world(1, 2) + world(2, 2));
            }
        }
    }
    if (allVertices) {
        for (const auto& vertex : m_vertices)
            DeformVertex(*vertex, place, !animate);
        return;
    }
    // Only corners of complete faces are refreshed here. Other vertices keep the drawn position of
    // an earlier Compute, which the drawn bounds still include.
    for (const auto& face : m_faces) {
        if (!face->vertex[0] || !face->vertex[1] || !face->vertex[2])
            continue;
        for (const auto& corner : face->vertex)
            DeformVertex(*corner, place, !animate);
    }
}

void AnimatedMesh::UpdateBoneWorld(Bone& bone)
{
    // Walks up to the first bone whose world matrix is final, then composes back down. A
    // chain that loops back is cut at the bone whose parent is already on the walk.
    m_boneChain.clear();
    Bone* current = &bone;
    // For a chain C to B to A, starting at C stacks C and B and stops at A; B is then composed
    // with A, and C with B. The stack is a member reused between calls, so two walks must not
    // overlap.
    while (current->parentPending) {
        current->visiting = true;
        m_boneChain.push_back(current);
        // The mesh holds the parent for as long as the walk runs.
        Bone* parent = current->parent.lock().get();
        // If A and B are each other's parent and the walk starts at A, B is cut and keeps its
        // local matrix as world, then A is composed with it. A bone that is its own parent is cut
        // the same way.
        if (parent->visiting) {
            m_boneChain.pop_back();
            current->visiting = false;
            current->parentPending = false;
            break;
        }
        current = parent;
    }
    while (!m_boneChain.empty()) {
        Bone* child = m_boneChain.back();
        m_boneChain.pop_back();
        // Points are row vectors, so the left factor acts first: the child's own motion, then the
        // parent's.
        child->world = child->local * child->parent.lock()->world;
        child->parentPending = false;
        child->visiting = false;
    }
}

void AnimatedMesh::DeformVertex(Vertex& vertex, const cml::matrix33f& placement, bool noAnimation) const
{
    if (!vertex.dirty)
        return;
    vertex.dirty = false;
    float x = vertex.position[0];
    float y = vertex.position[1];
    // A vertex no bone weighs (a weight sum of 0) keeps its own position.
    if (!noAnimation && vertex.skinned[2] != 0.0f) {
        // Dividing by the weight sum means weights need not add up to 1: weights 1 and 1 give the
        // same point as 0.5 and 0.5.
        x = vertex.skinned[0] / vertex.skinned[2];
        y = vertex.skinned[1] / vertex.skinned[2];
    }
    vertex.drawnPosition = cml::vector2f(x * placement(0, 0) + y * placement(1, 0) + placement(2, 0),
                                         x * placement(0, 1) + y * placement(1, 1) + placement(2, 1));
}

namespace {

// The offset that places an axis whose scale was changed: by its align flags, centred without.
float AlignOffset(std::int32_t drawType, float target, float size)
{
    // For a target of 100 and a size of 60 the offset is 0 at the front, 40 at the back and 20
    // centred. The front flag wins if both are set, and a size above the target gives a negative
    // offset.
    if (drawType & SpriteDrawType::ALIGN_FRONT)
        return 0.0f;
    return (target - size) * ((drawType & SpriteDrawType::ALIGN_BACK) ? 1.0f : 0.5f);
}

float AxisScale(float target, float size)
{
    // Flat bounds keep their size on that axis rather than scaling to infinity.
    return size != 0.0f ? target / size : 1.0f;
}

} // namespace

// Starts by stretching each axis separately to fill the rectangle, then lets the draw-type flags
// tie one scale to the other and align the axis that changed.
void AnimatedMesh::FitToRect(const RECTANGLE<float>& rect, const SpriteDrawParams& params, bool animate,
                             bool allVertices, bool useModelBounds)
{
    // Measured from the positions of the previous Compute, before the new placement is applied.
    if (!useModelBounds)
        UpdateBounds(false, true);
    const RECTANGLE<float>& bounds = useModelBounds ? m_modelBounds : m_drawnBounds;
    const float width = rect.R - rect.L;
    const float height = rect.B - rect.T;
    const float boundsWidth = bounds.R - bounds.L;
    const float boundsHeight = bounds.B - bounds.T;
    float sx = AxisScale(width, boundsWidth);
    float sy = AxisScale(height, boundsHeight);
    float ox = 0.0f;
    float oy = 0.0f;
    std::int32_t tx = params.drawTypeX;
    std::int32_t ty = params.drawTypeY;
    constexpr std::int32_t stretch = SpriteDrawType::USE_STRETCHFAKTOR;
    constexpr std::int32_t stretchInv = SpriteDrawType::USE_STRETCHFAKTOR_INV;

    // With the flag on both axes, the axis with the larger scale keeps it and takes over the
    // smaller one, so the mesh fits inside. A 200 by 100 rectangle and 50 by 50 bounds give scales
    // 4 and 2; both become 2, and centring sets ox to 50.
    if ((tx & stretch) && (ty & stretch)) {
        if (sx > sy)
            ty &= ~stretch;
        else
            tx &= ~stretch;
    }
    if (tx & stretch) {
        sx = sy;
        ox = AlignOffset(tx, width, boundsWidth * sx);
    } else if (ty & stretch) {
        sy = sx;
        oy = AlignOffset(ty, height, boundsHeight * sy);
    }
    // The inverse flag on both axes settles on the larger scale, so the mesh covers the rectangle.
    // In the same 200 by 100 case both scales become 4, the height grows to 200 and centring sets
    // oy to -50.
    if ((tx & stretchInv) && (ty & stretchInv)) {
        if (sx > sy)
            ty &= ~stretchInv;
        else
            tx &= ~stretchInv;
    }
    if (tx & stretchInv) {
        sy = sx;
        oy = AlignOffset(ty, height, boundsHeight * sy);
    } else if (ty & stretchInv) {
        sx = sy;
        ox = AlignOffset(tx, width, boundsWidth * sx);
    }

    Transform2D placement;
    // Moves the scaled bounds' corner onto the rectangle's corner plus the offset. With rect.L 10,
    // bounds.L -5, sx 2 and no offset the position is 20, and the left edge lands at -10 + 20 =
    // 10.
    placement.position = cml::vector2f(rect.L - bounds.L * sx + ox, rect.T - bounds.T * sy + oy);
    placement.scale = cml::vector2f(sx, sy);
    Compute(placement, animate, allVertices);
}

// Reads the drawn positions as they stand, so Compute has to run first. Faces with an unresolved
// corner are left out, and the result may hold fewer triangles than there are faces.
std::vector<SpriteTriangle> AnimatedMesh::GetTriangles(const cml::vector4f& color) const
{
    std::vector<SpriteTriangle> triangles;
    triangles.reserve(m_faces.size());
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto& face : m_faces) {
        if (!face->vertex[0] || !face->vertex[1] || !face->vertex[2])
            continue;
        std::shared_ptr<Texture2D> texture;
        // An expired texture or one that is not a Texture2D leaves the pointer null, and the face
        // keeps the full 0 to 1 range.
        if (face->texture)
            texture = std::dynamic_pointer_cast<Texture2D>(face->texture->texture.lock());
        float uL = 0.0f;
        float uR = 1.0f;
        float vT = 0.0f;
        float vB = 1.0f;
        if (texture) {
            // Relative to the texture that holds the pixels, since that is what is bound.
            const Texture2D::Rect& own = texture->GetUsedRect();
            const Texture2D::Rect& store = texture->GetDrawRect();
            const auto relative = [](std::int32_t value, std::int32_t from, std::int32_t to) {
                const auto span = static_cast<float>(to - from);
                return span != 0.0f ? static_cast<float>(value - from) / span : 0.0f;
            };
            // A used rect from 64 to 128 in a store from 0 to 256 gives uL 0.25 and uR 0.5, so a
            // face u of 0.5 becomes 0.375.
            uL = relative(own.L, store.L, store.R);
            uR = relative(own.R, store.L, store.R);
            vT = relative(own.T, store.T, store.B);
            vB = relative(own.B, store.T, store.B);
        }
        const std::weak_ptr<Texture2D> weak = texture;
        SpriteVertex corners[3];
        for (int c = 0; c < 3; ++c) {
            const cml::vector2f uv(uL + face->uv[c][0] * (uR - uL), vT + face->uv[c][1] * (vB - vT));
            corners[c] = SpriteVertex(face->vertex[c]->drawnPosition, uv, color, false, zero, zero, weak);
        }
        triangles.push_back(SpriteTriangle{corners[0], corners[1], corners[2], weak});
    }
    return triangles;
}

std::vector<SpriteTriangle> AnimatedMesh::Draw(const RECTANGLE<float>& rect, const SpriteDrawParams& params,
                                               bool animate, bool allVertices, bool useModelBounds)
{
    // Has to come before GetTriangles, since it writes the positions the triangles are built from.
    FitToRect(rect, params, animate, allVertices, useModelBounds);
    return GetTriangles(params.colorKey);
}

} // namespace Engine::AnimatedMesh2D
