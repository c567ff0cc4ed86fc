#pragma once

#include <cstdint>

namespace Engine {

// A size in pixels: a display mode, a render resolution or a window size.
struct DisplayMode {
    std::uint32_t width = 800;
    std::uint32_t height = 600;

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

} // namespace Engine
