#pragma once
// The rules of the classic move search as plain functions over the tile list: which pairs can
// be taken now, and whether any pair could ever be taken.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace Mahjongg {

class Stein;
class SteinSet;

using MovePair = std::pair<Stein*, Stein*>;

// A tile that may take part in a move, with its kind's number in the tile set. Kind names
// change with the deal and with snapshots, so the number is looked up anew by every search.
struct MoveCandidate {
    Stein* tile;
    std::uint32_t kind;
};

// Sets candidates to the tiles that are not removed, free by their final pose and of a kind the
// set has, in tile-list order.
void FindCandidates(std::span<const std::shared_ptr<Stein>> tiles, const SteinSet& set,
                    std::vector<MoveCandidate>& candidates);

// Appends to moves every unordered pair of tiles that are not removed, free by their final
// pose and of matching kinds, each pair once, in tile-list order (the earlier tile first).
// candidates is the caller's scratch list, reused to spare allocations.
void FindMoves(std::span<const std::shared_ptr<Stein>> tiles, const SteinSet& set,
               std::vector<MoveCandidate>& candidates, std::vector<MovePair>& moves);

// Whether two tiles that are not removed have matching kinds, wherever they lie.
bool HasMatchingPair(std::span<const std::shared_ptr<Stein>> tiles, const SteinSet& set);

} // namespace Mahjongg
