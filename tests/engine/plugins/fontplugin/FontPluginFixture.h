#pragma once
// The FreeType factory in the engine's font manager with DejaVu Sans as the font resource "DejaVu
// Sans", drawing into CPU textures of a renderer installed in the engine's display.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/plugins/fontplugin/FTFont.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "support/RecordingSprite.h"
#include "support/SystemFonts.h"

namespace FontPluginTest {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontPluginFixture : public ::testing::Test {
protected:
    FontPluginFixture()
        : renderer(std::make_shared<TestSupport::SpriteRenderer>())
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        engine.GetDisplay()->InstallRenderer(renderer);
        manager = engine.GetFontManager();
        factory = std::make_shared<Font::FreetypeFontFactory>();
        manager->AddFontFactory(factory);
        TestSupport::AddDejaVuFace(*manager, L"DejaVu Sans", "DejaVuSans.ttf");
    }
    ~FontPluginFixture() override
    {
        manager->RemoveFontFactory(factory);
        factory.reset();
        Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(renderer);
    }

    // A created font of DejaVu Sans at that height (pixels; the display is 1024 x 768).
    std::shared_ptr<Font::FTFont> MakeFont(std::uint32_t height, const std::wstring& face = L"DejaVu Sans",
                                           const std::wstring& name = L"F")
    {
        std::shared_ptr<Font::FTFont> font(static_cast<Font::FTFont*>(factory->CreateFont(name)));
        font->SetFontName(face);
        font->SetHeight(height);
        font->Create();
        return font;
    }

    static float Alpha(Engine::Texture2D& page, float x, float y)
    {
        Engine::Texture2D::Color color(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(page.ReadPixel(color, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
        return color[3];
    }

    std::shared_ptr<TestSupport::SpriteRenderer> renderer;
    Engine::FontManager* manager = nullptr;
    std::shared_ptr<Font::FreetypeFontFactory> factory;
};

} // namespace FontPluginTest
