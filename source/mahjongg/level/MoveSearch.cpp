/*
 * Finds matching pairs in a tile list by kind number, so that names are looked up once per tile
 * and not once per pair. FindMoves compares the free tiles that FindCandidates leaves in the
 * scratch list, while HasMatchingPair ignores where tiles lie and stops at the first match.
 */
#include "mahjongg/level/MoveSearch.h"

#include <algorithm>

#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"

namespace Mahjongg {

void FindCandidates(std::span<const std::shared_ptr<Stein>> tiles, const SteinSet& set,
                    std::vector<MoveCandidate>& candidates)
{
    candidates.clear();
    for (const std::shared_ptr<Stein>& tile : tiles) {
        if (tile->IsRemoved() || !tile->IsFree(true))
            continue;
        const std::uint32_t kind = set.GetTypIndex(tile->GetTypName());
        // A kind the set lacks matches nothing.
        if (kind != SteinSet::kNoKind)
            candidates.push_back({tile.get(), kind});
    }
}

void FindMoves(std::span<const std::shared_ptr<Stein>> tiles, const SteinSet& set,
               std::vector<MoveCandidate>& candidates, std::vector<MovePair>& moves)
{
    FindCandidates(tiles, set, candidates);
    // Starting j behind i lists each pair once and keeps a tile from meeting itself: three
    // candidates give (0,1), (0,2) and (1,2). The move list is not emptied here, so a caller that
    // wants a fresh one clears it first.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const MoveCandidate a = candidates[i];
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            if (set.MatchesByIndex(a.kind, candidates[j].kind))
                moves.emplace_back(a.tile, candidates[j].tile);
        }
    }
}

bool HasMatchingPair(std::span<const std::shared_ptr<Stein>> tiles, const SteinSet& set)
{
    std::vector<std::uint32_t> kinds;
    kinds.reserve(tiles.size());
    for (const std::shared_ptr<Stein>& tile : tiles) {
        if (tile->IsRemoved())
            continue;
        const std::uint32_t kind = set.GetTypIndex(tile->GetTypName());
        if (kind != SteinSet::kNoKind)
            kinds.push_back(kind);
    }
    std::sort(kinds.begin(), kinds.end());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::uint32_t kind = kinds[i];
        // Two of one kind that matches itself.
        if (i + 1 < kinds.size() && kinds[i + 1] == kind && set.MatchesByIndex(kind, kind))
            return true;
        // Sorting puts equal kinds side by side, so partners are looked up only for the first of a
        // run. With kinds 3, 3, 5, where 3 does not match itself, the second 3 is skipped here.
        if (i > 0 && kinds[i - 1] == kind)
            continue;
        for (const std::uint32_t partner : set.GetPartnersByIndex(kind)) {
            if (partner != kind && std::binary_search(kinds.begin(), kinds.end(), partner))
                return true;
        }
    }
    return false;
}

} // namespace Mahjongg
