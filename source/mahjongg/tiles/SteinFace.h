#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/rendering/SpritePlacement.h"

namespace Engine {
class Texture2D;
}

namespace Mahjongg {

class BoardPosition;
class Stein;
class SteinDrawer;

// One textured sprite of a tile or a board place, with the depth it lies at: the tile drawer
// collects the faces of a board, sorts them with DrawsBefore into painter's order and draws
// them. The drawer shows a face in its alternative colour (blocked tiles) while
// "SHOW_NOT_MOVEABLE" is on, else in its normal colour.
struct SteinFace {
    enum Kind : std::int32_t {
        PLAIN = 0,   // face picture, precap, neutral face
        SLICE = 1,   // a slice of the body
        SHADOW = 2,
        MARK = 3,    // selection overlay
        HOVER = 4,   // hover overlay
        TIP = 5,     // hint overlay
    };

    // Painter's order: the lower depth first; at equal depth the larger secondary order value
    // first. Sort stably: overlays share their face's depth and follow it as they were made.
    static bool DrawsBefore(const SteinFace& a, const SteinFace& b)
    {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.secondaryOrder > b.secondaryOrder;
    }

    // Screen position and size, turned by the pose's rotation around the middle
    // (RELATIV_TO_SIZE).
    Engine::SpritePlacement placement;
    cml::vector4f normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    cml::vector4f alternativeColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Empty draws nothing: a texture the tile set does not name, a kind without a precap.
    std::weak_ptr<Engine::Texture2D> texture;
    // The layer value the face lies at.
    float depth = 0.0f;
    bool belongsToTile = false;
    Stein* tile = nullptr;
    BoardPosition* place = nullptr;
    std::int32_t kind = PLAIN;
    // Free by the current pose and by the final pose (nothing on top, a side open); places are
    // always free.
    bool free = true;
    bool freeAtTarget = true;
    float secondaryOrder = 0.0f;
    // The drawer that asked for the face.
    const SteinDrawer* drawer = nullptr;
};

} // namespace Mahjongg
