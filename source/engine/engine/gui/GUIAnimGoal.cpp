/*
 * Reads an animation goal and works out, for each block and flag, which look supplies it. Load
 * fills the references and inheritance records; a getter hands its record to Resolve, which either
 * forwards the question to the look that InheritedState picks or uses the goal's own reference or
 * flag. A forwarded question may land on another goal that forwards it again, so Resolve counts
 * the nesting per thread and stops at a limit. Waypoints are whole goals themselves and are kept
 * attached to the same window as the goal that holds them.
 */
#include "engine/engine/gui/GUIAnimGoal.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUIOptionsGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/internal/GoalResolution.h"

namespace Engine {

namespace {

constinit LogSource s_log(L"GUIWindow", L"GUI");

// The nesting of waypoint goals being read on this thread (0: a window's own goal).
thread_local std::uint32_t t_waypointNesting = 0;

// By GUIAnimKind.
constexpr std::array kLayerKeys{L"ANI_NORMAL", L"ANI_MARK", L"ANI_SHAPE", L"ANI_BACKGROUND"};
constexpr std::array kLayerInheritKeys{L"ANI_NORMAL_INHERT", L"ANI_MARK_INHERT",
                                                          L"ANI_SHAPE_INHERT", L"ANI_BACKGROUND_INHERT"};
// These check the counts only; the order of both tables must follow GUIAnimKind as well, because
// Load uses one index for the key, the inherit key, the reference and the record.
static_assert(kLayerKeys.size() == EnumMemberCount<GUIAnimKind>());
static_assert(kLayerInheritKeys.size() == EnumMemberCount<GUIAnimKind>());

// The flags in the order a goal node is read, with their keys.
struct FlagKey {
    GUIAnim::InterpolateFlag flag;
    const wchar_t* key;
    const wchar_t* inheritKey;
};
// Each flag needs its row. The array has a fixed size, so a forgotten row would compile as
// INTERPOLATE_SHAPE with null keys.
constexpr std::array<FlagKey, GUIAnim::kInterpolateFlagCount> kFlagKeys{{
    {GUIAnim::INTERPOLATE_ANI_NORMAL, L"INTERPOLATE_ANI_NORMAL", L"INTERPOLATE_ANI_NORMAL_INHERT"},
    {GUIAnim::INTERPOLATE_ANI_MARK, L"INTERPOLATE_ANI_MARK", L"INTERPOLATE_ANI_MARK_INHERT"},
    {GUIAnim::INTERPOLATE_ANI_SHAPE, L"INTERPOLATE_ANI_SHAPE", L"INTERPOLATE_ANI_SHAPE_INHERT"},
    {GUIAnim::INTERPOLATE_ANI_BACKGROUND, L"INTERPOLATE_ANI_BACKGROUND", L"INTERPOLATE_ANI_BACKGROUND_INHERT"},
    {GUIAnim::INTERPOLATE_SHAPE, L"INTERPOLATE_SHAPE", L"INTERPOLATE_SHAPE_INHERT"},
    {GUIAnim::INTERPOLATE_OPTIONS, L"INTERPOLATE_OPTIONS", L"INTERPOLATE_OPTIONS_INHERT"},
}};

GUIAnimGoal::Record LayerRecord(GUIAnimKind::Enumeration kind)
{
    // Holds only while the layer records follow one another in the order of GUIAnimKind.
    return static_cast<GUIAnimGoal::Record>(GUIAnimGoal::ANI_NORMAL_RECORD + static_cast<std::size_t>(kind));
}

GUIAnimGoal::Record FlagRecord(GUIAnim::InterpolateFlag flag)
{
    // Likewise, the flag records must keep the order of InterpolateFlag, which is not the order of
    // kFlagKeys.
    return static_cast<GUIAnimGoal::Record>(GUIAnimGoal::kFirstFlagRecord + static_cast<std::size_t>(flag));
}

// Reads a reference key (its record then ORG) and the record's "_INHERT" child.
// The node's text for the key as the new reference; false, the reference kept, without one.
bool ReadReference(const XML::Node& node, const wchar_t* key, std::shared_ptr<const std::wstring>& reference)
{
    std::wstring text;
    if (!node.GetAttribute(text, key))
        return false;
    // Makes a new string instead of writing into the old one, which copies of this goal share
    // through their pointers.
    reference = std::make_shared<const std::wstring>(std::move(text));
    return true;
}

void LoadReference(const XML::Node& node, const wchar_t* key, const wchar_t* inheritKey,
                   std::shared_ptr<const std::wstring>& reference, GUIGoalInherit& record)
{
    if (ReadReference(node, key, reference))
        record.source = GUIGoalSource::ORG;
    // Read after the source is set to ORG, so an explicit inherit child has the last word over a
    // reference on the same node.
    record.LoadChild(node, inheritKey);
}

} // namespace

const GUIAnimGoal::Reference& GUIAnimGoal::DefaultReference(GUIAnimKind::Enumeration kind)
{
    // Built once, on the first call, and then handed out by reference, so goals can share these
    // strings instead of each allocating its own.
    static const std::array<Reference, 4> kDefaults{
        std::make_shared<const std::wstring>(kActual), std::make_shared<const std::wstring>(L"ACTUAL_MARK"),
        std::make_shared<const std::wstring>(L"ACTUAL_SHAPE"), std::make_shared<const std::wstring>(L"ACTUAL_BACKGROUND")};
    static_assert(kDefaults.size() == EnumMemberCount<GUIAnimKind>());
    return kDefaults[static_cast<std::size_t>(kind)];
}

GUIAnimGoal::GUIAnimGoal(GUIWindow* owner)
    : m_owner(owner)
{
}

GUIAnimGoal::GUIAnimGoal(const XML::Node& node, GUIWindow* owner)
    : m_owner(owner)
{
    Load(node);
}

GUIAnimGoal::GUIAnimGoal(const GUIAnimGoal& other)
    : GUIAnim(other)
    , m_speed(other.m_speed)
    , m_fastFFDOnSetGoal(other.m_fastFFDOnSetGoal)
    , m_useShapeMark(other.m_useShapeMark)
    , m_owner(other.m_owner)
    , m_shapeReference(other.m_shapeReference)
    , m_shapeMarkReference(other.m_shapeMarkReference)
    , m_optionsReference(other.m_optionsReference)
    , m_layerReferences(other.m_layerReferences)
    , m_inherit(other.m_inherit)
{
    // Attaches the waypoint goals that the base constructor cloned, nested ones included, to this
    // goal's window.
    SetOwnerWindow(m_owner);
}

GUIAnimGoal& GUIAnimGoal::operator=(const GUIAnimGoal& other)
{
    if (this == &other)
        return *this;
    GUIAnim::operator=(other);
    m_speed = other.m_speed;
    m_fastFFDOnSetGoal = other.m_fastFFDOnSetGoal;
    m_useShapeMark = other.m_useShapeMark;
    m_shapeReference = other.m_shapeReference;
    m_shapeMarkReference = other.m_shapeMarkReference;
    m_optionsReference = other.m_optionsReference;
    m_layerReferences = other.m_layerReferences;
    m_inherit = other.m_inherit;
    // The base assignment has already attached the cloned waypoints to the old owner through
    // CopyWaypoints, so the new owner must be set after it, on this goal and its waypoints
    // together.
    SetOwnerWindow(other.m_owner);
    return *this;
}

GUIAnimGoal::~GUIAnimGoal() = default;

std::unique_ptr<GUIAnim> GUIAnimGoal::CloneAnim() const
{
    return std::make_unique<GUIAnimGoal>(*this);
}

void GUIAnimGoal::LoadWaypoints(const XML::Node& node, const wchar_t* key, float low, float high, Waypoints& list)
{
    const std::vector<const XML::Node*> children = node.GetChildren(key);
    if (children.empty())
        return;
    // Each waypoint is a goal whose constructor runs Load, which comes back here, so the recursion
    // is as deep as the nodes nest. At the limit only the waypoints are skipped; the goal itself
    // goes on loading.
    if (t_waypointNesting >= kMaxWaypointNesting) {
        if (s_log.IsEnabled(LogSeverity::WARN, LogLevel::L0)) {
            Log(s_log, LogSeverity::WARN, LogLevel::L0).Get()
                << L"Engine::GUIAnimGoal::Load ID: " << (m_owner != nullptr ? m_owner->GetID() : 0) << L" "
                << (m_owner != nullptr ? m_owner->GetName() : std::wstring()) << L" " << children.size() << L" " << key
                << L" of goal " << GetName() << L" skipped: waypoints nest deeper than " << kMaxWaypointNesting
                << L" levels";
        }
        return;
    }
    ++t_waypointNesting;
    // Lowers the counter on every way out, an exception from a nested load included.
    struct Leave {
        ~Leave() { --t_waypointNesting; }
    } leave;
    for (const XML::Node* child : children) {
        auto waypoint = std::make_shared<WPFromTo>();
        // The nested Load runs inside this constructor, while the counter is raised.
        waypoint->state = std::make_shared<GUIAnimGoal>(*child, m_owner);
        waypoint->anim = waypoint->state.get();
        // Without the attribute the position stays 0.5, which both halves allow. Otherwise it is
        // clamped: in the half from 0.5 to 1, 0.3 becomes 0.5 and 1.4 becomes 1. NaN needs its own
        // test because it would pass through min and max unchanged and then break the ordering
        // that the sort in Load relies on.
        child->GetAttribute(waypoint->position, L"VERH_POS");
        child->GetAttribute(waypoint->otherGoalName, L"OTHER_GOAL_NAME");
        // A position that is no number goes to the far end of its half.
        waypoint->position = std::isnan(waypoint->position) ? high : std::max(std::min(waypoint->position, high), low);
        list.push_back(std::move(waypoint));
    }
}

bool GUIAnimGoal::Load(const XML::Node& node)
{
    // Comes first, so that whatever the base reads is in place when LoadWaypoints reports the goal
    // by name.
    GUIAnim::Load(node);
    // The two lists keep to separate halves, which lets Interpolate append one to the other and
    // still have an ascending path.
    LoadWaypoints(node, L"ANIM_GOAL_TO_THIS", 0.5f, 1.0f, m_toThis);
    LoadWaypoints(node, L"ANIM_GOAL_FROM_THIS", 0.0f, 0.5f, m_fromThis);
    const auto byPosition = [](const std::shared_ptr<WPFromTo>& a, const std::shared_ptr<WPFromTo>& b) {
        return a->position < b->position;
    };
    // Stable, so waypoints at the same position keep the order in which they were read.
    std::stable_sort(m_toThis.begin(), m_toThis.end(), byPosition);
    std::stable_sort(m_fromThis.begin(), m_fromThis.end(), byPosition);

    // The defaults go into each record before any specific key is read, so the keys below can
    // override them. With a default of LAST and an ANI_NORMAL attribute, the normal layer turns to
    // ORG while the others still inherit.
    if (const XML::Node* defaults = node.GetChild(L"DEFAULT_INHERT")) {
        for (GUIGoalInherit& record : m_inherit)
            record.Load(*defaults);
    }
    node.GetAttribute(m_speed, L"SPEED");
    // Read second, so SPEED_MULTIPLIER wins when the node has both.
    node.GetAttribute(m_speed, L"SPEED_MULTIPLIER");
    node.GetAttribute(m_fastFFDOnSetGoal, L"FASTFFD_ON_SETGOAL");
    for (std::size_t kind = 0; kind < kLayerKeys.size(); ++kind) {
        LoadReference(node, kLayerKeys[kind], kLayerInheritKeys[kind], m_layerReferences[kind],
                      m_inherit[LayerRecord(static_cast<GUIAnimKind::Enumeration>(kind))]);
    }
    LoadReference(node, L"SHAPE", L"SHAPE_INHERT", m_shapeReference, m_inherit[SHAPE_RECORD]);
    // Reads the reference alone: the mark shape shares SHAPE_RECORD, so SHAPE_MARK by itself does
    // not end the inheritance.
    ReadReference(node, L"SHAPE_MARK", m_shapeMarkReference);
    node.GetAttribute(m_useShapeMark, L"USE_SHAPE_MARK");
    LoadReference(node, L"OPTIONS", L"OPTIONS_INHERT", m_optionsReference, m_inherit[OPTIONS_RECORD]);
    for (const FlagKey& key : kFlagKeys) {
        GUIGoalInherit& record = m_inherit[FlagRecord(key.flag)];
        // The value goes into the base class's array, which GetInterpolateFlag uses when the
        // record names no look to inherit from.
        if (node.GetAttribute(m_interpolate[key.flag], key.key))
            record.source = GUIGoalSource::ORG;
        record.LoadChild(node, key.inheritKey);
    }
    return true;
}

void GUIAnimGoal::SetOwnerWindow(GUIWindow* owner)
{
    // The getters dereference this pointer, so it must be null or a living window.
    m_owner = owner;
    for (const Waypoints* list : {&m_toThis, &m_fromThis}) {
        for (const std::shared_ptr<WPFromTo>& waypoint : *list) {
            // The cast skips waypoints with no state or a plain one; the call then goes down
            // through nested waypoint goals.
            if (auto* goal = dynamic_cast<GUIAnimGoal*>(waypoint->state.get()))
                goal->SetOwnerWindow(owner);
        }
    }
}

void GUIAnimGoal::CopyWaypoints(const GUIAnim* other)
{
    if (other == nullptr || other == this)
        return;
    GUIAnim::CopyWaypoints(other);
    // The clones still carry the other goal's owner and would resolve their references against
    // that window.
    SetOwnerWindow(m_owner);
}

const GUIAnim* GUIAnimGoal::InheritedState(Record record, std::uint8_t depth, bool keepDepth,
                                           std::uint8_t& askDepth) const
{
    // Null tells Resolve to use the goal's own block; without a window there is nothing to inherit
    // from.
    if (m_owner == nullptr)
        return nullptr;
    const GUIGoalInherit& inherit = m_inherit[record];
    switch (inherit.source) {
    case GUIGoalSource::LAST: {
        // Each step through LAST goes one entry further back. With history index 5, depth 0 asks
        // entry 5 with depth 1; if that goal inherits LAST too, it asks entry 4 with depth 2. The
        // signed 64-bit arithmetic lets the index go below zero instead of wrapping.
        const std::int64_t index = std::int64_t{m_owner->GetGoalHistoryIndex()} - std::int64_t{depth};
        askDepth = static_cast<std::uint8_t>(depth + 1);
        return m_owner->GetHistoryState(index);
    }
    case GUIGoalSource::ACTUAL:
        askDepth = keepDepth ? depth : 0;
        return &m_owner->GetActualState();
    case GUIGoalSource::NAME: {
        // A kept depth lets the named goal continue back through the history from where the asking
        // goal stood, should it inherit LAST in turn.
        askDepth = keepDepth ? depth : 0;
        const GUIAnimGoal* named = m_owner->FindAnimGoal(inherit.goalName);
        // An unknown goal name falls back to the actual look, not to the goal's own block.
        return named != nullptr ? static_cast<const GUIAnim*>(named) : &m_owner->GetActualState();
    }
    default:
        return nullptr;
    }
}

template <class Result, class Ask, class Own>
Result GUIAnimGoal::Resolve(Record record, std::uint8_t depth, bool keepDepth, const wchar_t* method, Ask ask,
                            Own own) const
{
    std::uint8_t askDepth = 0;
    const GUIAnim* state = InheritedState(record, depth, keepDepth, askDepth);
    if (state == nullptr)
        return own();
    using GoalResolution::t_depth;
    // The depth argument cannot reveal a loop, since two goals that inherit from each other by
    // name pass it on unchanged. This counter rises with each forwarded question on the thread,
    // and at the limit the chain ends with the block of the goal reached.
    if (t_depth >= GoalResolution::kMaxDepth) {
        // Needs no null check, because InheritedState gives a state only when there is an owner.
        m_owner->ReportGoalCycle(method, t_depth);
        return own();
    }
    ++t_depth;
    struct Leave {
        ~Leave() { --t_depth; }
    } leave;
    // The question is asked before leave is destroyed, so nested calls see the raised counter.
    return ask(*state, askDepth);
}

const GUIShape* GUIAnimGoal::FindShape(const std::wstring& reference) const
{
    // Three steps that never give null: the goal's own block without a window, the window's goal
    // of that name, or else the actual look's block.
    if (m_owner == nullptr)
        return &m_shape;
    if (const GUIShapeGoal* goal = m_owner->FindShapeGoal(reference))
        return goal;
    return &m_owner->GetActualState().Shape();
}

const GUITextures* GUIAnimGoal::FindLayer(GUIAnimKind::Enumeration kind) const
{
    if (m_owner == nullptr)
        return &Layer(kind);
    if (const GUITexturesGoal* goal = m_owner->FindTextureGoal(GetLayerReference(kind)))
        return goal;
    return &m_owner->GetActualState().Layer(kind);
}

const GUIOptions* GUIAnimGoal::FindOptions() const
{
    if (m_owner == nullptr)
        return &m_options;
    // The reference is dereferenced unchecked, so it must not be null; ReadReference replaces it
    // only with a new string.
    if (const GUIOptionsGoal* goal = m_owner->FindOptionsGoal(*m_optionsReference))
        return goal;
    return &m_owner->GetActualState().Options();
}

const GUIOptions* GUIAnimGoal::GetOptions(std::uint8_t depth) const
{
    return Resolve<const GUIOptions*>(
        OPTIONS_RECORD, depth, true, L"Engine::GUIAnimGoal::GetOptions",
        [](const GUIAnim& state, std::uint8_t d) { return state.GetOptions(d); }, [this] { return FindOptions(); });
}

const GUIShape* GUIAnimGoal::GetShape(std::uint8_t depth) const
{
    return Resolve<const GUIShape*>(
        SHAPE_RECORD, depth, true, L"Engine::GUIAnimGoal::GetShape",
        [](const GUIAnim& state, std::uint8_t d) { return state.GetShape(d); },
        [this] { return FindShape(*m_shapeReference); });
}

const GUIShape* GUIAnimGoal::GetShapeMark(std::uint8_t depth) const
{
    // A plain state has no mark shape: the state inherited from gives its shape.
    return Resolve<const GUIShape*>(
        SHAPE_RECORD, depth, true, L"Engine::GUIAnimGoal::GetShapeMark",
        [](const GUIAnim& state, std::uint8_t d) { return state.GetShape(d); },
        [this] { return FindShape(*m_shapeMarkReference); });
}

const GUITextures* GUIAnimGoal::ResolveLayer(GUIAnimKind::Enumeration kind, std::uint8_t depth,
                                             const wchar_t* method) const
{
    // The layer is asked of the inherited look by kind through its virtual getters, so another
    // goal resolves it by its own record. The method name serves only the cycle report.
    return Resolve<const GUITextures*>(
        LayerRecord(kind), depth, true, method,
        [kind](const GUIAnim& state, std::uint8_t d) { return state.GetTextures(kind, d); },
        [this, kind] { return FindLayer(kind); });
}

const GUITextures* GUIAnimGoal::GetNormalTextures(std::uint8_t depth) const
{
    return ResolveLayer(GUIAnimKind::NORMAL, depth, L"Engine::GUIAnimGoal::GetNormalTextures");
}

const GUITextures* GUIAnimGoal::GetMarkTextures(std::uint8_t depth) const
{
    return ResolveLayer(GUIAnimKind::MARK, depth, L"Engine::GUIAnimGoal::GetMarkTextures");
}

const GUITextures* GUIAnimGoal::GetShapeTextures(std::uint8_t depth) const
{
    return ResolveLayer(GUIAnimKind::SHAPE, depth, L"Engine::GUIAnimGoal::GetShapeTextures");
}

const GUITextures* GUIAnimGoal::GetBackgroundTextures(std::uint8_t depth) const
{
    return ResolveLayer(GUIAnimKind::BACKGROUND, depth, L"Engine::GUIAnimGoal::GetBackgroundTextures");
}

const bool* GUIAnimGoal::GetInterpolateFlag(InterpolateFlag flag, std::uint8_t depth) const
{
    // Flags asked of the actual look or a named goal restart at depth 0.
    return Resolve<const bool*>(
        FlagRecord(flag), depth, false, L"Engine::GUIAnimGoal::GetInterpolateFlag",
        [flag](const GUIAnim& state, std::uint8_t d) { return state.GetInterpolateFlag(flag, d); },
        [this, flag] { return &m_interpolate[flag]; });
}

void GUIAnimGoal::SetInterpolateFlag(InterpolateFlag flag, const bool& interpolate)
{
    GUIAnim::SetInterpolateFlag(flag, interpolate);
    // Without this an inherited record would keep answering, and the value just stored would have
    // no effect.
    m_inherit[FlagRecord(flag)].source = GUIGoalSource::ORG;
}

} // namespace Engine
