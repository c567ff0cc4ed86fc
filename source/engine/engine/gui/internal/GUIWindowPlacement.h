#pragma once
// Where the window's drawing puts its sprites: from an upright area rectangle into the window's
// (rotated, skewed) quad, with the deformation parameters of the window that deforms them.

#include <cmath>

#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/SpriteVertex.h"

namespace Engine::GUIWindowPlacement {

// Maps sprite vertices from an upright area rectangle into the (rotated, skewed) area quad,
// and gives them the deformation parameters of the window that deforms them.
struct Placement {
    QUAD<float> areaQuad;
    RECTANGLE<float> areaRect;
    const QUAD<float>* ffdReference = nullptr;
    cml::vector2f ffdCounts{0.0f, 0.0f};
    bool snap = false;

    void Place(SpriteVertex& vertex) const
    {
        vertex.position = areaQuad.GetRelPoint(areaRect.GetRelCoords(vertex.position));
        if (snap) {
            vertex.position[0] = std::trunc(vertex.position[0] + 0.5f);
            vertex.position[1] = std::trunc(vertex.position[1] + 0.5f);
        }
        Deform(vertex);
    }

    // A vertex already in place gets its position in the deforming window.
    void Deform(SpriteVertex& vertex) const
    {
        if (ffdReference != nullptr) {
            const cml::vector2f relative = ffdReference->GetRelCoords(vertex.position);
            vertex.ffdParams = cml::vector4f(relative[0], relative[1], ffdCounts[0], ffdCounts[1]);
        }
    }
};

// The area is the cached quad's relative quad; the rectangle has the area's corner 0 and the
// mean lengths of its opposite edges.
inline Placement MakePlacement(const GUIWindow& window, const QUAD<float>& cachedQuad, const QUAD<float>& relative)
{
    Placement placement;
    placement.areaQuad = cachedQuad.GetRelQuad(relative);
    const QUAD<float>& area = placement.areaQuad;
    const cml::vector2f size((area.GetEdgeLength(0) + area.GetEdgeLength(2)) * 0.5f,
                             (area.GetEdgeLength(1) + area.GetEdgeLength(3)) * 0.5f);
    placement.areaRect = RECTANGLE<float>(area.c0, size);
    if (const GUIWindow* deforming = window.GetFFDWindow()) {
        const FFD& grid = *deforming->GetFFD().GetFFD();
        placement.ffdReference = &deforming->GetState().cachedQuad;
        placement.ffdCounts = cml::vector2f(static_cast<float>(grid.GetControlPointsX()),
                                            static_cast<float>(grid.GetControlPointsY()));
    }
    return placement;
}

} // namespace Engine::GUIWindowPlacement
