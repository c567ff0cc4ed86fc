/*
 * Reads a named texture layer from XML and lets each of its fields come either from its own slot
 * or from another layer. Load fills slot 0 and sets, field by field, an inherit record that says
 * where the value comes from. The getters hand that record, the goal's own value and the step
 * count to GoalResolution::Resolve, so inheritance is worked out when a field is asked for, not at
 * load time.
 */
#include "engine/engine/gui/GUITexturesGoal.h"

#include <string>

#include "engine/engine/animation/AnimatedAnimations.h"
#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/internal/GoalResolution.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/MyEngine.h"

namespace Engine {

namespace {

// Tells GoalResolution::Resolve how to reach a texture layer, either from an animation state or by
// goal name in a window.
struct LayerKind {
    using Block = GUITextures;
    static const GUITextures* FromState(const GUIAnim& state) { return state.GetNormalTextures(0); }
    static const GUITextures* Named(const GUIWindow& window, const std::wstring& name)
    {
        return window.FindTextureGoal(name);
    }
};

const GUISystem* SystemOf(const GUIWindow* owner)
{
    return owner != nullptr ? owner->GetGUISystem() : nullptr;
}

// Subdivision without tessellation applies while "TESSELATION" is absent, empty or "0".
bool TessellationOff()
{
    std::wstring value;
    if (!MyEngine::Instance().GetEnvironment()->GetText(L"TESSELATION", value))
        return true;
    return value.empty() || value == L"0";
}

} // namespace

GUITexturesGoal::GUITexturesGoal(const XML::Node& node, GUIWindow* owner)
    : m_owner(owner)
{
    // The owner must be set by now, because Load looks up the managers through it. During
    // construction the virtual call runs this class's Load.
    Load(node);
}

GUITexturesGoal::GUITexturesGoal(const GUITexturesGoal& other)
    : GUITextures(other)
    , m_owner(other.m_owner)
    , m_inherit(other.m_inherit)
{
    m_inherit[DRAW_QUAD] = GUIGoalInherit();
}

GUITexturesGoal::~GUITexturesGoal() = default;

std::unique_ptr<Object> GUITexturesGoal::Clone() const
{
    return std::make_unique<GUITexturesGoal>(*this);
}

bool GUITexturesGoal::Load(const XML::Node& node)
{
    Object::Load(node);
    // Read first so the keys below can override it for a single field: with a default record and
    // an ANIMATION key, the animation alone goes back to ORG.
    if (const XML::Node* defaults = node.GetChild(L"DEFAULT_INHERT")) {
        for (Field field : {OPTIONS, ANIMATION, SUBDIVIDE, ANIMESH, ANIMATED_ANIMESH})
            m_inherit[field].Load(*defaults);
    }

    std::wstring name;
    if (node.GetAttribute(name, L"ANIMATION")) {
        m_animations[0] = GetAnimationManagerOf(SystemOf(m_owner))->CloneAnimation2D(name);
        m_inherit[ANIMATION].source = GUIGoalSource::ORG;
    }
    if (node.GetAttribute(name, L"ANIMESH")) {
        m_meshes[0] = GetAnimatedMeshManagerOf(SystemOf(m_owner))->CloneAnimatedMesh(name);
        m_inherit[ANIMESH].source = GUIGoalSource::ORG;
    }
    if (node.GetAttribute(name, L"ANIMATED_ANIMESH")) {
        m_meshAnimations[0] = GetAnimatedMeshManagerOf(SystemOf(m_owner))->CloneAnimatedAnimations(name);
        m_inherit[ANIMATED_ANIMESH].source = GUIGoalSource::ORG;
    }
    // Waits until both mesh keys are read, since the set can start only on a mesh that is there.
    StartMeshAnimations(0);
    if (const XML::Node* options = node.GetChild(L"OPTIONS")) {
        m_drawParams[0].Load(*options);
        m_inherit[OPTIONS].source = GUIGoalSource::ORG;
    }
    if (node.GetAttribute(m_subdivide[0], L"SUBDIVIDE"))
        m_inherit[SUBDIVIDE].source = GUIGoalSource::ORG;
    // Comes after SUBDIVIDE, so with both keys present and tessellation off this value replaces
    // the other. The environment is asked only when the key exists.
    if (node.FindAttribute(L"SUBDIVIDE_WO_TESSELATION") != nullptr && TessellationOff()) {
        node.GetAttribute(m_subdivide[0], L"SUBDIVIDE_WO_TESSELATION");
        m_inherit[SUBDIVIDE].source = GUIGoalSource::ORG;
    }
    // Both keys fill the same quad; DRAW_QUAD_REL is read second and loads over DRAW_QUAD.
    for (const wchar_t* key : {L"DRAW_QUAD", L"DRAW_QUAD_REL"}) {
        if (const XML::Node* quad = node.GetChild(key)) {
            m_drawQuads[0].Load(*quad, true);
            m_inherit[DRAW_QUAD].source = GUIGoalSource::ORG;
        }
    }

    // These come last because the keys above have just set their records to ORG, and an explicit
    // child must have the final word.
    m_inherit[OPTIONS].LoadChild(node, L"OPTIONS_INHERT");
    m_inherit[ANIMATION].LoadChild(node, L"ANIMATION_INHERT");
    m_inherit[SUBDIVIDE].LoadChild(node, L"SUBDIVIDE_INHERT");
    m_inherit[DRAW_QUAD].LoadChild(node, L"DRAW_QUAD_INHERT");
    m_inherit[DRAW_QUAD].LoadChild(node, L"DRAW_QUAD_REL_INHERT");
    return true;
}

// Writes one getter per field, so each field resolves by its own record. Resolve gets the
// base-class getter as a member pointer, which dispatches virtually: a layer called through it
// that is itself a goal resolves further.
#define VERDALUNE_TEXTURES_GOAL_GETTER(Type, Getter, Field, Member)                                          \
    const GUITextures::Pair<Type>& GUITexturesGoal::Getter(std::uint32_t step) const                        \
    {                                                                                                        \
        return GoalResolution::Resolve<LayerKind>(m_owner, m_inherit[Field], step, Member, &GUITextures::Getter, \
                                                  L"Engine::GUITexturesGoal::" #Getter);                    \
    }

VERDALUNE_TEXTURES_GOAL_GETTER(QUAD<float>, GetDrawQuads, DRAW_QUAD, m_drawQuads)
VERDALUNE_TEXTURES_GOAL_GETTER(SpriteDrawParams, GetDrawParams, OPTIONS, m_drawParams)
VERDALUNE_TEXTURES_GOAL_GETTER(GUITextures::AnimationPtr, GetAnimations, ANIMATION, m_animations)
VERDALUNE_TEXTURES_GOAL_GETTER(std::uint32_t, GetSubdivide, SUBDIVIDE, m_subdivide)
VERDALUNE_TEXTURES_GOAL_GETTER(GUITextures::MeshPtr, GetMeshes, ANIMESH, m_meshes)
VERDALUNE_TEXTURES_GOAL_GETTER(GUITextures::MeshAnimationsPtr, GetAnimatedAnimations, ANIMATED_ANIMESH,
                               m_meshAnimations)

#undef VERDALUNE_TEXTURES_GOAL_GETTER

} // namespace Engine
