#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/gui/GUIAnim.h"
#include "engine/engine/gui/GUIGoalInherit.h"

namespace Engine {

class GUIWindow;
class GUIShapeGoal;
class GUITexturesGoal;

// A named target look of a window, read from a window file: it names the window's shape goal,
// option goal and texture goals that make it up, and carries a speed, interpolation flags and waypoints of
// its own. A reference that names no goal of the window gives the window's actual block, so a
// goal that names nothing keeps the actual look. The defaults are ordinary names, looked up like
// any other.
//
// Each block and flag takes its value from where its inherit record says (GUIGoalInherit): the
// goal's own answer, the previous goal of the window's history, the actual look, or another
// animation goal by name. The mark shape follows the shape's record.
class GUIAnimGoal : public GUIAnim {
public:
    static constexpr const wchar_t* kActual = L"ACTUAL";

    // The inherit records: the six blocks, then the six interpolation flags in the order of
    // GUIAnim::InterpolateFlag.
    enum Record : std::size_t {
        SHAPE_RECORD,
        OPTIONS_RECORD,
        ANI_NORMAL_RECORD,
        ANI_MARK_RECORD,
        ANI_SHAPE_RECORD,
        ANI_BACKGROUND_RECORD,
        kFirstFlagRecord,
        kRecordCount = kFirstFlagRecord + kInterpolateFlagCount
    };

    // Waypoint goals hold waypoint goals: a file reads this many levels below its goals; deeper
    // waypoints are skipped with a log line.
    static constexpr std::uint32_t kMaxWaypointNesting = 8;

    explicit GUIAnimGoal(GUIWindow* owner);
    // The defaults, then Load.
    GUIAnimGoal(const XML::Node& node, GUIWindow* owner);
    // The state's copy (waypoint states cloned), the goal's own fields and records; the copy's
    // waypoints are pointed at its owner.
    GUIAnimGoal(const GUIAnimGoal& other);
    // The state's assignment, the goal's own fields and records, the waypoints pointed at the
    // other's owner.
    GUIAnimGoal& operator=(const GUIAnimGoal& other);
    ~GUIAnimGoal() override;

    std::unique_ptr<GUIAnim> CloneAnim() const override;

    // "NAME"; the "ANIM_GOAL_TO_THIS" children (positions clamped to [0.5, 1]) and
    // "ANIM_GOAL_FROM_THIS" children (to [0, 0.5]) as waypoints, each a goal of this window with
    // "VERH_POS" and "OTHER_GOAL_NAME", stably sorted; "DEFAULT_INHERT" into every record;
    // "SPEED", then "SPEED_MULTIPLIER"; "FASTFFD_ON_SETGOAL"; the references "ANI_NORMAL",
    // "ANI_MARK", "ANI_SHAPE", "ANI_BACKGROUND" and "SHAPE" (each making its record ORG, then
    // its "_INHERT" child); "SHAPE_MARK"; "USE_SHAPE_MARK"; "OPTIONS" with "OPTIONS_INHERT";
    // the "INTERPOLATE_..." flags with their "_INHERT" children. An absent key keeps its value.
    bool Load(const XML::Node& node) override;

    const GUIShape* GetShape(std::uint8_t depth) const override;
    const GUIShape* GetShapeMark(std::uint8_t depth) const;
    const GUIOptions* GetOptions(std::uint8_t depth) const override;
    const GUITextures* GetNormalTextures(std::uint8_t depth) const override;
    const GUITextures* GetMarkTextures(std::uint8_t depth) const override;
    const GUITextures* GetShapeTextures(std::uint8_t depth) const override;
    const GUITextures* GetBackgroundTextures(std::uint8_t depth) const override;
    const bool* GetInterpolateFlag(InterpolateFlag flag, std::uint8_t depth) const override;
    // Also makes the flag's record ORG.
    void SetInterpolateFlag(InterpolateFlag flag, const bool& interpolate) override;
    // The base's copy, then the copies pointed at this goal's owner.
    void CopyWaypoints(const GUIAnim* other) override;

    float GetSpeed() const { return m_speed; }
    bool IsFastFFDOnSetGoal() const { return m_fastFFDOnSetGoal; }
    bool IsUseShapeMark() const { return m_useShapeMark; }
    const std::wstring& GetShapeReference() const { return *m_shapeReference; }
    const std::wstring& GetShapeMarkReference() const { return *m_shapeMarkReference; }
    const std::wstring& GetOptionsReference() const { return *m_optionsReference; }
    const std::wstring& GetLayerReference(GUIAnimKind::Enumeration kind) const
    {
        return *m_layerReferences[static_cast<std::size_t>(kind)];
    }
    const GUIGoalInherit& GetInherit(Record record) const { return m_inherit[record]; }
    GUIGoalInherit& GetInherit(Record record) { return m_inherit[record]; }
    GUIWindow* GetOwnerWindow() const { return m_owner; }
    // Also points every waypoint goal below (recursively) at the window.
    void SetOwnerWindow(GUIWindow* owner);

private:
    // The state a getter of that record asks, and the depth it asks with; null for the goal's
    // own answer (ORG, a LAST outside the history, no owner).
    const GUIAnim* InheritedState(Record record, std::uint8_t depth, bool keepDepth, std::uint8_t& askDepth) const;
    // Asks the inherited state (ask(state, depth)) or gives the own answer (own()); a resolution
    // nested too deep answers on its own.
    template <class Result, class Ask, class Own>
    Result Resolve(Record record, std::uint8_t depth, bool keepDepth, const wchar_t* method, Ask ask, Own own) const;
    const GUIShape* FindShape(const std::wstring& reference) const;
    const GUITextures* FindLayer(GUIAnimKind::Enumeration kind) const;
    const GUIOptions* FindOptions() const;
    const GUITextures* ResolveLayer(GUIAnimKind::Enumeration kind, std::uint8_t depth, const wchar_t* method) const;
    void LoadWaypoints(const XML::Node& node, const wchar_t* key, float low, float high, Waypoints& list);

    float m_speed = 1.0f;
    bool m_fastFFDOnSetGoal = false;
    bool m_useShapeMark = false;
    GUIWindow* m_owner;
    // The names of the goals referred to, never changed in place: a window's copy of a goal
    // shares them instead of copying their text. By GUIAnimKind, the defaults are "ACTUAL",
    // "ACTUAL_MARK", "ACTUAL_SHAPE" and "ACTUAL_BACKGROUND".
    using Reference = std::shared_ptr<const std::wstring>;
    static const Reference& DefaultReference(GUIAnimKind::Enumeration kind);
    Reference m_shapeReference = DefaultReference(GUIAnimKind::NORMAL);
    Reference m_shapeMarkReference = DefaultReference(GUIAnimKind::MARK);
    Reference m_optionsReference = DefaultReference(GUIAnimKind::NORMAL);
    std::array<Reference, 4> m_layerReferences{
        DefaultReference(GUIAnimKind::NORMAL), DefaultReference(GUIAnimKind::MARK), DefaultReference(GUIAnimKind::SHAPE),
        DefaultReference(GUIAnimKind::BACKGROUND)};
    static_assert(std::tuple_size_v<decltype(m_layerReferences)> == EnumMemberCount<GUIAnimKind>());
    std::array<GUIGoalInherit, kRecordCount> m_inherit;
};

} // namespace Engine
