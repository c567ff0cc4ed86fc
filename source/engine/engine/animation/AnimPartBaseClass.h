#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/engine/foundation/Cml.h"

namespace Engine {
class BaseTexture;
namespace XML {
class Node;
}
} // namespace Engine

namespace Engine::AnimatedMesh2D {

class AnimatedMesh;
class PartIndex;

// Base of the mesh parts that others refer to by id: vertices, textures and bones. Every kind
// draws its ids from one process-wide counter; a loaded id raises the counter past itself, so
// parts made later never take it. A copied part keeps the id of its source.
class AnimPartBaseClass {
public:
    AnimPartBaseClass();
    AnimPartBaseClass(const AnimPartBaseClass& other) = default;
    AnimPartBaseClass& operator=(const AnimPartBaseClass&) = delete;
    virtual ~AnimPartBaseClass();

    // Reads "ID".
    virtual void Load(const XML::Node& node);
    // Writes "ID".
    virtual void Save(XML::Node& node) const;

    std::uint32_t GetID() const { return m_id; }

    // The id the next new part takes.
    static std::uint32_t GetNextID();
    static void SetNextID(std::uint32_t next);

protected:
    std::uint32_t m_id;
};

class Vertex : public AnimPartBaseClass {
public:
    void Load(const XML::Node& node) override;
    void Save(XML::Node& node) const override;

    cml::vector2f position{0.0f, 0.0f};
    // Written by playback.
    cml::vector2f drawnPosition{0.0f, 0.0f};
    bool dirty = false;
    // Playback scratch: the weighted sum of the bones' images of the position.
    cml::vector3f skinned{0.0f, 0.0f, 0.0f};
};

// A mesh texture: a name, and the texture of that name the texture manager had when the mesh
// was loaded.
class Texture : public AnimPartBaseClass {
public:
    ~Texture() override;
    void Load(const XML::Node& node) override;
    // "TEXTURE" is the texture's current name while it lives, else the stored one.
    void Save(XML::Node& node) const override;

    std::weak_ptr<BaseTexture> texture;
    std::wstring name;
};

// A textured triangle. Its references are ids (-1 for none) until resolved.
class Face {
public:
    void Load(const XML::Node& node);
    // A corner or the texture is written as the referenced part's id, else as the pending id
    // when there is one, else not at all.
    void Save(XML::Node& node) const;
    void Resolve(const PartIndex& parts);

    std::shared_ptr<Vertex> vertex[3];
    // Relative to the face's texture.
    cml::vector2f uv[3] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    std::shared_ptr<Texture> texture;
    std::int32_t pendingVertex[3] = {-1, -1, -1};
    std::int32_t pendingTexture = -1;
};

class Bone : public AnimPartBaseClass {
public:
    ~Bone() override;
    void Load(const XML::Node& node) override;
    // The weights in ascending vertex id.
    void Save(XML::Node& node) const override;
    // A parent id that names no bone makes a root; weights on ids that name no vertex are
    // dropped.
    void Resolve(const PartIndex& parts);

    // Ordered by the vertex object's address.
    std::map<std::shared_ptr<Vertex>, float> weights;
    // Not owning: the mesh owns its bones, and a file may join them in a loop of parents.
    std::weak_ptr<Bone> parent;
    // The joint in model space about which the bone turns and scales.
    cml::vector2f position{0.0f, 0.0f};
    std::int32_t pendingParent = -1;
    std::map<std::int32_t, float> pendingWeights;

    // Written by playback: the instances' pose of the bone, and that pose followed by the
    // parents' world matrices.
    cml::matrix33f local = cml::matrix33f::identity();
    cml::matrix33f world = cml::matrix33f::identity();
    bool parentPending = false;
    // Set while the world matrix of a child waits for this bone's.
    bool visiting = false;
};

// The parts of one mesh by id, for the resolve steps. Of parts with equal ids the first in
// the mesh's walk order is found, as a walk of the mesh's sets would find it.
class PartIndex {
public:
    explicit PartIndex(const AnimatedMesh& mesh);

    std::shared_ptr<Vertex> FindVertex(std::int32_t id) const;
    std::shared_ptr<Texture> FindTexture(std::int32_t id) const;
    std::shared_ptr<Bone> FindBone(std::int32_t id) const;

private:
    std::unordered_map<std::uint32_t, std::shared_ptr<Vertex>> m_vertices;
    std::unordered_map<std::uint32_t, std::shared_ptr<Texture>> m_textures;
    std::unordered_map<std::uint32_t, std::shared_ptr<Bone>> m_bones;
};

} // namespace Engine::AnimatedMesh2D
