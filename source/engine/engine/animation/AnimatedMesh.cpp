#include "engine/engine/animation/AnimatedMesh.h"

#include <algorithm>
#include <utility>

#include "engine/engine/animation/Animation.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/TextureManagerAccess.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine::AnimatedMesh2D {

namespace {

// The texture of that name in the owner's texture manager: the renderer's for now.
std::weak_ptr<BaseTexture> FindMeshTexture(const std::wstring& name)
{
    try {
        if (TextureManager* manager = MyEngine::Instance().GetTextureManager())
            return TextureManagerAccess::Get().GetTexture(*manager, name);
    } catch (const error&) {
        // No renderer: the texture stays empty and its faces draw without one.
    }
    return {};
}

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
        bone->weights.clear();
        bone->parent.reset();
        bone->pendingParent =
            source->parent ? static_cast<std::int32_t>(source->parent->GetID()) : source->pendingParent;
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
    disconnect_all();
}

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
            texture->texture = FindMeshTexture(texture->name);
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
            m_animations[animation->GetName()] = std::move(animation);
        }
    }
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

} // namespace Engine::AnimatedMesh2D
