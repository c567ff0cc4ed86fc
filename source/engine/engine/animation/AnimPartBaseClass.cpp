/*
 * Loads and saves the parts of a mesh and links them to one another. References come in as bare
 * ids: Load keeps them as pending numbers, and Resolve later swaps them for pointers found through
 * a PartIndex. The parts must therefore all be loaded and held by the mesh before the index is
 * built and the Resolve calls run. Saving works on either side of that step, as a reference is
 * written from its pointer or, without one, from its pending id.
 */
#include "engine/engine/animation/AnimPartBaseClass.h"

#include <atomic>
#include <set>

#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/BaseTexture.h"

namespace Engine::AnimatedMesh2D {

namespace {

// Relaxed order is enough throughout: the counter only hands out distinct numbers and publishes no
// other data.
std::atomic<std::uint32_t> s_nextID{0};

const wchar_t* const kVertexKeys[3] = {L"VERTEX_0", L"VERTEX_1", L"VERTEX_2"};
const wchar_t* const kUVKeys[3] = {L"UV_0", L"UV_1", L"UV_2"};

// Reads an unsigned id into a signed pending id (4294967295 is -1, none).
void ReadPendingID(const XML::Node& node, const wchar_t* key, std::int32_t& pending)
{
    // A missing attribute leaves pending as the caller set it, normally -1.
    std::uint32_t id = 0;
    if (node.GetAttribute(id, key))
        pending = static_cast<std::int32_t>(id);
}

// The cast undoes the one in ReadPendingID: id 3000000000 is held as -1294967296 and becomes
// 3000000000 again here.
template <class Part>
void SaveReference(XML::Node& node, const wchar_t* key, const std::shared_ptr<Part>& part, std::int32_t pending)
{
    if (part)
        node.AddAttribute(XML::Attribute(key, part->GetID()));
    else if (pending != -1)
        node.AddAttribute(XML::Attribute(key, static_cast<std::uint32_t>(pending)));
}

// try_emplace leaves an existing entry alone, which is what makes the first of several equal ids
// win.
template <class Part>
void IndexParts(const std::set<std::shared_ptr<Part>>& parts,
                std::unordered_map<std::uint32_t, std::shared_ptr<Part>>& index)
{
    index.reserve(parts.size());
    for (const auto& part : parts)
        index.try_emplace(part->GetID(), part);
}

// Gives null for an unknown id. The callers filter out -1 first, since here it would be looked up
// as 4294967295.
template <class Part>
std::shared_ptr<Part> FindPart(const std::unordered_map<std::uint32_t, std::shared_ptr<Part>>& index,
                               std::int32_t id)
{
    const auto found = index.find(static_cast<std::uint32_t>(id));
    return found == index.end() ? nullptr : found->second;
}

} // namespace

// A part about to be loaded uses up a number too, before Load replaces it.
AnimPartBaseClass::AnimPartBaseClass()
    : m_id(s_nextID.fetch_add(1, std::memory_order_relaxed))
{
}

AnimPartBaseClass::~AnimPartBaseClass() = default;

void AnimPartBaseClass::Load(const XML::Node& node)
{
    node.GetAttribute(m_id, L"ID");
    // An id of 4294967295 wraps to 0 and leaves the counter alone.
    const std::uint32_t after = m_id + 1;
    // A failed exchange reloads next, so the loop ends as soon as any thread has raised the
    // counter far enough. With the counter at 10, loading id 41 moves it to 42, while loading id 5
    // changes nothing.
    std::uint32_t next = s_nextID.load(std::memory_order_relaxed);
    while (after > next && !s_nextID.compare_exchange_weak(next, after, std::memory_order_relaxed)) {
    }
}

void AnimPartBaseClass::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"ID", m_id));
}

std::uint32_t AnimPartBaseClass::GetNextID()
{
    return s_nextID.load(std::memory_order_relaxed);
}

// Unlike Load this can also lower the counter; a value not above the ids in use lets new parts
// repeat them.
void AnimPartBaseClass::SetNextID(std::uint32_t next)
{
    s_nextID.store(next, std::memory_order_relaxed);
}

void Vertex::Load(const XML::Node& node)
{
    AnimPartBaseClass::Load(node);
    node.ReadVector2(L"POSITION", position);
}

void Vertex::Save(XML::Node& node) const
{
    AnimPartBaseClass::Save(node);
    node.AddAttribute(XML::Attribute(L"POSITION", position));
}

Texture::~Texture() = default;

void Texture::Load(const XML::Node& node)
{
    AnimPartBaseClass::Load(node);
    node.GetAttribute(name, L"TEXTURE");
}

void Texture::Save(XML::Node& node) const
{
    AnimPartBaseClass::Save(node);
    // The lock keeps the texture alive until its name has been read.
    const std::shared_ptr<BaseTexture> alive = texture.lock();
    node.AddAttribute(XML::Attribute(L"TEXTURE", alive ? alive->GetName() : name));
}

void Face::Load(const XML::Node& node)
{
    for (int corner = 0; corner < 3; ++corner)
        ReadPendingID(node, kVertexKeys[corner], pendingVertex[corner]);
    for (int corner = 0; corner < 3; ++corner)
        node.ReadVector2(kUVKeys[corner], uv[corner]);
    // Save uses the same spelling of the key, and the two must stay equal.
    ReadPendingID(node, L"TEXTUR", pendingTexture);
}

void Face::Save(XML::Node& node) const
{
    for (int corner = 0; corner < 3; ++corner)
        SaveReference(node, kVertexKeys[corner], vertex[corner], pendingVertex[corner]);
    for (int corner = 0; corner < 3; ++corner)
        node.AddAttribute(XML::Attribute(kUVKeys[corner], uv[corner]));
    SaveReference(node, L"TEXTUR", texture, pendingTexture);
}

// An id that finds nothing leaves a null pointer and is forgotten, so a later Save omits it.
// References with no pending id keep their pointers, which makes a second call harmless.
void Face::Resolve(const PartIndex& parts)
{
    for (int corner = 0; corner < 3; ++corner) {
        if (pendingVertex[corner] != -1) {
            vertex[corner] = parts.FindVertex(pendingVertex[corner]);
            pendingVertex[corner] = -1;
        }
    }
    if (pendingTexture != -1) {
        texture = parts.FindTexture(pendingTexture);
        pendingTexture = -1;
    }
}

Bone::~Bone() = default;

void Bone::Load(const XML::Node& node)
{
    AnimPartBaseClass::Load(node);
    ReadPendingID(node, L"PARENT_BONE", pendingParent);
    for (const XML::Node* weight : node.GetChildren(L"VERTEXWEIGHT")) {
        // A weight without "WEIGHT" counts fully. One without "VERTEX" is filed under -1, which
        // Resolve skips, and a repeated vertex id keeps the last value.
        std::int32_t vertex = -1;
        float value = 1.0f;
        ReadPendingID(*weight, L"VERTEX", vertex);
        weight->GetAttribute(value, L"WEIGHT");
        pendingWeights[vertex] = value;
    }
    node.ReadVector2(L"POSITION", position);
}

void Bone::Save(XML::Node& node) const
{
    AnimPartBaseClass::Save(node);
    SaveReference(node, L"PARENT_BONE", parent.lock(), pendingParent);
    node.AddAttribute(XML::Attribute(L"POSITION", position));
    // The weights are ordered by address, which differs from run to run; sorting by id makes the
    // output repeatable.
    std::map<std::uint32_t, float> byID;
    for (const auto& [vertex, weight] : weights)
        byID.emplace(vertex->GetID(), weight);
    for (const auto& [id, weight] : byID) {
        XML::Node child(L"VERTEXWEIGHT");
        child.AddAttribute(XML::Attribute(L"VERTEX", id));
        child.AddAttribute(XML::Attribute(L"WEIGHT", weight));
        node.AddChild(std::move(child));
    }
}

void Bone::Resolve(const PartIndex& parts)
{
    if (pendingParent != -1) {
        parent = parts.FindBone(pendingParent);
        pendingParent = -1;
    }
    for (const auto& [id, weight] : pendingWeights) {
        if (std::shared_ptr<Vertex> vertex = id != -1 ? parts.FindVertex(id) : nullptr)
            weights[vertex] = weight;
    }
    pendingWeights.clear();
}

// The index is a snapshot that shares ownership: parts added to the mesh afterwards are not found.
PartIndex::PartIndex(const AnimatedMesh& mesh)
{
    IndexParts(mesh.GetVertices(), m_vertices);
    IndexParts(mesh.GetTextures(), m_textures);
    IndexParts(mesh.GetBones(), m_bones);
}

std::shared_ptr<Vertex> PartIndex::FindVertex(std::int32_t id) const
{
    return FindPart(m_vertices, id);
}

std::shared_ptr<Texture> PartIndex::FindTexture(std::int32_t id) const
{
    return FindPart(m_textures, id);
}

std::shared_ptr<Bone> PartIndex::FindBone(std::int32_t id) const
{
    return FindPart(m_bones, id);
}

} // namespace Engine::AnimatedMesh2D
