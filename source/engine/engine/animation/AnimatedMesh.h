#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimPartBaseClass.h"
#include "engine/engine/animation/Transform2D.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Utf16.h"

namespace Engine {
class Timer;
struct SpriteDrawParams;
struct SpriteTriangle;
} // namespace Engine

namespace Engine::AnimatedMesh2D {

class Animation;
class AnimationInstance;
class AnimatedMeshManager;

// A skeletal 2D mesh: vertices joined into textured faces, bones that pull on the vertices
// through weights, named animations that move the bones, and the instances playing them.
// Faces and bones share vertices and textures with the mesh, and a bone points to its parent
// without owning it (the mesh owns every bone, and parents may loop); nothing refers back
// from a part to the mesh. A mesh is loaded, copied and changed on one thread at a time.
class AnimatedMesh : public NamedObject, public SigSlot::has_slots {
public:
    using Animations = std::map<std::wstring, std::shared_ptr<Animation>, Utf16Less>;

    // Empty; named by its object id until a "NAME" is read. The owner (not owned, may be null)
    // gives the texture manager.
    explicit AnimatedMesh(AnimatedMeshManager* owner = nullptr);
    explicit AnimatedMesh(const std::wstring& name);
    // A full copy that shares no mutable object with the source: its parts are new, refer to
    // each other as the source's do, and keep the source's ids; only the textures are the same.
    // No instance and no connection is copied.
    AnimatedMesh(const AnimatedMesh& other);
    AnimatedMesh& operator=(const AnimatedMesh&) = delete;
    ~AnimatedMesh() override;

    // Adds what the node holds to what the mesh holds, resolves the references by id and
    // recomputes the bounds. Absent keys keep their values; ids that name nothing leave
    // references empty.
    bool Load(const XML::Node& node) override;
    // Vertices, textures and bones in ascending id, faces in order, animations by name. Bounds,
    // instances and "AUTO_UPDATE_ON_PLAY" are not written.
    void Save(XML::Node& node) const override;

    // The first part of that id in the walk order, or empty.
    std::shared_ptr<Vertex> FindVertex(std::int32_t id) const;
    std::shared_ptr<Texture> FindTexture(std::int32_t id) const;
    std::shared_ptr<Bone> FindBone(std::int32_t id) const;
    // Empty when there is none.
    std::shared_ptr<Animation> GetAnimation(const std::wstring& name) const;

    // The model bounds around the positions, the drawn bounds around the drawn positions;
    // without vertices they stay as they are.
    void UpdateBounds(bool model, bool drawn);

    // A new instance of the named animation at the front of the list (so it composes first),
    // named by its object id; empty when the mesh has no such animation.
    std::shared_ptr<AnimationInstance> AddInstance(const std::wstring& animationName);
    // Every occurrence of the instance leaves the list.
    void RemoveInstance(const std::shared_ptr<AnimationInstance>& instance);
    // With "AUTO_UPDATE_ON_PLAY": watches (or stops watching) the instance's play state, then
    // holds exactly one connection to the engine's update step while an instance plays, and
    // none otherwise.
    void RefreshAutoUpdate(const std::shared_ptr<AnimationInstance>& instance, bool watch);
    int onInstancePlayChanged(AnimationInstance& instance, const bool& playing);
    // The auto-update step: the timer's effective step, capped by its maximum step.
    int onUpdateTimer(Timer& timer);

    // The update step: every instance in list order, then UpdateSignal.
    void Update(float dt);
    // Poses the bones (from the instances when animate), chains them down the bone tree and
    // moves the vertices: all of them, or only the corners of complete faces.
    void Compute(const Transform2D& placement, bool animate, bool allVertices);
    // Places the model bounds (or the drawn bounds of the last Compute) into the rectangle by
    // the draw types of the two axes, then runs Compute.
    void FitToRect(const RECTANGLE<float>& rect, const SpriteDrawParams& params, bool animate, bool allVertices,
                   bool useModelBounds);
    // One triangle per complete face, with final texture coordinates.
    std::vector<SpriteTriangle> GetTriangles(const cml::vector4f& color) const;
    // FitToRect, then the triangles in the colour of the draw parameters.
    std::vector<SpriteTriangle> Draw(const RECTANGLE<float>& rect, const SpriteDrawParams& params, bool animate,
                                     bool allVertices, bool useModelBounds);

    const std::set<std::shared_ptr<Vertex>>& GetVertices() const { return m_vertices; }
    const std::vector<std::shared_ptr<Face>>& GetFaces() const { return m_faces; }
    const std::set<std::shared_ptr<Texture>>& GetTextures() const { return m_textures; }
    const std::set<std::shared_ptr<Bone>>& GetBones() const { return m_bones; }
    const Animations& GetAnimations() const { return m_animations; }
    // Newest first: the order in which the instances compose.
    const std::vector<std::shared_ptr<AnimationInstance>>& GetInstances() const { return m_instances; }
    AnimatedMeshManager* GetOwner() const { return m_owner; }
    bool IsAutoUpdateOnPlay() const { return m_autoUpdateOnPlay; }
    const RECTANGLE<float>& GetModelBounds() const { return m_modelBounds; }
    const RECTANGLE<float>& GetDrawnBounds() const { return m_drawnBounds; }

    // Raised after every update step with the elapsed time.
    SigSlot::signal2<AnimatedMesh&, const float&> UpdateSignal;

private:
    void ResolveAll();
    void UpdateBoneWorld(Bone& bone);
    void DeformVertex(Vertex& vertex, const cml::matrix33f& placement, bool noAnimation) const;

    std::set<std::shared_ptr<Vertex>> m_vertices;
    // The drawing order.
    std::vector<std::shared_ptr<Face>> m_faces;
    std::set<std::shared_ptr<Texture>> m_textures;
    std::set<std::shared_ptr<Bone>> m_bones;
    Animations m_animations;
    std::vector<std::shared_ptr<AnimationInstance>> m_instances;
    AnimatedMeshManager* m_owner = nullptr;
    RECTANGLE<float> m_modelBounds{0.0f, 0.0f, 0.0f, 0.0f};
    RECTANGLE<float> m_drawnBounds{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_autoUpdateOnPlay = false;
    // Shared by the instance-list changes and the update step, which may run on the update
    // worker while GUI windows start effect sets.
    mutable std::recursive_mutex m_instanceLock;
    // Reused by UpdateBoneWorld.
    std::vector<Bone*> m_boneChain;
};

} // namespace Engine::AnimatedMesh2D
