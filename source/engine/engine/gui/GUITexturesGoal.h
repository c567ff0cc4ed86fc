#pragma once

#include <array>
#include <cstddef>

#include "engine/engine/gui/GUIGoalInherit.h"
#include "engine/engine/gui/GUITextures.h"

namespace Engine {

class GUIWindow;

// A named texture layer read from a window file; animation goals name one for each of their
// layers. A goal does not know which layer uses it: LAST, ACTUAL and a NAME that finds nothing
// always reach NORMAL layers.
class GUITexturesGoal : public GUITextures {
public:
    enum Field : std::size_t { OPTIONS, ANIMATION, SUBDIVIDE, DRAW_QUAD, ANIMESH, ANIMATED_ANIMESH, kFieldCount };

    // A default layer with every record ORG, then Load.
    GUITexturesGoal(const XML::Node& node, GUIWindow* owner);
    // The layer (content cloned), the owner and the records but that of the draw quad, which
    // starts as ORG.
    GUITexturesGoal(const GUITexturesGoal& other);
    ~GUITexturesGoal() override;

    std::unique_ptr<Object> Clone() const override;

    // "NAME"; "DEFAULT_INHERT" into every record but the draw quad's; the keys "ANIMATION",
    // "ANIMESH", "ANIMATED_ANIMESH" (from the managers of the owner's GUI system, else the
    // engine's), "OPTIONS", "SUBDIVIDE", "SUBDIVIDE_WO_TESSELATION" (only while the environment's
    // "TESSELATION" is absent, empty or "0"), "DRAW_QUAD" and "DRAW_QUAD_REL" set slot 0 and make
    // their records ORG; then "OPTIONS_INHERT", "ANIMATION_INHERT", "SUBDIVIDE_INHERT",
    // "DRAW_QUAD_INHERT" and "DRAW_QUAD_REL_INHERT". The mesh records have no child of their own.
    bool Load(const XML::Node& node) override;

    const Pair<QUAD<float>>& GetDrawQuads(std::uint32_t step) const override;
    const Pair<SpriteDrawParams>& GetDrawParams(std::uint32_t step) const override;
    const Pair<AnimationPtr>& GetAnimations(std::uint32_t step) const override;
    const Pair<std::uint32_t>& GetSubdivide(std::uint32_t step) const override;
    const Pair<MeshPtr>& GetMeshes(std::uint32_t step) const override;
    const Pair<MeshAnimationsPtr>& GetAnimatedAnimations(std::uint32_t step) const override;

    const GUIGoalInherit& GetInherit(Field field) const { return m_inherit[field]; }
    GUIGoalInherit& GetInherit(Field field) { return m_inherit[field]; }
    GUIWindow* GetOwnerWindow() const { return m_owner; }
    void SetOwnerWindow(GUIWindow* owner) { m_owner = owner; }

private:
    GUIWindow* m_owner;
    std::array<GUIGoalInherit, kFieldCount> m_inherit;
};

} // namespace Engine
