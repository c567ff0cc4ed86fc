#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/rendering/DisplayMode.h"

namespace Engine {

class IRenderer;

// Everything the debug statistics overlay shows, gathered once per drawing.
struct StatisticsValues {
    int page = 0; // 0, 1 or 2 (F1)
    std::wstring rendererName;
    bool workersInUse = false;
    float updateFPS = 0.0f;
    float inputFPS = 0.0f;
    float renderFPS = 0.0f;
    std::int32_t drawCalls = 0;
    std::int32_t sprites = 0;
    std::int32_t quads = 0;
    std::wstring windowPlugin;
    std::wstring soundPlugin;
    std::wstring keyPlugin;
    std::wstring mousePlugin;
    std::wstring joyPlugin;
    bool debugPause = false;
    double timeFactor = 1.0;
    std::wstring guiCaching;
    std::int32_t drawnWindows = 0;
    std::int32_t updatedWindows = 0;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    DisplayMode displayMode;
    DisplayMode windowSize;
};

// The overlay's text as it is laid out over the screen.
struct StatisticsLayout {
    std::wstring text;
    // The layout rectangle: from (0, 0) to the display mode's size.
    DisplayMode area;
    // Right-aligned while the cursor is on the left half, so the text keeps away from it.
    bool alignRight = false;
    // The free-form deformation matrix texture goes into (0, 0)-(128, 128) on page 2.
    bool showFFDMatrix = false;
    std::uint32_t colour = 0xFF00FFFF; // ARGB, opaque cyan
};

class StatisticsOverlay {
public:
    // Line by line, each ending in a line end; the caller's extra text follows unchanged on
    // pages 1 and 2 and is left out on page 0. Numbers as a wide stream writes them.
    static std::wstring ComposeText(const StatisticsValues& values, const std::wstring& extraText);
    static StatisticsLayout MakeLayout(const StatisticsValues& values, const std::wstring& extraText);

    // Draws the layout with the renderer's sprite interface in the font manager's default font
    // under plain sprite parameters (no flags, white), the deformation matrix texture first when
    // asked for and usable, then flushes the batch and restores the sprite parameters. Without a
    // default font nothing is drawn. Runs on the render loop only.
    static void DrawLayout(IRenderer& renderer, const StatisticsLayout& layout);
};

} // namespace Engine
