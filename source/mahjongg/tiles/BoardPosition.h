#pragma once

#include <memory>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "mahjongg/tiles/PosRotEbene.h"
#include "mahjongg/tiles/SteinFace.h"
#include "mahjongg/tiles/TileView.h"

namespace Mahjongg {

class MahjonggPropertys;
class SteinDrawer;

// A place of the board that a tile can lie on: its pose (whose alpha is the place's highlight,
// 0 when not highlighted), the places it touches, and the pharaoh level's bookkeeping: whether
// a tile lies on it, whether that tile is blocked, the opponent's score of the place, and
// whether an empty place counts for its drawer's bounds. The relation lists do not own.
class BoardPosition {
public:
    using List = std::vector<BoardPosition*>;

    // Occupied, not blocked, not counted for the bounds, not hovered, score 0, no relations.
    BoardPosition(const PosRotEbene& pose, std::shared_ptr<MahjonggPropertys> options);

    // Nothing occupied below it, nothing on it: every place of the below list is occupied and
    // this one is not.
    bool IsLayable() const;

    // Appends the place's faces. Highlight 0: a faint shadow on a layable ground place, else
    // nothing. Highlighted: nothing when occupied, else a blank tile figure in the colour with
    // its alpha multiplied by the highlight.
    void Draw(const TileView& view, const cml::vector4f& windowColor, std::vector<SteinFace>& faces,
              const SteinDrawer* drawer);

    PosRotEbene& GetPose() { return m_pose; }
    const PosRotEbene& GetPose() const { return m_pose; }
    const std::shared_ptr<MahjonggPropertys>& GetOptions() const { return m_options; }

    List& GetBelow() { return m_below; }
    List& GetLeft() { return m_left; }
    List& GetRight() { return m_right; }
    List& GetAbove() { return m_above; }
    const List& GetBelow() const { return m_below; }
    const List& GetLeft() const { return m_left; }
    const List& GetRight() const { return m_right; }
    const List& GetAbove() const { return m_above; }

    float GetOpponentScore() const { return m_opponentScore; }
    void SetOpponentScore(float score) { m_opponentScore = score; }
    bool IsOccupied() const { return m_occupied; }
    void SetOccupied(bool occupied) { m_occupied = occupied; }
    bool IsBlocked() const { return m_blocked; }
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    bool CountsForBounds() const { return m_countsForBounds; }
    void SetCountsForBounds(bool counts) { m_countsForBounds = counts; }
    bool IsHovered() const { return m_hovered; }
    void SetHovered(bool hovered) { m_hovered = hovered; }

private:
    PosRotEbene m_pose;
    bool m_hovered = false;
    List m_below;
    List m_left;
    List m_right;
    List m_above;
    float m_opponentScore = 0.0f;
    bool m_occupied = true;
    bool m_blocked = false;
    bool m_countsForBounds = false;
    std::shared_ptr<MahjonggPropertys> m_options;
};

} // namespace Mahjongg
