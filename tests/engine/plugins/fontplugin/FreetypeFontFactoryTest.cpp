#include "engine/plugins/fontplugin/FreetypeFontFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine/text/FontManager.h"

TEST(FreetypeFontFactory, BecomesTheDefaultFactoryOfAnEmptyFontManager)
{
    Engine::FontManager manager;
    auto factory = std::make_shared<Font::FreetypeFontFactory>();
    manager.AddFontFactory(factory);
    EXPECT_EQ(manager.GetDefaultFontFactory(), factory);
    EXPECT_EQ(manager.GetFontFactory(L"FreetypeFontFactory"), factory);
    manager.RemoveFontFactory(factory);
    EXPECT_EQ(manager.GetDefaultFontFactory(), nullptr);
}
