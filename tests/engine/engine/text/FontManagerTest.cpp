/*
 * Tests how a font manager is filled from a font file, how it finds fonts, styles, resources and
 * factories by name, and what removing a factory takes with it; the last tests cover the settings
 * of a single font. A factory has to be registered before Load, because the manager has fonts made
 * through factories, here FixedFactory producing FixedFont objects. The default font and default
 * style are static and outlive a manager, so the fixture resets them. The tests that compare
 * messages create the LogCapture before the calls whose messages they expect.
 */
#include "engine/engine/text/FontManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixedFont.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using TextTest::FixedFactory;
using TextTest::FixedFont;
using TextTest::ParseFontNode;

// Each test starts without a default font or style of an earlier one.
class FontManagerTest : public ::testing::Test {
protected:
    FontManagerTest()
    {
        Engine::FontManager::SetDefaultFont({});
        Engine::FontManager::SetDefaultFontStyle(std::make_shared<Engine::FontStyle>());
    }

    // The first factory added also becomes the default one, and later ones leave that choice
    // alone. The returned pointer lets a test compare the factory or remove it.
    std::shared_ptr<FixedFactory> AddFactory(const std::wstring& name)
    {
        auto factory = std::make_shared<FixedFactory>(name);
        manager.AddFontFactory(factory);
        return factory;
    }

    // Declared before the manager, so it is constructed first and destroyed last.
    TestSupport::AllLogLevels levels;
    Engine::FontManager manager;
};

// Both fonts carry the alias SHARED, DEFAULT appears twice, SMALL asks for a TYPE nobody
// registered, and the factory NONE does not exist. The default font and style are given by alias,
// not by name. The spelling DEFAULT_FONTSYTLE is the key that gets read: the first test receives
// the default style through it.
constexpr const wchar_t* kFontFile = LR"(<FONTFILE DEFAULT_FONT="SMALLER" DEFAULT_FONTSYTLE="SHADOW_ALIAS" DEFAULT_FACTORY="FIXED">
    <FACTORYS><FONT_FACTORY NAME="FIXED"/><FONT_FACTORY NAME="NONE"/></FACTORYS>
    <FONTS>
        <FONT NAME="DEFAULT" FONT_NAME="DejaVu Sans" HEIGHT="18" WIDTH="9" ITALIC="1" SIZE="700" LINE_SPACING="1.5"
              SCALE_WITH_SCREEN="0"><NAME_ALIASES>"|NORMAL|" "|SHARED|"</NAME_ALIASES></FONT>
        <FONT NAME="SMALL" TYPE="UNKNOWN"><NAME_ALIASES>"|SMALLER|" "|SHARED|"</NAME_ALIASES></FONT>
        <FONT NAME="DEFAULT" HEIGHT="99"/>
    </FONTS>
    <FONTSTYLES>
        <FONTSTYLE NAME="SHADOW"><NAME_ALIASES>"|SHADOW_ALIAS|"</NAME_ALIASES><STYLE SLOT="0" RADIUS="2"/><STYLE SLOT="1"/></FONTSTYLE>
    </FONTSTYLES>
</FONTFILE>)";

// The captured messages of the font code only.
std::vector<std::wstring> FontMessages(const Engine::LogCapture& capture)
{
    // Keeps the exact comparisons below independent of messages from other code, such as those
    // starting with Engine::FontStyleLayer.
    std::vector<std::wstring> messages;
    for (std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::FontManager::") || message.starts_with(L"Engine::IFont::"))
            messages.push_back(std::move(message));
    }
    return messages;
}

} // namespace

TEST_F(FontManagerTest, AFontFileFillsFontsStylesAndTheDefaults)
{
    const auto factory = AddFactory(L"FIXED");
    // Load succeeds although one listed factory is not registered and one font name is repeated.
    EXPECT_TRUE(manager.Load(ParseFontNode(kFontFile)));
    // The FIXED entry reaches the registered factory once; the entry for NONE reaches no factory.
    EXPECT_EQ(factory->loads, 1);

    // The cast to the test's own class gives access to its count of Create calls.
    const auto font = std::dynamic_pointer_cast<FixedFont>(manager.GetFont(L"DEFAULT").lock());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFontName(), L"DejaVu Sans");
    EXPECT_EQ(font->GetHeightField(), 18u); // the second "DEFAULT" was refused
    EXPECT_EQ(font->GetWidthField(), 9u);
    EXPECT_TRUE(font->IsItalic());
    EXPECT_EQ(font->GetSize(), 700);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 1.5f);
    EXPECT_FALSE(font->GetScaleWithScreen());
    // One load moves the generation by one, however many settings it reads.
    EXPECT_EQ(font->GetGeneration(), 1u);
    EXPECT_EQ(font->creates, 1);
    EXPECT_EQ(font->GetFactory(), factory.get());

    const auto small = manager.GetFont(L"SMALL").lock();
    ASSERT_NE(small, nullptr); // an unknown TYPE takes the default factory
    // SMALL sets nothing but its name, type and aliases, so these are the defaults of a loaded
    // font. The line height of 20 is the one FixedFont sets in its constructor.
    EXPECT_EQ(small->GetFontName(), L"Arial");
    EXPECT_EQ(small->GetHeightField(), 15u);
    EXPECT_EQ(small->GetWidthField(), 0u);
    EXPECT_EQ(small->GetSize(), 400);
    EXPECT_FLOAT_EQ(small->GetLineHeight(), 20.0f);
    EXPECT_TRUE(small->GetScaleWithScreen());

    EXPECT_EQ(Engine::FontManager::GetDefaultFont().lock(), small); // through its alias
    const auto style = Engine::FontManager::GetDefaultFontStyle();
    // Two layers prove that the style came from the file, since the default style otherwise has
    // one layer.
    ASSERT_EQ(style->GetLayers().size(), 2u);
    // The pointers differ while the layers are equal, so a change to the manager's SHADOW does not
    // reach the default style.
    EXPECT_NE(style, manager.GetFontStyle(L"SHADOW")); // a copy
    EXPECT_TRUE(*style == *manager.GetFontStyle(L"SHADOW"));
}

TEST_F(FontManagerTest, LookupsGoByNameThenAliasInNameOrderThenTheDefault)
{
    AddFactory(L"FIXED");
    manager.Load(ParseFontNode(kFontFile));
    // SHARED fits both fonts, and DEFAULT sorts before SMALL. NOTHING fits neither, so it ends at
    // the default font, which the file sets to SMALL through the alias SMALLER.
    struct {
        const wchar_t* name;
        const wchar_t* font;
    } cases[] = {
        {L"DEFAULT", L"DEFAULT"}, {L"NORMAL", L"DEFAULT"}, {L"SHARED", L"DEFAULT"}, // sorts first
        {L"SMALLER", L"SMALL"},   {L"NOTHING", L"SMALL"},                            // the default font
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const auto font = manager.GetFont(c.name).lock();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetName(), c.font);
    }
    Engine::FontStyle copy;
    EXPECT_TRUE(manager.GetFontStyle(copy, L"SHADOW_ALIAS"));
    EXPECT_EQ(copy.GetLayers().size(), 2u);
    // This form reports an unknown name as false, while the form returning a pointer hands out the
    // default style and gives no sign of the miss.
    EXPECT_FALSE(manager.GetFontStyle(copy, L"NOTHING"));
    EXPECT_EQ(manager.GetFontStyle(L"NOTHING"), Engine::FontManager::GetDefaultFontStyle());
}

TEST_F(FontManagerTest, WithoutAnyDefaultFontAnUnknownNameFindsNothing)
{
    // Relies on the fixture having cleared the static default font; otherwise a font would be
    // found here.
    EXPECT_TRUE(manager.GetFont(L"NOTHING").expired());
    EXPECT_EQ(manager.GetFontResource(L"NOTHING"), nullptr);
    EXPECT_EQ(manager.GetFontFactory(L"NOTHING"), nullptr);
}

TEST_F(FontManagerTest, LoadingAFileTwiceAddsNothingAndKeepsTheSettings)
{
    AddFactory(L"FIXED");
    manager.Load(ParseFontNode(kFontFile));
    const auto first = manager.GetFont(L"DEFAULT").lock();
    // Marks the font, so that a second load which applied the file again would show as a height of
    // 18.
    first->SetHeight(30);
    manager.Load(ParseFontNode(kFontFile));
    // The file has three FONT elements but two names, and both loads together leave two fonts.
    EXPECT_EQ(manager.GetFonts().GetAll().size(), 2u);
    EXPECT_EQ(manager.GetFont(L"DEFAULT").lock(), first);
    EXPECT_EQ(first->GetHeightField(), 30u);
}

TEST_F(FontManagerTest, FactoryRegistrationIsLogged)
{
    Engine::LogCapture capture;
    const auto first = AddFactory(L"FIXED");
    AddFactory(L"OTHER");
    EXPECT_EQ(manager.GetDefaultFontFactory(), first);
    // Stays empty if nothing is thrown, so the comparison after the catch fails in that case too.
    std::wstring thrown;
    try {
        manager.AddFontFactory(std::make_shared<FixedFactory>(L"FIXED"));
    } catch (const Engine::error& failure) {
        thrown = failure.message;
    }
    EXPECT_EQ(thrown, L"IFontFactory FIXED already exists");
    // A null factory is refused with false and without a message, unlike a repeated name, which
    // throws. An unknown name for the default gives false, a message, and leaves the default as it
    // was.
    EXPECT_FALSE(manager.AddFontFactory(nullptr));
    EXPECT_FALSE(manager.SetDefaultFontFactory(L"NONE"));
    EXPECT_EQ(manager.GetDefaultFontFactory(), first);
    // The whole list is compared: adding OTHER must not bring a second "set!" line.
    EXPECT_EQ(FontMessages(capture),
              (std::vector<std::wstring>{
                  L"Engine::FontManager::AddFontFactory FIXED added!",
                  L"Engine::FontManager::SetDefaultFontFactory FIXED set!",
                  L"Engine::FontManager::AddFontFactory OTHER added!",
                  L"Engine::FontManager::SetDefaultFontFactory IFontFactory NONE does not exist!",
              }));
}

TEST_F(FontManagerTest, RemovingTheDefaultFactoryRemovesItsFontsAndLeavesNoDefault)
{
    const auto fixed = AddFactory(L"FIXED");
    const auto other = AddFactory(L"OTHER");
    manager.Load(ParseFontNode(kFontFile));
    // Gives the second factory a font of its own, so there is one that must survive the removal of
    // FIXED.
    manager.Load(ParseFontNode(LR"(<F><FONTS><FONT NAME="OTHERS" TYPE="OTHER"/></FONTS></F>)"));
    // Without this check the later expectation of an expired default font could pass for the wrong
    // reason.
    ASSERT_FALSE(Engine::FontManager::GetDefaultFont().expired());

    Engine::LogCapture capture;
    EXPECT_TRUE(manager.RemoveFontFactory(fixed));
    // Two messages are expected, the second because no default is left: OTHER is still registered
    // but does not move up.
    EXPECT_EQ(FontMessages(capture),
              (std::vector<std::wstring>{L"Engine::FontManager::RemoveFontFactory FIXED removed!",
                                         L"Engine::FontManager::RemoveFontFactory FIXED removed! -> No FontFactory assigned"}));
    EXPECT_EQ(manager.GetDefaultFontFactory(), nullptr);
    // The default font was SMALL, made by FIXED. The static default does not keep it alive, so it
    // expires when the manager lets go of it.
    EXPECT_TRUE(Engine::FontManager::GetDefaultFont().expired());
    ASSERT_EQ(manager.GetFonts().GetAll().size(), 1u);
    EXPECT_EQ(manager.GetFonts().GetAll().front()->GetName(), L"OTHERS");

    // Without a default factory only fonts of a registered TYPE are made.
    manager.Load(ParseFontNode(LR"(<F><FONTS><FONT NAME="A"/><FONT NAME="B" TYPE="OTHER"/></FONTS></F>)"));
    // The empty result also depends on the default font being gone, since an unknown name would
    // otherwise return that font.
    EXPECT_TRUE(manager.GetFont(L"A").expired());
    EXPECT_FALSE(manager.GetFont(L"B").expired());
    EXPECT_FALSE(manager.RemoveFontFactory(nullptr));
}

TEST_F(FontManagerTest, ResourcesKeepTheFirstOfANameAndSkipOnesWithoutName)
{
    Engine::LogCapture capture;
    manager.Load(ParseFontNode(LR"(<F><RESOURCES>
        <FONT_RESOURCE NAME="Face"/>
        <FONT_RESOURCE/>
        <FONT_RESOURCE NAME="Face"><FILE FILE_NAME="missing.ttf"/></FONT_RESOURCE>
    </RESOURCES></F>)"));
    // The first "Face" has no FILE, so the resource exists but holds nothing: no buffer, no
    // handle, no fonts.
    const auto resource = manager.GetFontResource(L"Face");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetBuffer(), nullptr);
    EXPECT_EQ(resource->GetHandle(), nullptr);
    EXPECT_EQ(resource->GetFontCount(), 0u);
    // Only the nameless entry leaves a font message; the repeated "Face" is passed over silently.
    EXPECT_EQ(FontMessages(capture),
              (std::vector<std::wstring>{L"Engine::FontManager::Load FONT_RESOURCE without NAME skipped"}));
}

TEST_F(FontManagerTest, TheDefaultStyleHasOneDefaultLayerWhateverTheManagers)
{
    // One fresh style is set and two managers are built after it. The count must still be one, so
    // building a manager must not add another layer to the shared default.
    Engine::FontManager::SetDefaultFontStyle(std::make_shared<Engine::FontStyle>());
    Engine::FontManager first;
    Engine::FontManager second;
    const auto style = Engine::FontManager::GetDefaultFontStyle();
    ASSERT_EQ(style->GetLayers().size(), 1u);
    EXPECT_TRUE(style->GetLayers().front() == Engine::FontStyleLayer());
}

TEST(IFont, LoadCountsAliasesAndBoundsTheSizes)
{
    TestSupport::AllLogLevels levels;
    FixedFactory factory(L"FIXED");
    FixedFont font(&factory, L"F");
    font.LoadFont(ParseFontNode(LR"(<FONT><NAME_ALIASES>"|A|" "|B|"</NAME_ALIASES></FONT>)"));
    Engine::LogCapture capture;
    // Returns the number of aliases in this call, 1, although the font has three by now: aliases
    // add up over several loads.
    EXPECT_EQ(font.LoadFont(ParseFontNode(LR"(<FONT HEIGHT="100000" WIDTH="-4"><NAME_ALIASES>"|C|"</NAME_ALIASES></FONT>)")), 1);
    EXPECT_EQ(font.GetAliases(), (std::set<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(font.GetHeightField(), Engine::IFont::kMaxSize);
    EXPECT_EQ(font.GetWidthField(), 0u);
    // Two loads, two generations; cutting a size does not count extra.
    EXPECT_EQ(font.GetGeneration(), 2u);
    EXPECT_EQ(FontMessages(capture),
              (std::vector<std::wstring>{L"Engine::IFont::Load F: HEIGHT 100000 cut to 512",
                                         L"Engine::IFont::Load F: WIDTH -4 cut to 0"}));
}

TEST(IFont, SettersMoveTheGenerationExceptSizeAndSpacing)
{
    FixedFactory factory(L"FIXED");
    FixedFont font(&factory, L"F");
    font.SetHeight(15); // unchanged, still counted
    EXPECT_EQ(font.GetGeneration(), 1u);
    // SetHeight replaces the line height of 20 that FixedFont started with.
    EXPECT_FLOAT_EQ(font.GetLineHeight(), 15.0f);
    font.SetWidth(3);
    font.SetFontName(L"Other");
    // Three setters, three steps: height, width and name.
    EXPECT_EQ(font.GetGeneration(), 3u);
    font.SetSize(1);
    font.SetLineSpacing(2.0f);
    EXPECT_EQ(font.GetGeneration(), 3u);
}

TEST(IFont, ScreenScalingCutsToWholePixelsOfTheReferenceScreen)
{
    // The reference height is 768: 15 x 1080 / 768 = 21.09 gives 21, and 20 x 600 / 768 = 15.6
    // gives 15. The ratio is applied after the cut, so 15 at 0.5 stays 7.5. Without scaling the
    // screen is ignored, even 0 x 0, and with scaling a zero width or height gives 0.
    struct {
        std::uint32_t field;
        bool scaled;
        std::int32_t width;
        std::int32_t height;
        float ratio;
        float expected;
    } cases[] = {
        {15, false, 1920, 1080, 1.0f, 15.0f}, {15, true, 1920, 1080, 1.0f, 21.0f}, // 21.09 cut
        {20, true, 800, 600, 1.0f, 15.0f},    {15, true, 1024, 768, 1.0f, 15.0f},
        {15, true, 1024, 768, 0.5f, 7.5f},    {15, false, 0, 0, 2.0f, 30.0f},
        {15, true, 0, 768, 1.0f, 0.0f},       {15, true, 1024, 0, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.scaled << " " << c.width << "x" << c.height);
        EXPECT_FLOAT_EQ(Engine::IFont::ScaleToScreen(c.field, c.scaled, c.width, c.height, c.ratio), c.expected);
    }
}
