#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/RECTANGLE.h"

namespace Engine {

class IFont;
struct IFontGlyphEntry;

// One character of a laid-out text (and, as the same record, the text-entry cursor): the
// settings it inherits from its part, its font's glyph record and where its image goes.
struct TextLayoutGlyph {
    // Kinds of glyphs and parts.
    static constexpr std::int32_t kWord = 0;
    static constexpr std::int32_t kLineBreak = 1;
    static constexpr std::int32_t kBlank = 2;
    static constexpr std::int32_t kCursor = 3;

    std::uint16_t character = 0;
    bool colorSet = false;
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    bool offsetSet = false;
    cml::vector2f offset{0.0f, 0.0f};
    // Where the image goes on screen.
    RECTANGLE<float> rect{0.0f, 0.0f, 0.0f, 0.0f};
    bool drawSet = false;
    bool draw = false;
    bool defaultVisible = true;
    std::int32_t kind = kWord;
    // Empty when the font is gone or hands out no record: the glyph takes no room.
    std::shared_ptr<IFontGlyphEntry> entry;
    RECTANGLE<float> sourceRect{0.0f, 0.0f, 0.0f, 0.0f};
    // Position in the tagged text; for the cursor the cursor position.
    std::int32_t index = 0;
    std::int32_t indexInPart = 0;
    std::int32_t runningNumber = 0;
    bool scaleSet = false;
    float scale = 1.0f;
    bool flagsSet = false;
    std::uint32_t flags = 0;
    bool fontSet = false;
    std::weak_ptr<IFont> font;
    float lineHeight = 0.0f;

    bool IsVisible() const { return drawSet ? draw : defaultVisible; }
};

} // namespace Engine
