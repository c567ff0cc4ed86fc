#include "engine/engine/core/StatisticsOverlay.h"

#include <sstream>

namespace Engine {

std::wstring StatisticsOverlay::ComposeText(const StatisticsValues& values, const std::wstring& extraText)
{
    const int page = values.page;
    const bool detailed = page == 1 || page == 2;
    std::wostringstream text;
    text << L"StatisticMode (F1): " << page << L"\n";
    text << L"RenderAPI: " << values.rendererName << L"\n";
    if (values.workersInUse) {
        text << L"FPS Update: " << values.updateFPS << L"\n";
        text << L"FPS Input: " << values.inputFPS << L"\n";
        text << L"FPS Render: " << values.renderFPS << L"\n";
    } else {
        text << L"FPS: " << values.renderFPS << L"\n";
    }
    if (page == 2) {
        text << L"  Draw Calls: " << values.drawCalls << L"  \n";
        text << L"  Sprites: " << values.sprites << L"  \n";
        text << L"  Quads: " << values.quads << L"  \n";
    }
    if (detailed) {
        text << L"WindowAPI: " << values.windowPlugin << L"\n";
        text << L"SoundAPI: " << values.soundPlugin << L"\n";
        text << L"KeyInputAPI: " << values.keyPlugin << L"\n";
        text << L"MouseInputAPI: " << values.mousePlugin << L"\n";
        text << L"JoyInputAPI: " << values.joyPlugin << L"\n";
    }
    if (detailed || values.debugPause) {
        text << L"Pause Menu (F2): " << (values.debugPause ? L"ON" : L"OFF");
        if (values.debugPause)
            text << L"   Step 1/30s (F3), Step (F4)";
        text << L"\n";
    }
    const bool scaled = values.timeFactor != 1.0;
    if (detailed || scaled) {
        text << L"Timefactor:" << values.timeFactor;
        if (scaled)
            text << L"   +10% (SHIFT-F3),-10% (SHIFT-F4), 100% (SHIFT-F2)";
        text << L"\n";
    }
    if (page == 2) {
        text << L"GUISystem: " << values.guiCaching << L"\n";
        text << L"  Drawn Windows: " << values.drawnWindows << L"  \n";
        text << L"  Updated Windows: " << values.updatedWindows << L"  \n";
    }
    if (detailed) {
        text << L"Cursorpos: " << values.cursorX << L" " << values.cursorY;
        if (page == 2) {
            text << L"  Resolution: " << values.displayMode.width << L"x" << values.displayMode.height << L"  ";
            text << L"  WindowSize: " << values.windowSize.width << L"x" << values.windowSize.height << L"  ";
        }
        text << L"\n" << extraText;
    }
    return text.str();
}

StatisticsLayout StatisticsOverlay::MakeLayout(const StatisticsValues& values, const std::wstring& extraText)
{
    StatisticsLayout layout;
    layout.text = ComposeText(values, extraText);
    layout.area = values.displayMode;
    layout.alignRight = values.cursorX < static_cast<float>(values.displayMode.width) / 2.0f;
    layout.showFFDMatrix = values.page == 2;
    return layout;
}

void StatisticsOverlay::DrawLayout(IRenderer&, const StatisticsLayout&) {}

} // namespace Engine
