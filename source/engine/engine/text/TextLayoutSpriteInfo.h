#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// What one sprite of a style slot shows: the glyph it was painted from, or the cursor (-1s).
struct TextLayoutSpriteInfo {
    std::int32_t partNumber = -1;
    std::int32_t indexInPart = -1;
    std::int32_t runningNumber = -1;
    std::int32_t index = -1;
    std::uint16_t character = 0;
    std::wstring partText;
};

} // namespace Engine
