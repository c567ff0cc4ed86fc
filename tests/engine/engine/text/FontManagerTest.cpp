#include "engine/engine/text/FontManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/error.h"

namespace {

std::shared_ptr<Engine::IFontFactory> Factory(const std::wstring& name)
{
    return std::make_shared<Engine::IFontFactory>(name);
}

} // namespace

TEST(FontManager, TheFirstFactoryIsTheDefaultAndTheNextInNameOrderFollowsIt)
{
    Engine::FontManager manager;
    EXPECT_EQ(manager.GetDefaultFontFactory(), nullptr);
    const auto first = Factory(L"M_FIRST");
    const auto later = Factory(L"Z_LATER");
    const auto earlierName = Factory(L"A_EARLIER_NAME");

    manager.AddFontFactory(first);
    manager.AddFontFactory(later);
    manager.AddFontFactory(earlierName);
    EXPECT_EQ(manager.GetDefaultFontFactory(), first);

    manager.RemoveFontFactory(later); // not the default: nothing changes
    EXPECT_EQ(manager.GetDefaultFontFactory(), first);
    manager.RemoveFontFactory(first);
    EXPECT_EQ(manager.GetDefaultFontFactory(), earlierName);
    manager.RemoveFontFactory(earlierName);
    EXPECT_EQ(manager.GetDefaultFontFactory(), nullptr);
}

TEST(FontManager, ASecondFactoryOfATakenNameThrowsAndChangesNothing)
{
    Engine::FontManager manager;
    const auto first = Factory(L"FreetypeFontFactory");
    manager.AddFontFactory(first);

    std::wstring message;
    try {
        manager.AddFontFactory(Factory(L"FreetypeFontFactory"));
    } catch (const Engine::error& failure) {
        message = failure.message;
    }
    EXPECT_EQ(message, L"FontFactory \"FreetypeFontFactory\" already registered!");
    EXPECT_EQ(manager.GetFontFactory(L"FreetypeFontFactory"), first);
    EXPECT_EQ(manager.GetDefaultFontFactory(), first);
}

TEST(FontManager, RemovingAFactoryThatIsNotRegisteredKeepsTheDefault)
{
    Engine::FontManager manager;
    const auto registered = Factory(L"FONTS");
    manager.AddFontFactory(registered);
    manager.RemoveFontFactory(Factory(L"FONTS")); // same name, another object
    manager.RemoveFontFactory(nullptr);
    EXPECT_EQ(manager.GetDefaultFontFactory(), registered);
}

TEST(FontManager, HasNoDefaultFontUntilTheFontFilesNameOne)
{
    Engine::FontManager manager;
    EXPECT_TRUE(manager.GetDefaultFont().expired());
}
