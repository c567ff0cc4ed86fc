#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/LinearMultiInterpolationUser.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "mahjongg/tiles/PosRotEbene.h"
#include "mahjongg/tiles/SteinFace.h"
#include "mahjongg/tiles/SteinTyp.h"
#include "mahjongg/tiles/TileView.h"
#include "misc/Snapshot.h"
#include "misc/SnapshotObject.h"

namespace Mahjongg {

class MahjonggPropertys;
class MahjonggTyp;

// One tile on the board: its kind (by name in the current tile set), its role, its place in
// the neighbourhood and its pose. The pose always comes out of a chain of keyed poses that the
// tile plays itself; every motion (dealing in, shuffling, removal, the hint wiggle, undo) is
// built here as a few poses with durations. The level's frame step advances the chain
// (StepTiles) and refreshes the board when a tile moved.
//
// Changed on the update path; the tile drawer reads it on the render path under its own lock.
// The tile has no lock beyond the receiver lock that guards its signal connections.
class Stein : public Misc::SnapshotObject, public SigSlot::has_slots {
public:
    using Chain = Engine::LinearMultiInterpolationUser<PosRotEbene, float>;
    using List = std::vector<Stein*>;

    // The neighbour lists: left, right and on top by the current pose, then the same by the
    // final pose. Filled by the level; the pointers do not own.
    enum Neighbours : std::size_t { LEFT, RIGHT, TOP, FINAL_LEFT, FINAL_RIGHT, FINAL_TOP, NEIGHBOUR_LISTS };

    static constexpr std::size_t kDrawingStateSize = 40;
    using DrawingState = std::array<std::uint8_t, kDrawingStateSize>;

    class SteinSnapshot;

    // Name "STEIN_" + number; pose (x, y, layer, 0, 1, 1) held by two keys with the chain's time
    // at its end. The blank switch (a flag of the level, may be null) turns the face pictures
    // off while it is on.
    Stein(float x, float y, std::int32_t layer, SteinTyp::Enumeration role, std::uint32_t number,
          const std::atomic<bool>* blankSwitch, std::shared_ptr<MahjonggPropertys> options);
    ~Stein() override;

    // Both kind names are kinds of the current set of a's options, and each accepts the other.
    // Throws Engine::error "No Steinset set!" without a current set.
    static bool Matches(const Stein& a, const Stein& b);
    // The kind of this name in the current tile set; null when the set has none of that name.
    // Throws Engine::error "No Steinset set!" without a current set.
    std::shared_ptr<MahjonggTyp> GetTyp() const;

    // The pose now, and the pose the chain ends at.
    const PosRotEbene& GetPose() const { return m_chain.GetValue(); }
    const PosRotEbene& GetFinalPose() const;
    SteinTyp::Enumeration GetRole() const { return m_role; }
    void SetRole(SteinTyp::Enumeration role) { m_role = role; }
    const std::wstring& GetName() const { return *m_name; }
    const std::wstring& GetTypName() const { return *m_typName; }
    void SetTypName(const std::wstring& name);
    const std::shared_ptr<MahjonggPropertys>& GetOptions() const { return m_options; }

    // Animation builders. Each replaces the chain by its keys and starts it at time 0; speed
    // multiplies every duration; random numbers come from the tiles' shared generator
    // (Engine::MyMath::GetTileRandomizer). P is the final pose at the call, C the current pose.

    // Flies in from a random point 25 units away and 10 layers up, turning once.
    void AnimateDealIn(float speed, float delay);
    // Lifts, travels to the target turning once, and sets down; returns the chain's total
    // time. Proportional: the travel takes speed x distance / 5; else speed.
    float AnimateMoveTo(const PosRotEbene& target, float speed, float delay, float lift, bool proportional);
    // a travels to b's final place and b to a's, turning opposite ways; with exchangeRoles the
    // roles are swapped too.
    static void AnimateSwap(Stein& a, Stein& b, float speed, float delay, bool exchangeRoles, float lift,
                            bool proportional);
    // A matched pair leaves: each rises ten layers turning a quarter, then drifts ten units
    // towards its open side turning on and fading out. pointsTotal += multiplier x the
    // "POINTS_" value of a's role, then of b's.
    static void AnimateRemovePair(Stein& a, Stein& b, float speed, double& pointsTotal, double multiplier,
                                  const MahjonggPropertys& options);
    // The hint: turns to -5 and +5 degrees count times. A count below 1 counts as 1.
    void AnimateWiggle(std::int32_t count, float speed);
    // Holds the final pose for 0.1.
    void AnimateSettle();

    // The tile's screen rectangle at its current pose (see TileView).
    Engine::RECTANGLE<float> GetScreenRect(const TileView& view) const;
    // The pose whose screen rectangle is the given one (x, y and scale; the layer, rotation and
    // alpha kept), held by two keys with the time at the end. A view scale, tile step or tile
    // size of 0, or a perspective factor at or below 0, leaves the pose unchanged (false).
    bool SetPoseFromScreen(const Engine::RECTANGLE<float>& rect, const TileView& view);

    // The smaller of the numbers of tiles reachable by right neighbours and tiles on top and by
    // left neighbours and tiles on top (final pose, the tile itself included), plus a random
    // number in [0, 0.5).
    void ComputeDealPriority();
    // ComputeDealPriority of every tile in list order (the same random draws), with the
    // reachable tiles counted over indices instead of a set per tile.
    static void ComputeDealPriorities(std::span<Stein* const> tiles);
    float GetDealPriority() const { return m_dealPriority; }
    // Ascending deal priority.
    static bool CompareDealPriority(const Stein* a, const Stein* b) { return a->m_dealPriority < b->m_dealPriority; }

    // Free: no tile that is not removed on top, and a side without such a tile; by the current
    // or the final pose.
    bool IsFree(bool byFinalPose) const;

    // Appends the tile's faces: nothing at pose alpha 0; while the blank switch is on and the
    // tile is not reversed a blank tile (shadow, body, neutral face, overlays); otherwise
    // nothing for a kind the current set lacks, else shadow, body, face and precap, and the
    // overlays unless the tile is reversed.
    void Draw(const TileView& view, const cml::vector4f& windowColor, std::vector<SteinFace>& faces,
              const SteinDrawer* drawer);

    std::shared_ptr<Misc::Snapshot> CreateSnapshot() override;

    // The slot of the chain's blend signal: (1 - factor) x from + factor x to, and moved.
    int onBlend(Chain& chain, const PosRotEbene& from, const PosRotEbene& to, const float& factor,
                PosRotEbene& out);

    List& GetNeighbours(Neighbours which) { return m_neighbours[which]; }
    const List& GetNeighbours(Neighbours which) const { return m_neighbours[which]; }
    void ClearNeighbours();

    bool IsRemoved() const { return m_removed; }
    void SetRemoved(bool removed) { m_removed = removed; }
    bool IsHovered() const { return m_hovered; }
    void SetHovered(bool hovered) { m_hovered = hovered; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsHinted() const { return m_hinted; }
    void SetHinted(bool hinted) { m_hinted = hinted; }
    bool IsReversed() const { return m_reversed; }
    void SetReversed(bool reversed) { m_reversed = reversed; }

    DrawingState& GetDrawingState() { return m_drawingState; }
    const DrawingState& GetDrawingState() const { return m_drawingState; }

    // Set by every blend and by a restore that slides; the level's frame step reads and clears it.
    bool HasMoved() const { return m_moved; }
    bool TakeMoved()
    {
        const bool moved = m_moved;
        m_moved = false;
        return moved;
    }

    Chain& GetChain() { return m_chain; }
    const Chain& GetChain() const { return m_chain; }

    // The last drawn screen quadrilateral, for picking; set by the tile drawer.
    const Engine::QUAD<float>& GetScreenQuad() const { return m_screenQuad; }
    void SetScreenQuad(const Engine::QUAD<float>& quad) { m_screenQuad = quad; }

private:
    // Empties the chain and appends the poses, each with the time to reach it; time 0.
    void Play(std::span<const Chain::Key> keys);
    // Both random numbers in [0.1, 0.5) that the builders wait with.
    static float StartWait();
    std::size_t CountReachable(Neighbours side) const;

    std::array<List, NEIGHBOUR_LISTS> m_neighbours;
    float m_dealPriority = 0.0f;
    // Set by clicks and moves on the update and input paths, read by drawing and picking.
    std::atomic<bool> m_removed{false};
    std::atomic<bool> m_hovered{false};
    std::atomic<bool> m_selected{false};
    std::atomic<bool> m_hinted{false};
    bool m_reversed = false;
    const std::atomic<bool>* m_blankSwitch;
    DrawingState m_drawingState{};
    // Shared with the snapshots, which then copy no text: a name is never changed in place,
    // only replaced.
    std::shared_ptr<const std::wstring> m_name;
    std::shared_ptr<const std::wstring> m_typName;
    SteinTyp::Enumeration m_role;
    std::shared_ptr<MahjonggPropertys> m_options;
    bool m_moved = false;
    Chain m_chain;
    Engine::QUAD<float> m_screenQuad;
};

// A tile's state for undo: name, kind name, role, final pose, the removed, hovered, selected
// and hinted flags and the drawing state. The reversed flag and the neighbour lists are not
// kept. Restoring a different final pose slides the tile from where it is going to the saved
// pose over 0.5.
class Stein::SteinSnapshot : public Misc::Snapshot {
public:
    explicit SteinSnapshot(Stein& tile);
    void Restore() override;

private:
    Stein* m_tile;
    std::shared_ptr<const std::wstring> m_name;
    std::shared_ptr<const std::wstring> m_typName;
    SteinTyp::Enumeration m_role;
    PosRotEbene m_finalPose;
    bool m_removed;
    bool m_hovered;
    bool m_selected;
    bool m_hinted;
    DrawingState m_drawingState;
};

// A level's frame step: every running chain advances by its speed x the frame time, and every
// tile's moved flag is taken; true when some tile moved, so the level refreshes once.
bool StepTiles(std::span<const std::shared_ptr<Stein>> tiles, float frameTime);

} // namespace Mahjongg
