#include "engine/engine/core/StatisticsOverlay.h"

#include <sstream>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/rendering/FFD.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/rendering/SharedTexture.h"
#include "engine/engine/rendering/SpriteDesc.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/TextAlign.h"
#include "engine/engine/text/TextLayout.h"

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

namespace {

constexpr float kMatrixSquare = 128.0f;

void DrawMatrixTexture(ISprite& sprite)
{
    const std::shared_ptr<SharedTexture>& shared = FFD::GetSharedMatrixTexture();
    const std::shared_ptr<Texture2D> texture = shared ? shared->GetTexture().lock() : nullptr;
    if (!texture)
        return;
    const cml::vector2i& size = texture->GetUsedSize();
    if (size[0] <= 0 || size[1] <= 0)
        return;
    const RECTANGLE<float> source(0.0f, 0.0f, static_cast<float>(size[0]), static_cast<float>(size[1]));
    const cml::vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    sprite.AddSprite(SpriteDesc(cml::vector2f(0.0f, 0.0f),
                                cml::vector2f(kMatrixSquare / static_cast<float>(size[0]),
                                              kMatrixSquare / static_cast<float>(size[1])),
                                &source, 0.0f, cml::vector2f(0.0f, 0.0f), cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f), zero,
                                zero, cml::vector2f(0.0f, 0.0f), texture));
}

} // namespace

void StatisticsOverlay::DrawLayout(IRenderer& renderer, const StatisticsLayout& layout)
{
    ISprite* sprite = renderer.GetSprite();
    if (!sprite)
        return;
    const SpriteParam saved = sprite->GetSpriteParam();
    sprite->SetSpriteParam(SpriteParam(0, 0, cml::vector4f(1.0f, 1.0f, 1.0f, 1.0f)));

    // Made per frame: a layout kept beyond the frame would keep its glyph pages beyond the renderer.
    TextLayout text(layout.text,
                    RECTANGLE<float>(0.0f, 0.0f, static_cast<float>(layout.area.width),
                                     static_cast<float>(layout.area.height)),
                    layout.alignRight ? static_cast<std::uint32_t>(TextAlign::RIGHT) : 0u);
    if (layout.showFFDMatrix && FFD::CanUseMatrixTexture())
        DrawMatrixTexture(*sprite);
    text.SetColor(ColorFromARGB(layout.colour));
    text.SetFont(FontManager::GetDefaultFont().lock());
    text.Draw(*sprite);
    sprite->Flush();
    sprite->SetSpriteParam(saved);
}

} // namespace Engine
