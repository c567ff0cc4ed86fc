#pragma once
// The FreeType factory in the engine's font manager with DejaVu Sans as the font resource "DejaVu
// Sans", drawing into CPU textures of a renderer installed in the engine's display; both undone
// when it goes. Fonts of the factory must go first: the factory holds their FreeType library.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/plugins/fontplugin/FTFont.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "support/RecordingSprite.h"
#include "support/SystemFonts.h"

namespace FontPluginTest {

struct DejaVuFonts {
    DejaVuFonts()
        : renderer(std::make_shared<TestSupport::SpriteRenderer>())
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        engine.GetDisplay()->InstallRenderer(renderer);
        manager = engine.GetFontManager();
        factory = std::make_shared<Font::FreetypeFontFactory>();
        manager->AddFontFactory(factory);
        TestSupport::AddDejaVuFace(*manager, L"DejaVu Sans", "DejaVuSans.ttf");
    }
    ~DejaVuFonts()
    {
        manager->RemoveFontFactory(factory);
        factory.reset();
        Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(renderer);
    }
    DejaVuFonts(const DejaVuFonts&) = delete;
    DejaVuFonts& operator=(const DejaVuFonts&) = delete;

    // A created font of that face at that height (pixels; the display is 1024 x 768).
    std::shared_ptr<Font::FTFont> MakeFont(std::uint32_t height, const std::wstring& face = L"DejaVu Sans",
                                           const std::wstring& name = L"F")
    {
        std::shared_ptr<Font::FTFont> font(static_cast<Font::FTFont*>(factory->CreateFont(name)));
        font->SetFontName(face);
        font->SetHeight(height);
        font->Create();
        return font;
    }

    std::shared_ptr<TestSupport::SpriteRenderer> renderer;
    Engine::FontManager* manager = nullptr;
    std::shared_ptr<Font::FreetypeFontFactory> factory;
};

} // namespace FontPluginTest
