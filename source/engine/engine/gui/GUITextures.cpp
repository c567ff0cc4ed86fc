/*
 * Holds the two content slots of a texture layer, blends them and decides when their cached
 * drawing is out of date. Interpolate fills the slots from two layers and sets the weights, while
 * SetAnimation puts one animation in both. NeedsRecache and IsAnimating compare the animation
 * position with the frame recorded in the slot's cache. Copy construction clones the content but
 * assignment and Interpolate share it, so layers filled by the latter two play the same animation
 * objects.
 */
#include "engine/engine/gui/GUITextures.h"

#include "engine/engine/animation/AnimatedAnimations.h"
#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/Animation2D.h"

namespace Engine {

SpriteDrawParams GUITextures::DefaultDrawParams()
{
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    return SpriteDrawParams(cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), 0, 0, cml::vector2f(1.0f, 1.0f), zero, zero, 0,
                            cml::vector2f(1.0f, 1.0f), cml::vector2i(1, 1), zero);
}

QUAD<float> GUITextures::WholeWindow()
{
    using Point = QUAD<float>::Point;
    return {Point(0.0f, 0.0f), Point(1.0f, 0.0f), Point(1.0f, 1.0f), Point(0.0f, 1.0f)};
}

GUITextures::GUITextures()
    : m_drawParams{DefaultDrawParams(), DefaultDrawParams()}
    , m_drawQuads{WholeWindow(), WholeWindow()}
{
}

GUITextures::GUITextures(const GUITextures& other)
    : NamedObject(other)
    , m_drawParams(other.m_drawParams)
    , m_weights(other.m_weights)
    , m_subdivide(other.m_subdivide)
    , m_blendActive(other.m_blendActive)
    , m_drawQuads(other.m_drawQuads)
    , m_caches(other.m_caches)
{
    // Shared objects would tie the playback of the copy to that of its source. Each slot is cloned
    // on its own, so an animation that SetAnimation put in both slots becomes two separate objects
    // here.
    for (std::size_t slot = 0; slot < 2; ++slot) {
        if (other.m_animations[slot])
            m_animations[slot] = other.m_animations[slot]->CloneAnimation();
        if (other.m_meshes[slot])
            m_meshes[slot] = std::make_shared<AnimatedMesh2D::AnimatedMesh>(*other.m_meshes[slot]);
        if (other.m_meshAnimations[slot])
            m_meshAnimations[slot] = other.m_meshAnimations[slot]->CloneAnimations();
        // The cloned set has to be started on the copied mesh, so this comes after both exist.
        StartMeshAnimations(slot);
    }
}

GUITextures& GUITextures::operator=(const GUITextures& other)
{
    if (this == &other)
        return *this;
    NamedObject::operator=(other);
    m_drawParams = other.m_drawParams;
    m_animations = other.m_animations;
    m_weights = other.m_weights;
    m_subdivide = other.m_subdivide;
    m_blendActive = other.m_blendActive;
    m_drawQuads = other.m_drawQuads;
    m_meshes = other.m_meshes;
    m_meshAnimations = other.m_meshAnimations;
    m_caches = other.m_caches;
    return *this;
}

GUITextures::~GUITextures() = default;

std::unique_ptr<Object> GUITextures::Clone() const
{
    return std::make_unique<GUITextures>(*this);
}

const GUITextures::Pair<QUAD<float>>& GUITextures::GetDrawQuads(std::uint32_t) const { return m_drawQuads; }
const GUITextures::Pair<SpriteDrawParams>& GUITextures::GetDrawParams(std::uint32_t) const { return m_drawParams; }
const GUITextures::Pair<GUITextures::AnimationPtr>& GUITextures::GetAnimations(std::uint32_t) const
{
    return m_animations;
}
const GUITextures::Pair<std::uint32_t>& GUITextures::GetSubdivide(std::uint32_t) const { return m_subdivide; }
const GUITextures::Pair<GUITextures::MeshPtr>& GUITextures::GetMeshes(std::uint32_t) const { return m_meshes; }
const GUITextures::Pair<GUITextures::MeshAnimationsPtr>& GUITextures::GetAnimatedAnimations(std::uint32_t) const
{
    return m_meshAnimations;
}

void GUITextures::SetAnimation(const AnimationPtr& animation)
{
    m_animations[1] = animation;
    m_animations[0] = animation;
    // The frame number alone would not reveal a different animation that stands at the same frame.
    m_caches[0].dirty = true;
    m_caches[1].dirty = true;
}

void GUITextures::Interpolate(const GUITextures& from, const GUITextures& to, float t)
{
    // Read before anything is written: either side may be this layer.
    struct Side {
        AnimationPtr animation;
        SpriteDrawParams params;
        std::uint32_t subdivide;
        QUAD<float> drawQuad;
        MeshPtr mesh;
        MeshAnimationsPtr meshAnimations;
    };
    // Step 0 starts a fresh resolution where the layer is a goal. Slot 0 is taken even when that
    // layer is itself blending.
    const auto read = [](const GUITextures& layer) {
        return Side{layer.GetAnimations(0)[0], layer.GetDrawParams(0)[0],   layer.GetSubdivide(0)[0],
                    layer.GetDrawQuads(0)[0],  layer.GetMeshes(0)[0],       layer.GetAnimatedAnimations(0)[0]};
    };
    const auto store = [this](std::size_t slot, Side&& side) {
        m_animations[slot] = std::move(side.animation);
        m_drawParams[slot] = side.params;
        m_subdivide[slot] = side.subdivide;
        m_drawQuads[slot] = side.drawQuad;
        m_meshes[slot] = std::move(side.mesh);
        m_meshAnimations[slot] = std::move(side.meshAnimations);
    };
    // The name switches past the middle: t = 0.5 still gives the name of from, 0.6 that of to.
    const std::wstring& name = (t > 0.5f ? to : from).GetName();
    const bool rename = name != GetName();
    const std::wstring newName = rename ? name : std::wstring();

    // Slot 1 and its weight keep their old values here; with the blend flag off they do not count.
    if (t == 0.0f || t == 1.0f) {
        store(0, read(t == 0.0f ? from : to));
        m_weights[0] = 1.0f;
        m_blendActive = false;
    } else {
        Side start = read(from);
        Side end = read(to);
        // The shared objects are compared by identity, not by content: two clones of one animation
        // still cross-fade. Draw quads are not part of the test.
        const bool same = start.animation == end.animation && start.subdivide == end.subdivide &&
                          start.params == end.params && start.meshAnimations == end.meshAnimations &&
                          start.mesh == end.mesh;
        store(0, std::move(start));
        store(1, std::move(end));
        if (same) {
            m_weights[0] = 1.0f;
            m_blendActive = false;
        } else {
            // For t = 0.25 the weights are 0.75 and 0.25, so they add up to 1.
            m_weights = {1.0f - t, t};
            m_blendActive = true;
        }
    }
    m_caches[0].dirty = true;
    m_caches[1].dirty = true;
    if (rename)
        SetName(newName);
}

namespace {

// The frame a playing animation shows moves on only at whole positions: a one-frame picture
// plays on and on without ever showing anything new, and must not count as changing (it would
// rebuild its cache, and keep a still GUI from being cached, every frame).
bool ShowsOtherFrame(const std::shared_ptr<Animation2D>& animation, const GUIDrawCache& cache)
{
    if (!animation)
        return false;
    const float position = animation->GetPosition();
    // Position 3.7 is frame 3 and matches a cache of frame 3; 4.0 does not. The negated test also
    // catches a negative or NaN position, which counts as changed and never reaches the cast.
    return !(position >= 0.0f) || static_cast<std::int32_t>(static_cast<std::uint32_t>(position)) != cache.frame;
}

} // namespace

bool GUITextures::NeedsRecache(std::size_t slot) const
{
    const GUIDrawCache& cache = m_caches[slot];
    // A mesh has no frame number to compare, so a slot with one reports true on each call.
    if (cache.dirty || m_meshes[slot])
        return true;
    return ShowsOtherFrame(m_animations[slot], cache);
}

// Unlike NeedsRecache this ignores the dirty flag, and a mesh counts only while one of its
// instances plays, so a resting mesh leaves the GUI still.
bool GUITextures::IsAnimating(std::size_t slot) const
{
    // A cache never built (a SHAPE layer until a pixel test needs it) has no frame to move on
    // from: the pixel test builds it when it needs it.
    if (m_caches[slot].frame >= 0 && ShowsOtherFrame(m_animations[slot], m_caches[slot]))
        return true;
    if (const MeshPtr& mesh = m_meshes[slot]) {
        for (const auto& instance : mesh->GetInstances()) {
            if (instance && instance->playing)
                return true;
        }
    }
    return false;
}

// A mesh without a set, or a set without a mesh, is left alone, so callers need not check.
void GUITextures::StartMeshAnimations(std::size_t slot)
{
    if (m_meshes[slot] && m_meshAnimations[slot])
        m_meshAnimations[slot]->Start(m_meshes[slot]);
}

} // namespace Engine
