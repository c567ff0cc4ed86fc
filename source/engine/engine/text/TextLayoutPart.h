#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/text/TextLayoutGlyph.h"

namespace Engine {

// One run of a parsed text: a word (kind 0), a line break (1) or one blank (2), with the tag
// settings that were in force for it.
struct TextLayoutPart {
    std::wstring text;
    std::vector<TextLayoutGlyph> glyphs;
    bool colorSet = false;
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    bool offsetSet = false;
    cml::vector2f offset{0.0f, 0.0f};
    // Before placement (0, width, 0, 0); after it the glyph rectangles and the pen span.
    RECTANGLE<float> rect{0.0f, 0.0f, 0.0f, 0.0f};
    bool drawSet = false;
    bool draw = false;
    bool defaultVisible = true;
    // Line breaks before the run in the text.
    std::uint32_t sourceLine = 0;
    std::int32_t kind = TextLayoutGlyph::kWord;
    std::int32_t firstIndex = 0;
    std::int32_t lastIndex = 0;
    std::int32_t partNumber = 0;
    bool scaleSet = false;
    float scale = 1.0f;
    bool flagsSet = false;
    std::uint32_t flags = 0;
    bool fontSet = false;
    std::weak_ptr<IFont> font;

    bool IsVisible() const { return drawSet ? draw : defaultVisible; }
};

} // namespace Engine
