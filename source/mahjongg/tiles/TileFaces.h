#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/rendering/SpritePlacement.h"
#include "mahjongg/tiles/PosRotEbene.h"
#include "mahjongg/tiles/SteinFace.h"
#include "mahjongg/tiles/TileView.h"

namespace Engine {
class Texture2D;
}

namespace Mahjongg {

class MahjonggPropertys;
class SteinSet;

// Makes the faces of one tile or board place at its pose: the geometry of a face at a layer
// value, the number of body slices, and the face records appended to a drawer's list. The
// tile and place renderers decide which faces, in which order, and in which colours.
class TileFaces {
public:
    // More body slices per tile than this are never made, whatever the slice settings say.
    static constexpr std::uint32_t kMaxSliceCount = 64;

    TileFaces(const MahjonggPropertys& options, const SteinSet& set, const TileView& view, const PosRotEbene& pose,
              std::vector<SteinFace>& faces);

    // Copied into every face made: owner, free flags, secondary order value, drawer.
    SteinFace& Prototype() { return m_prototype; }

    // 1 + "SCALEMULTEBENE" x v with "USE_PERSPECTIVE" on, else 1.
    float PerspectiveFactor(float v) const;
    // The face's screen rectangle at layer value v, unturned.
    Engine::SpritePlacement Placement(float v) const;
    // Distance of the pose from the point the options' tile position sums and the depth offset
    // give; faces of equal depth draw in falling order of it.
    float SecondaryOrder() const;
    // Body slices are made only while the current "MAX_SLICES" is not 0.
    bool SlicesOn() const;
    // How many: the visible body depth in pixels over "SLICE_EVERY_N_PIXEL" (0 counts as 1),
    // at most "MAX_SLICES", at least "MIN_SLICES", never above kMaxSliceCount (logged once).
    std::uint32_t SliceCount() const;

    void Add(const std::weak_ptr<Engine::Texture2D>& texture, SteinFace::Kind kind, float v,
             const cml::vector4f& normalColor, const cml::vector4f& alternativeColor);

private:
    const MahjonggPropertys& m_options;
    const PosRotEbene& m_pose;
    std::vector<SteinFace>& m_faces;
    SteinFace m_prototype;
    // step x position x scale and the depth offset x scale, per axis.
    cml::vector2f m_base;
    cml::vector2f m_perLayer;
    cml::vector2f m_size;
    cml::vector2f m_pivot;
    cml::vector2f m_pivotShift;
    cml::vector2f m_depthOffset;
    float m_rotation;
    bool m_perspective;
    float m_scaleMultEbene;
};

// The colour with its alpha divided by the count, when the alpha is below 1 and the count is
// not 0: stacked body slices then add up to no more opacity than one sprite.
cml::vector4f SpreadAlpha(const cml::vector4f& color, std::uint32_t count);

} // namespace Mahjongg
