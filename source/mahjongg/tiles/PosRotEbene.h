#pragma once

namespace Mahjongg {

// The pose of a tile or a board place: board grid position, layer, turn in degrees, opacity
// (0: not drawn) and size factor. A new tile's pose is (its x, its y, its layer, 0, 1, 1).
struct PosRotEbene {
    float x = 0.0f;
    float y = 0.0f;
    float ebene = 0.0f;
    float rotation = 0.0f;
    float alpha = 1.0f;
    float scale = 1.0f;

    // All six values equal.
    bool operator==(const PosRotEbene&) const = default;

    // (1 - t) x from + t x to, value by value.
    static PosRotEbene Blend(const PosRotEbene& from, const PosRotEbene& to, float t)
    {
        const float keep = 1.0f - t;
        return {keep * from.x + t * to.x,         keep * from.y + t * to.y,
                keep * from.ebene + t * to.ebene, keep * from.rotation + t * to.rotation,
                keep * from.alpha + t * to.alpha, keep * from.scale + t * to.scale};
    }
};

} // namespace Mahjongg
