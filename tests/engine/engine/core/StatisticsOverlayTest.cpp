#include "engine/engine/core/StatisticsOverlay.h"

#include <gtest/gtest.h>

namespace {

using Engine::StatisticsOverlay;
using Engine::StatisticsValues;

StatisticsValues Quiet(int page)
{
    StatisticsValues values;
    values.page = page;
    values.rendererName = L"D3D9Renderer";
    values.renderFPS = 59.5f;
    values.updateFPS = 120.0f;
    values.inputFPS = 1000.25f;
    values.drawCalls = 12;
    values.sprites = 34;
    values.quads = 56;
    values.windowPlugin = L"WinDesktop";
    values.soundPlugin = L"OpenAL";
    values.keyPlugin = L"WinKeyInput";
    values.mousePlugin = L"WinMouseInput";
    values.joyPlugin = L"NullJoyInput";
    values.guiCaching = L"GUI Caching off!";
    values.drawnWindows = 7;
    values.updatedWindows = 9;
    values.cursorX = 100.5f;
    values.cursorY = 20.0f;
    values.displayMode = {1024, 768};
    values.windowSize = {800, 600};
    return values;
}

TEST(StatisticsOverlay, LinesByPageAndState)
{
    StatisticsValues page0 = Quiet(0);
    StatisticsValues page0Workers = Quiet(0);
    page0Workers.workersInUse = true;
    StatisticsValues page0Paused = Quiet(0);
    page0Paused.debugPause = true;
    page0Paused.timeFactor = static_cast<double>(1.1f) * static_cast<double>(1.1f);

    struct {
        const char* what;
        StatisticsValues values;
        const wchar_t* text;
    } cases[] = {
        {"page 0 quiet", page0, L"StatisticMode (F1): 0\nRenderAPI: D3D9Renderer\nFPS: 59.5\n"},
        {"page 0 on workers", page0Workers,
         L"StatisticMode (F1): 0\nRenderAPI: D3D9Renderer\nFPS Update: 120\nFPS Input: 1000.25\nFPS Render: 59.5\n"},
        {"page 0 paused and faster", page0Paused,
         L"StatisticMode (F1): 0\nRenderAPI: D3D9Renderer\nFPS: 59.5\n"
         L"Pause Menu (F2): ON   Step 1/30s (F3), Step (F4)\n"
         L"Timefactor:1.21   +10% (SHIFT-F3),-10% (SHIFT-F4), 100% (SHIFT-F2)\n"},
        {"page 1", Quiet(1),
         L"StatisticMode (F1): 1\nRenderAPI: D3D9Renderer\nFPS: 59.5\n"
         L"WindowAPI: WinDesktop\nSoundAPI: OpenAL\nKeyInputAPI: WinKeyInput\nMouseInputAPI: WinMouseInput\n"
         L"JoyInputAPI: NullJoyInput\nPause Menu (F2): OFF\nTimefactor:1\nCursorpos: 100.5 20\nGame line"},
        {"page 2", Quiet(2),
         L"StatisticMode (F1): 2\nRenderAPI: D3D9Renderer\nFPS: 59.5\n"
         L"  Draw Calls: 12  \n  Sprites: 34  \n  Quads: 56  \n"
         L"WindowAPI: WinDesktop\nSoundAPI: OpenAL\nKeyInputAPI: WinKeyInput\nMouseInputAPI: WinMouseInput\n"
         L"JoyInputAPI: NullJoyInput\nPause Menu (F2): OFF\nTimefactor:1\n"
         L"GUISystem: GUI Caching off!\n  Drawn Windows: 7  \n  Updated Windows: 9  \n"
         L"Cursorpos: 100.5 20  Resolution: 1024x768    WindowSize: 800x600  \nGame line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StatisticsOverlay::ComposeText(c.values, L"Game line"), c.text);
    }
}

TEST(StatisticsOverlay, LayoutKeepsAwayFromTheCursor)
{
    struct {
        float cursorX;
        int page;
        bool alignRight;
        bool matrix;
    } cases[] = {
        {0.0f, 0, true, false},
        {511.9f, 1, true, false},
        {512.0f, 2, false, true},
        {1023.0f, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursorX);
        StatisticsValues values = Quiet(c.page);
        values.cursorX = c.cursorX;
        const Engine::StatisticsLayout layout = StatisticsOverlay::MakeLayout(values, L"");
        EXPECT_EQ(layout.alignRight, c.alignRight);
        EXPECT_EQ(layout.showFFDMatrix, c.matrix);
        EXPECT_EQ(layout.area, (Engine::DisplayMode{1024, 768}));
        EXPECT_EQ(layout.colour, 0xFF00FFFFu);
        EXPECT_EQ(layout.text, StatisticsOverlay::ComposeText(values, L""));
    }
}

} // namespace
