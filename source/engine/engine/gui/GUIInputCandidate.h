#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine/foundation/POLYGON.h"

namespace Engine {

class GUIWindow;

// A window that keyboard or controller navigation may make the input window.
struct GUIInputCandidate {
    std::shared_ptr<GUIWindow> window;
    // The index of each window from the top-level list down to this one, each counted from the
    // front of its list: 0 is the list's last entry, the window drawn last.
    std::vector<std::int32_t> path;
    // The window's cached quad clipped to what its ancestors let show.
    POLYGON<float> visiblePart;
    // Visible area over quad area, 0 to 1; 0 for a quad without area.
    float visibleFraction = 0.0f;
};

} // namespace Engine
