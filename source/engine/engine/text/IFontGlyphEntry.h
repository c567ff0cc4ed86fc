#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/foundation/RECTANGLE.h"

namespace Engine {

class Texture2D;

// The record a font hands out for one character: where its image lies on a glyph page and how
// to place it. Made and cached by the font; callers only read it. Sizes are render pixels.
struct IFontGlyphEntry {
    std::uint16_t character = 0;
    // Horizontal pen advance.
    float advance = 0.0f;
    // The face's line height.
    float lineHeight = 0.0f;
    // False for a blank and for a character the face has no image of.
    bool hasImage = true;
    // The glyph page; empty when the glyph has no pixels there.
    std::shared_ptr<Texture2D> texture;
    // The glyph's pixels on the page, in page pixels (not normalised).
    RECTANGLE<float> texRect{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t width = 0;
    std::uint32_t height = 0;
    // 1, or the factor that brings an enlarged image back to render pixels.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // The image's top-left corner from the pen position (x) and from the top of the line (y).
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

} // namespace Engine
