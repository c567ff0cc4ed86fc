#pragma once
// Font plug-in tests on DejaVu Sans (DejaVuFonts.h), and the alpha of a glyph page's pixel.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/plugins/fontplugin/DejaVuFonts.h"
#include "engine/plugins/fontplugin/FTFont.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "support/RecordingSprite.h"
#include "support/SystemFonts.h"

namespace FontPluginTest {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontPluginFixture : public ::testing::Test, public DejaVuFonts {
protected:
    static float Alpha(Engine::Texture2D& page, float x, float y)
    {
        Engine::Texture2D::Color color(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(page.ReadPixel(color, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
        return color[3];
    }
};

} // namespace FontPluginTest
