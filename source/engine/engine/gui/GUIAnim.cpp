/*
 * Copies looks and blends two of them into a third. Interpolate first narrows the two ends to the
 * one stretch of the waypoint path that holds t, then blends block by block as the flags of that
 * stretch's ends say, and last hands the result the waypoints and name of the nearer end. Source
 * looks are read through virtual getters, so an animation goal can stand in for a plain state,
 * while results go straight into the member blocks. Copying clones the waypoint states, so two
 * looks do not share them.
 */
#include "engine/engine/gui/GUIAnim.h"

#include <utility>

#include "engine/engine/gui/GUIText.h"

namespace Engine {

namespace {

// By GUIAnimKind.
constexpr std::array kLayerFlags{GUIAnim::INTERPOLATE_ANI_NORMAL, GUIAnim::INTERPOLATE_ANI_MARK,
                                 GUIAnim::INTERPOLATE_ANI_SHAPE, GUIAnim::INTERPOLATE_ANI_BACKGROUND};
// Checks the count only. The entries must also stand in the order of GUIAnimKind, because
// Interpolate indexes this table by kind; the flag enum starts with shape and options, so a kind
// cannot simply be cast to its flag.
static_assert(kLayerFlags.size() == EnumMemberCount<GUIAnimKind>());

// One entry of the blend's path: a state and its place.
struct PathPoint {
    // Borrowed from the blend's ends or from their waypoint lists, which must stay unchanged while
    // the path is in use.
    const GUIAnim* anim;
    float position;
};

bool Serves(const GUIAnim::WPFromTo& waypoint, const std::wstring& otherEnd)
{
    return waypoint.otherGoalName.empty() || waypoint.otherGoalName == otherEnd;
}

// Which side of one block the result takes: both ends blend; one end only, the other end's
// block is held; neither, the result's block stays.
enum class Sides { BOTH, START_ONLY, END_ONLY, NONE };

Sides SidesOf(const GUIAnim& start, const GUIAnim& end, GUIAnim::InterpolateFlag flag)
{
    // A missing flag counts as off. The end whose flag is off is the one whose block is held: with
    // start on and end off the answer is END_ONLY, and the result shows the end's block for the
    // whole stretch instead of moving towards it.
    const bool* startFlag = start.GetInterpolateFlag(flag, 0);
    const bool* endFlag = end.GetInterpolateFlag(flag, 0);
    const bool s = startFlag != nullptr && *startFlag;
    const bool e = endFlag != nullptr && *endFlag;
    if (s && e)
        return Sides::BOTH;
    if (e)
        return Sides::START_ONLY;
    if (s)
        return Sides::END_ONLY;
    return Sides::NONE;
}

// Calls blend(a, b, both) with the blocks the sides say; nothing when the block stays.
template <class Block, class Blend>
void BlendBlock(Sides sides, const Block* start, const Block* end, Blend&& blend)
{
    // Both blocks are needed even when one side is merely held; otherwise the result keeps the
    // block it had.
    if (start == nullptr || end == nullptr)
        return;
    switch (sides) {
    case Sides::BOTH:
        blend(*start, *end, true);
        break;
    case Sides::START_ONLY:
        // The held block is passed as both ends, so it takes the same path as a real blend; the
        // false tells the callback that only one side takes part.
        blend(*start, *start, false);
        break;
    case Sides::END_ONLY:
        blend(*end, *end, false);
        break;
    case Sides::NONE:
        break;
    }
}

} // namespace

GUIAnim::GUIAnim() = default;

GUIAnim::GUIAnim(const GUIAnim& other)
    : NamedObject(other)
    , m_layers(other.m_layers)
    , m_options(other.m_options)
    , m_shape(other.m_shape)
    , m_toThis(CloneWaypoints(other.m_toThis))
    , m_fromThis(CloneWaypoints(other.m_fromThis))
    , m_interpolate(other.m_interpolate)
{
}

GUIAnim& GUIAnim::operator=(const GUIAnim& other)
{
    if (this == &other)
        return *this;
    AssignBlocks(other);
    // Virtual, so a goal being assigned to also attaches the cloned waypoint goals to its window.
    CopyWaypoints(&other);
    return *this;
}

GUIAnim& GUIAnim::operator=(GUIAnim&& other)
{
    if (this == &other)
        return *this;
    // Only the waypoint lists are moved. The blocks are assigned, so the other state keeps its
    // look.
    AssignBlocks(other);
    m_toThis = std::move(other.m_toThis);
    m_fromThis = std::move(other.m_fromThis);
    other.m_toThis.clear();
    other.m_fromThis.clear();
    return *this;
}

GUIAnim::~GUIAnim() = default;

void GUIAnim::AssignBlocks(const GUIAnim& other)
{
    Object::operator=(other);
    m_layers = other.m_layers;
    m_options = other.m_options;
    m_shape = other.m_shape;
    m_interpolate = other.m_interpolate;
}

std::unique_ptr<Object> GUIAnim::Clone() const
{
    // Goes through the virtual CloneAnim, so a derived class overrides that one method to get both
    // kinds of clone right.
    return CloneAnim();
}

std::unique_ptr<GUIAnim> GUIAnim::CloneAnim() const
{
    return std::make_unique<GUIAnim>(*this);
}

void GUIAnim::SetShape(const GUIShape& shape)
{
    m_shape = shape;
    m_shape.SetChanged(true);
}

const GUIShape* GUIAnim::GetShape(std::uint8_t) const { return &m_shape; }
const GUIOptions* GUIAnim::GetOptions(std::uint8_t) const { return &m_options; }
const GUITextures* GUIAnim::GetNormalTextures(std::uint8_t) const { return &Layer(GUIAnimKind::NORMAL); }
const GUITextures* GUIAnim::GetMarkTextures(std::uint8_t) const { return &Layer(GUIAnimKind::MARK); }
const GUITextures* GUIAnim::GetShapeTextures(std::uint8_t) const { return &Layer(GUIAnimKind::SHAPE); }
const GUITextures* GUIAnim::GetBackgroundTextures(std::uint8_t) const { return &Layer(GUIAnimKind::BACKGROUND); }

const GUITextures* GUIAnim::GetTextures(GUIAnimKind::Enumeration kind, std::uint8_t depth) const
{
    // Calls the virtual getters rather than indexing m_layers, so a goal answers with its resolved
    // layer. A value outside the enum gets the normal layer.
    switch (kind) {
    case GUIAnimKind::MARK:
        return GetMarkTextures(depth);
    case GUIAnimKind::SHAPE:
        return GetShapeTextures(depth);
    case GUIAnimKind::BACKGROUND:
        return GetBackgroundTextures(depth);
    default:
        return GetNormalTextures(depth);
    }
}

const bool* GUIAnim::GetInterpolateFlag(InterpolateFlag flag, std::uint8_t) const
{
    // Points into this state, so a later SetInterpolateFlag shows through a pointer already handed
    // out.
    return &m_interpolate[flag];
}

void GUIAnim::SetInterpolateFlag(InterpolateFlag flag, const bool& interpolate)
{
    m_interpolate[flag] = interpolate;
}

GUIAnim::Waypoints GUIAnim::CloneWaypoints(const Waypoints& waypoints)
{
    Waypoints copies;
    copies.reserve(waypoints.size());
    for (const std::shared_ptr<WPFromTo>& waypoint : waypoints) {
        // Empty entries are dropped, so a copied list can be shorter than its source.
        if (!waypoint)
            continue;
        auto copy = std::make_shared<WPFromTo>(*waypoint);
        if (waypoint->state) {
            copy->state = waypoint->state->CloneAnim();
            // The copied anim still points at the source's state; without this line it would
            // dangle once the source goes. A waypoint without a state of its own keeps the
            // borrowed pointer.
            copy->anim = copy->state.get();
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

void GUIAnim::CopyWaypoints(const GUIAnim* other)
{
    if (other == nullptr || other == this)
        return;
    m_toThis = CloneWaypoints(other->m_toThis);
    m_fromThis = CloneWaypoints(other->m_fromThis);
}

std::unique_ptr<GUIAnim> GUIAnim::MakeResolvedCopy(const GUIAnim& state)
{
    // The getters are asked once, here, so the copy does not follow a goal that later resolves to
    // another block. A getter that returns nothing leaves the default block in place.
    auto copy = std::make_unique<GUIAnim>();
    copy->SetName(state.GetName());
    for (std::size_t kind = 0; kind < copy->m_layers.size(); ++kind) {
        if (const GUITextures* layer = state.GetTextures(static_cast<GUIAnimKind::Enumeration>(kind), 0))
            copy->m_layers[kind] = *layer;
    }
    if (const GUIShape* shape = state.GetShape(0))
        copy->m_shape = *shape;
    if (const GUIOptions* options = state.GetOptions(0))
        copy->m_options = *options;
    return copy;
}

void GUIAnim::AssignResolved(const GUIAnim& state)
{
    if (this == &state)
        return;
    if (GetName() != state.GetName())
        SetName(state.GetName());
    for (std::size_t kind = 0; kind < m_layers.size(); ++kind) {
        const GUITextures* layer = state.GetTextures(static_cast<GUIAnimKind::Enumeration>(kind), 0);
        // This object is reused, so a missing block must be reset to the default; otherwise the
        // one from the previous call would stay visible.
        m_layers[kind] = layer != nullptr ? *layer : GUITextures();
    }
    const GUIShape* shape = state.GetShape(0);
    m_shape = shape != nullptr ? *shape : GUIShape();
    const GUIOptions* options = state.GetOptions(0);
    m_options = options != nullptr ? *options : GUIOptions();
    m_toThis.clear();
    m_fromThis.clear();
    m_interpolate.fill(true);
}

void GUIAnim::Interpolate(GUIAnim& result, const GUIAnim& from, float t, const GUIAnim& to, GUIText* text)
{
    const GUIAnim* start = &from;
    const GUIAnim* end = &to;
    float u = t;
    // At or beyond either end the waypoints play no part, and the two ends are blended with t
    // itself.
    if (t > 0.0f && t < 1.0f && (!from.m_fromThis.empty() || !to.m_toThis.empty())) {
        std::vector<PathPoint> path;
        path.reserve(from.m_fromThis.size() + to.m_toThis.size() + 2);
        path.push_back({&from, 0.0f});
        for (const std::shared_ptr<WPFromTo>& waypoint : from.m_fromThis) {
            // A waypoint is matched against the opposite end: those of from against the name of
            // to, and those of to against the name of from.
            if (waypoint->anim != nullptr && Serves(*waypoint, to.GetName()))
                path.push_back({waypoint->anim, waypoint->position});
        }
        for (const std::shared_ptr<WPFromTo>& waypoint : to.m_toThis) {
            if (waypoint->anim != nullptr && Serves(*waypoint, from.GetName()))
                path.push_back({waypoint->anim, waypoint->position});
        }
        path.push_back({&to, 1.0f});
        for (std::size_t k = 1; k < path.size(); ++k) {
            // Finds the first entry not before t. With entries at 0, 0.25, 0.75 and 1 and t = 0.6,
            // the stretch runs from 0.25 to 0.75 and u = (0.6 - 0.25) / 0.5 = 0.7. The closing
            // entry at 1 ends the search at the latest, since t is below 1 here.
            if (path[k].position < t)
                continue;
            start = path[k - 1].anim;
            end = path[k].anim;
            const float span = path[k].position - path[k - 1].position;
            // Positions come sorted and clamped, so the span holds t; a degenerate one ends there.
            u = span > 0.0f ? (t - path[k - 1].position) / span : 1.0f;
            break;
        }
    }

    // When result is also from, a block being read can be the very one being written.
    for (std::size_t kind = 0; kind < kLayerFlags.size(); ++kind) {
        const auto layer = static_cast<GUIAnimKind::Enumeration>(kind);
        BlendBlock(SidesOf(*start, *end, kLayerFlags[kind]), start->GetTextures(layer, 0), end->GetTextures(layer, 0),
                   [&](const GUITextures& a, const GUITextures& b, bool) { result.m_layers[kind].Interpolate(a, b, u); });
    }
    BlendBlock(SidesOf(*start, *end, INTERPOLATE_SHAPE), start->GetShape(0), end->GetShape(0),
               [&](const GUIShape& a, const GUIShape& b, bool) { result.m_shape.Interpolate(a, b, u); });
    // The options take the text only when both ends blend them.
    BlendBlock(SidesOf(*start, *end, INTERPOLATE_OPTIONS), start->GetOptions(0), end->GetOptions(0),
               [&](const GUIOptions& a, const GUIOptions& b, bool both) {
                   result.m_options.Interpolate(a, b, both ? text : nullptr, u);
               });

    // Decided by t over the whole blend, not by u within the stretch; at exactly 0.5 from still
    // counts as nearer.
    const GUIAnim& nearer = t > 0.5f ? to : from;
    if (&nearer == &result)
        return;
    // Must follow the blends: when result is from, replacing its lists can destroy the waypoint
    // states that start and end point to.
    result.CopyWaypoints(&nearer);
    const std::wstring name = nearer.GetName();
    if (name != result.GetName())
        result.SetName(name);
}

} // namespace Engine
