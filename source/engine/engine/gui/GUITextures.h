#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/gui/GUIDrawCache.h"
#include "engine/engine/rendering/SpriteDrawParams.h"

namespace Engine {

class Animation2D;
namespace AnimatedMesh2D {
class AnimatedAnimations;
class AnimatedMesh;
} // namespace AnimatedMesh2D

// One texture layer of a window's look: a frame animation or an animated skeletal mesh, how it
// is drawn and where inside the window. Content comes in two slots: slot 0 is the layer's own
// (during a blend the look being left), slot 1 the look being blended to; while a blend is
// active both are drawn with their weights.
//
// The getters take the step count of goal inheritance (a plain layer ignores it; a texture goal
// resolves through it) and return the whole pair; readers of another layer's content use slot 0.
class GUITextures : public NamedObject {
public:
    template <class T>
    using Pair = std::array<T, 2>;
    using AnimationPtr = std::shared_ptr<Animation2D>;
    using MeshPtr = std::shared_ptr<AnimatedMesh2D::AnimatedMesh>;
    using MeshAnimationsPtr = std::shared_ptr<AnimatedMesh2D::AnimatedAnimations>;

    // Colour key white, stretched once, no borders, unit scales, no subdivision.
    static SpriteDrawParams DefaultDrawParams();
    // The whole window: (0,0), (1,0), (1,1), (0,1).
    static QUAD<float> WholeWindow();

    GUITextures();
    // Copies parameters, weights, draw quads and caches, and gives the copy content of its own:
    // the animations and mesh animation sets are cloned, the meshes copied, and each slot's set
    // is started on its mesh.
    GUITextures(const GUITextures& other);
    // Copies the same fields but shares the content: the target holds the very objects.
    GUITextures& operator=(const GUITextures& other);
    ~GUITextures() override;

    std::unique_ptr<Object> Clone() const override;

    virtual const Pair<QUAD<float>>& GetDrawQuads(std::uint32_t step) const;
    virtual const Pair<SpriteDrawParams>& GetDrawParams(std::uint32_t step) const;
    virtual const Pair<AnimationPtr>& GetAnimations(std::uint32_t step) const;
    virtual const Pair<std::uint32_t>& GetSubdivide(std::uint32_t step) const;
    virtual const Pair<MeshPtr>& GetMeshes(std::uint32_t step) const;
    virtual const Pair<MeshAnimationsPtr>& GetAnimatedAnimations(std::uint32_t step) const;

    // Both slots show the animation; weights and the blend flag stay.
    void SetAnimation(const AnimationPtr& animation);
    // t = 0 or 1 exactly: slot 0 takes that side and the blend ends. In between slot 0 takes
    // from and slot 1 to, cross-faded unless both show the same objects with equal draw
    // parameters and subdivision. Objects are shared, not copied.
    void Interpolate(const GUITextures& from, const GUITextures& to, float t);
    // The slot's cache is dirty, its animation moved to another frame, or it shows a mesh.
    bool NeedsRecache(std::size_t slot) const;
    // The slot's animation moved to another frame, or a mesh animation of it is playing.
    bool IsAnimating(std::size_t slot) const;

    const Pair<float>& GetWeights() const { return m_weights; }
    bool IsBlendActive() const { return m_blendActive; }
    GUIDrawCache& GetDrawCache(std::size_t slot) { return m_caches[slot]; }
    const GUIDrawCache& GetDrawCache(std::size_t slot) const { return m_caches[slot]; }

protected:
    // Starts each slot's mesh animation set on its mesh where both exist.
    void StartMeshAnimations(std::size_t slot);

    Pair<SpriteDrawParams> m_drawParams;
    Pair<AnimationPtr> m_animations;
    Pair<float> m_weights{1.0f, 0.0f};
    Pair<std::uint32_t> m_subdivide{0, 0};
    bool m_blendActive = false;
    Pair<QUAD<float>> m_drawQuads;
    Pair<MeshPtr> m_meshes;
    Pair<MeshAnimationsPtr> m_meshAnimations;
    Pair<GUIDrawCache> m_caches;
};

} // namespace Engine
