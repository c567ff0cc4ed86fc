// The neighbour rules of BaseLevel: which tile blocks which, by the current and the final pose.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/Stein.h"

namespace Mahjongg {
namespace {

// Tiles closer than this on both axes overlap.
constexpr float kOverlap = 0.99f;

// A tile's place by one of its poses: x, y and the layer truncated.
struct Spot {
    float x;
    float y;
    std::int32_t layer;
};

// The layer truncated. A board may name a layer at the edge of the 32-bit range, which its
// float pose rounds beyond it: such a layer counts as the nearest one within, no number as 0.
std::int32_t LayerOf(float ebene)
{
    constexpr float kLowest = -2147483648.0f;
    // The largest float below 2^31.
    constexpr float kHighest = 2147483520.0f;
    if (std::isnan(ebene))
        return 0;
    return static_cast<std::int32_t>(std::clamp(ebene, kLowest, kHighest));
}

Spot ToSpot(const PosRotEbene& pose)
{
    return {pose.x, pose.y, LayerOf(pose.ebene)};
}

// For every s, every other p: overlapping on the same or a higher layer goes on top of s;
// otherwise beside it on the same layer within the free distance goes left of s when s lies
// further right, else right. Rows apart (dy of 0.99 or more) never relate, so that test
// comes first.
void Relate(const std::vector<Stein*>& tiles, const std::vector<Spot>& spots, float freeDistance, std::size_t base)
{
    const auto left = static_cast<Stein::Neighbours>(base + Stein::LEFT);
    const auto right = static_cast<Stein::Neighbours>(base + Stein::RIGHT);
    const auto top = static_cast<Stein::Neighbours>(base + Stein::TOP);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const Spot s = spots[i];
        Stein& tile = *tiles[i];
        for (std::size_t j = 0; j < spots.size(); ++j) {
            const Spot& p = spots[j];
            if (!(std::fabs(s.y - p.y) < kOverlap) || j == i)
                continue;
            const float dx = std::fabs(s.x - p.x);
            if (dx < kOverlap && p.layer >= s.layer)
                tile.GetNeighbours(top).push_back(tiles[j]);
            else if (dx <= freeDistance && p.layer == s.layer)
                tile.GetNeighbours(s.x > p.x ? left : right).push_back(tiles[j]);
        }
    }
}

} // namespace

void BaseLevel::ComputeNeighbours(const TileList& tiles, float freeDistance)
{
    std::vector<Stein*> remaining;
    std::vector<Spot> current;
    std::vector<Spot> final;
    remaining.reserve(tiles.size());
    current.reserve(tiles.size());
    final.reserve(tiles.size());
    for (Stein* tile : tiles) {
        if (tile->IsRemoved())
            continue;
        remaining.push_back(tile);
        current.push_back(ToSpot(tile->GetPose()));
        final.push_back(ToSpot(tile->GetFinalPose()));
    }
    Relate(remaining, current, freeDistance, Stein::LEFT);
    Relate(remaining, final, freeDistance, Stein::FINAL_LEFT);
    Stein::ComputeDealPriorities(tiles);
}

void BaseLevel::ComputePositionNeighbours(const std::vector<BoardPosition*>& places, float size)
{
    for (BoardPosition* s : places) {
        const PosRotEbene& a = s->GetPose();
        for (BoardPosition* p : places) {
            if (p == s)
                continue;
            const PosRotEbene& b = p->GetPose();
            const float dx = std::fabs(a.x - b.x);
            const float dy = std::fabs(a.y - b.y);
            const std::int32_t layerS = LayerOf(a.ebene);
            const std::int32_t layerP = LayerOf(b.ebene);
            if (dx < kOverlap && dy < kOverlap)
                (layerP < layerS ? s->GetBelow() : s->GetAbove()).push_back(p);
            else if (dx <= size && dy < kOverlap && layerP == layerS)
                (a.x > b.x ? s->GetLeft() : s->GetRight()).push_back(p);
        }
    }
}

std::uint32_t BaseLevel::CountMovesBetween(const TileList& first, const TileList& second)
{
    struct PairHash {
        std::size_t operator()(const Move& move) const
        {
            return std::hash<const void*>()(move.first) ^ (std::hash<const void*>()(move.second) << 1);
        }
    };
    std::unordered_set<Move, PairHash> seen;
    for (Stein* a : first) {
        if (a->IsRemoved() || !a->IsFree(true))
            continue;
        for (Stein* b : second) {
            if (a == b || b->IsRemoved() || !b->IsFree(true) || !Stein::Matches(*a, *b))
                continue;
            seen.insert(a < b ? Move(a, b) : Move(b, a));
        }
    }
    return static_cast<std::uint32_t>(seen.size());
}

} // namespace Mahjongg
