/*
 * Decides whether a tile may be laid on a board place and produces the faces that show the place
 * itself. Draw chooses between nothing, a faint shadow and a full blank tile from the highlight,
 * the occupancy and the layer, then hands each face to a TileFaces built over the caller's list.
 * Occupancy is read from this place and from the places below it, so it must be up to date before
 * either method is called.
 */
#include "mahjongg/tiles/BoardPosition.h"

#include <algorithm>
#include <utility>

#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/SteinTyp.h"
#include "mahjongg/tiles/TileFaces.h"

namespace Mahjongg {

BoardPosition::BoardPosition(const PosRotEbene& pose, std::shared_ptr<MahjonggPropertys> options)
    : m_pose(pose)
    , m_options(std::move(options))
{
}

bool BoardPosition::IsLayable() const
{
    // An empty below list passes all_of, so a free place with nothing under it is layable.
    return !m_occupied &&
           std::all_of(m_below.begin(), m_below.end(), [](const BoardPosition* place) { return place->m_occupied; });
}

void BoardPosition::Draw(const TileView& view, const cml::vector4f& windowColor, std::vector<SteinFace>& faces,
                         const SteinDrawer* drawer)
{
    const float highlight = m_pose.alpha;
    if (highlight == 0.0f) {
        if (m_pose.ebene != 0.0f || !IsLayable())
            return;
    } else if (m_occupied) {
        return;
    }
    const std::shared_ptr<SteinSet> set = m_options->GetActualSteinSet();
    TileFaces maker(*m_options, *set, view, m_pose, faces);
    SteinFace& prototype = maker.Prototype();
    prototype.place = this;
    prototype.secondaryOrder = maker.SecondaryOrder();
    prototype.drawer = drawer;
    const float e = m_pose.ebene;
    cml::vector4f color = windowColor;

    if (highlight == 0.0f) {
        color[3] *= 0.25f;
        // The small offset lifts the shadow just off the plane of the layer it falls on.
        maker.Add(set->GetOverlay(SteinSet::Overlay::SHADOW), SteinFace::SHADOW, e + 0.0001f, color, color);
        return;
    }
    color[3] *= highlight;
    maker.Add(set->GetOverlay(SteinSet::Overlay::NEUTRAL), SteinFace::PLAIN, e + 1.0f, color, color);
    maker.Add(set->GetOverlay(SteinSet::Overlay::SHADOW), SteinFace::SHADOW, e + 0.0001f, color, color);
    // The three state overlays share one height, slightly above the blank top at e + 1, so they
    // don't coincide with it.
    maker.Add(set->GetOverlay(SteinSet::Overlay::TIP), SteinFace::TIP, e + 1.000001f, color, color);
    maker.Add(set->GetOverlay(SteinSet::Overlay::HOVER), SteinFace::HOVER, e + 1.000001f, color, color);
    maker.Add(set->GetOverlay(SteinSet::Overlay::MARK), SteinFace::MARK, e + 1.000001f, color, color);
    if (!maker.SlicesOn())
        return;
    const SteinSet::DepthList& list = set->GetDepthTextures(SteinTyp::NORMAL, false);
    const std::uint32_t n = maker.SliceCount();
    // The alpha is spread over the evenly spaced slices and the set's own depth textures together,
    // hence the sum of both counts.
    color = SpreadAlpha(color, static_cast<std::uint32_t>(list.size()) + n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // With n = 4 the heights are 0.005, 0.25, 0.5 and 0.75; the minimum keeps the lowest slice
        // off the layer's plane. With n = 0 the loop, and so the division, is skipped.
        const float s = std::max(0.005f, static_cast<float>(i) / static_cast<float>(n));
        maker.Add(set->GetDepthTexture(SteinTyp::NORMAL, false, s), SteinFace::SLICE, e + s, color, color);
    }
    for (const SteinSet::DepthTexture& slice : list)
        maker.Add(slice.texture, SteinFace::SLICE, e + slice.from, color, color);
}

} // namespace Mahjongg
