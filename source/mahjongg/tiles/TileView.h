#pragma once

#include "engine/engine/foundation/Cml.h"

namespace Mahjongg {

// How a tile drawer shows the board: the view scale and offset, the pivot that perspective
// enlarges each layer around, and the screen shift per layer. A tile at board position p on
// layer value v lies at pivot + (step x p + depthOffset x v - (pivot - offset) / scale) x scale
// x f(v), per axis, where step is the tile set's position step and f(v) = 1 + "SCALEMULTEBENE"
// x v with "USE_PERSPECTIVE" on, else 1.
struct TileView {
    cml::vector2f scale{1.0f, 1.0f};
    cml::vector2f offset{0.0f, 0.0f};
    cml::vector2f pivot{0.0f, 0.0f};
    cml::vector2f depthOffset{0.0f, 0.0f};
};

} // namespace Mahjongg
