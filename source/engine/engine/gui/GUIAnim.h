#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/foundation/EnumTable.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUIShape.h"
#include "engine/engine/gui/GUITextures.h"

namespace Engine {

class GUIText;

// The four texture layers of a look, in drawing order.
struct GUIAnimKind : EnumNames<GUIAnimKind> {
    ENGINE_ENUM_MEMBERS(NORMAL, MARK, SHAPE, BACKGROUND);
};

// The complete look of a window at one moment: four texture layers, an option block and a
// shape, the waypoints
// that steer a blend to or from it, and which blocks a blend interpolates. The window holds its
// actual state as a plain GUIAnim; its animation goals (GUIAnimGoal) answer the same getters
// with blocks of the window's goals.
//
// The getters take the inheritance depth, which a plain state ignores.
class GUIAnim : public NamedObject {
public:
    // Which blocks a blend interpolates, one flag each.
    enum InterpolateFlag : std::size_t {
        INTERPOLATE_SHAPE,
        INTERPOLATE_OPTIONS,
        INTERPOLATE_ANI_NORMAL,
        INTERPOLATE_ANI_MARK,
        INTERPOLATE_ANI_SHAPE,
        INTERPOLATE_ANI_BACKGROUND,
        kInterpolateFlagCount
    };

    // One waypoint of a blend: a state the blend passes at a position between its start (0) and
    // its target (1). The two ends that Interpolate adds borrow their states.
    struct WPFromTo {
        // The waypoint's own state (a whole animation goal); none for the borrowed ends.
        std::shared_ptr<GUIAnim> state;
        // The state used in the blend: state, or the borrowed end.
        const GUIAnim* anim = nullptr;
        float position = 0.5f;
        // The waypoint serves only blends whose other end has this name; empty: every blend.
        std::wstring otherGoalName;
    };
    using Waypoints = std::vector<std::shared_ptr<WPFromTo>>;

    // Named by its object id; every block interpolated.
    GUIAnim();
    // The layers are copied with content of their own (GUITextures' copy), the waypoints with
    // clones of their states.
    GUIAnim(const GUIAnim& other);
    // Components, blocks and flags assigned (the layers share their content with the other's),
    // then the waypoints through CopyWaypoints.
    GUIAnim& operator=(const GUIAnim& other);
    // The same, but the waypoint lists take over the other's entries and leave it none.
    GUIAnim& operator=(GUIAnim&& other);
    ~GUIAnim() override;

    std::unique_ptr<Object> Clone() const override;
    // A copy of the same class.
    virtual std::unique_ptr<GUIAnim> CloneAnim() const;

    // Assigns the shape block (the shape marks itself changed).
    virtual void SetShape(const GUIShape& shape);
    virtual const GUIShape* GetShape(std::uint8_t depth) const;
    virtual const GUIOptions* GetOptions(std::uint8_t depth) const;
    virtual const GUITextures* GetNormalTextures(std::uint8_t depth) const;
    virtual const GUITextures* GetMarkTextures(std::uint8_t depth) const;
    virtual const GUITextures* GetShapeTextures(std::uint8_t depth) const;
    virtual const GUITextures* GetBackgroundTextures(std::uint8_t depth) const;
    // The layer getter of that kind.
    const GUITextures* GetTextures(GUIAnimKind::Enumeration kind, std::uint8_t depth) const;

    // The interpolation flags; a goal resolves them through its records and makes a set flag
    // its own.
    virtual const bool* GetInterpolateFlag(InterpolateFlag flag, std::uint8_t depth) const;
    virtual void SetInterpolateFlag(InterpolateFlag flag, const bool& interpolate);
    const bool* GetInterpolateShape(std::uint8_t depth) const { return GetInterpolateFlag(INTERPOLATE_SHAPE, depth); }
    void SetInterpolateShape(const bool& value) { SetInterpolateFlag(INTERPOLATE_SHAPE, value); }
    const bool* GetInterpolateOptions(std::uint8_t depth) const
    {
        return GetInterpolateFlag(INTERPOLATE_OPTIONS, depth);
    }
    void SetInterpolateOptions(const bool& value) { SetInterpolateFlag(INTERPOLATE_OPTIONS, value); }
    const bool* GetInterpolateAniNormal(std::uint8_t depth) const
    {
        return GetInterpolateFlag(INTERPOLATE_ANI_NORMAL, depth);
    }
    void SetInterpolateAniNormal(const bool& value) { SetInterpolateFlag(INTERPOLATE_ANI_NORMAL, value); }
    const bool* GetInterpolateAniMark(std::uint8_t depth) const
    {
        return GetInterpolateFlag(INTERPOLATE_ANI_MARK, depth);
    }
    void SetInterpolateAniMark(const bool& value) { SetInterpolateFlag(INTERPOLATE_ANI_MARK, value); }
    const bool* GetInterpolateAniShape(std::uint8_t depth) const
    {
        return GetInterpolateFlag(INTERPOLATE_ANI_SHAPE, depth);
    }
    void SetInterpolateAniShape(const bool& value) { SetInterpolateFlag(INTERPOLATE_ANI_SHAPE, value); }
    const bool* GetInterpolateAniBackground(std::uint8_t depth) const
    {
        return GetInterpolateFlag(INTERPOLATE_ANI_BACKGROUND, depth);
    }
    void SetInterpolateAniBackground(const bool& value) { SetInterpolateFlag(INTERPOLATE_ANI_BACKGROUND, value); }

    // Both lists become copies of the other's, in its order, each waypoint with a clone of its
    // state. Nothing for none or this state itself.
    virtual void CopyWaypoints(const GUIAnim* other);
    // Ascending by position.
    const Waypoints& GetWaypointsToThis() const { return m_toThis; }
    const Waypoints& GetWaypointsFromThis() const { return m_fromThis; }

    // A plain state named like the given one (normally a goal), its blocks assigned from the
    // given state's getters at depth 0 (options included): the layers share their content with
    // the goals'. Every
    // block interpolated, no waypoints.
    static std::unique_ptr<GUIAnim> MakeResolvedCopy(const GUIAnim& state);
    // This state becomes what MakeResolvedCopy makes of the given one, in place: a per-frame
    // caller keeps its storage instead of building and dropping a state each time.
    void AssignResolved(const GUIAnim& state);

    // The state at t between from and to, written into result (which may be from itself):
    // through the waypoints that serve this blend while 0 < t < 1, block by block as the flags
    // of the segment's ends say; the text is handed to the option blend only when both ends
    // interpolate the options. Result then takes the waypoints and the name of the nearer end
    // (to above 0.5); its own flags stay.
    static void Interpolate(GUIAnim& result, const GUIAnim& from, float t, const GUIAnim& to, GUIText* text);

    // The state's own blocks, which the window changes in place.
    GUIShape& Shape() { return m_shape; }
    const GUIShape& Shape() const { return m_shape; }
    GUIOptions& Options() { return m_options; }
    const GUIOptions& Options() const { return m_options; }
    GUITextures& Layer(GUIAnimKind::Enumeration kind) { return m_layers[static_cast<std::size_t>(kind)]; }
    const GUITextures& Layer(GUIAnimKind::Enumeration kind) const { return m_layers[static_cast<std::size_t>(kind)]; }

protected:
    // Copies of the entries, each with a clone of its state, which becomes its anim.
    static Waypoints CloneWaypoints(const Waypoints& waypoints);

    std::array<GUITextures, EnumMemberCount<GUIAnimKind>()> m_layers;
    GUIOptions m_options;
    GUIShape m_shape;
    Waypoints m_toThis;
    Waypoints m_fromThis;
    std::array<bool, kInterpolateFlagCount> m_interpolate{true, true, true, true, true, true};

private:
    void AssignBlocks(const GUIAnim& other);
};

} // namespace Engine
