/*
 * Checks the adapter mode and its fullscreen extension, which adds a window size, a physical size
 * and the ratios between them. Attributes are loaded from nodes built by hand or by Save, and the
 * results are compared field by field. The central rule is the dependency: it decides whether
 * setting the window or the render size moves the other, is ignored, or stands alone. The physical
 * size is kept out of both that coupling and the stored form.
 */
#include "engine/engine/rendering/DisplayMode.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"

namespace {

using Engine::DisplayMode;
using Engine::DisplayModeFullscreen;
using Engine::RendererWindowDependency;
using Engine::TextureFormat;
using Engine::XML::Attribute;
using Engine::XML::Node;

// Attributes are added in the order listed, so a test can choose the order in which a node holds
// them.
Node NodeWith(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes)
{
    Node node(L"MODE");
    for (const auto& [key, text] : attributes)
        node.AddAttribute(Attribute(key, std::wstring(text)));
    return node;
}

TEST(DisplayMode, DefaultsAndNameTables)
{
    const DisplayModeFullscreen mode;
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.height, 768);
    EXPECT_EQ(mode.format, TextureFormat::UNKNOWN);
    EXPECT_EQ(mode.refreshRate, 0.0);
    EXPECT_TRUE(mode.fullscreen);
    EXPECT_EQ(mode.dependency, RendererWindowDependency::SYNC);
    // The numeric values are pinned along with the names, so inserting a format ahead of these
    // would fail here.
    EXPECT_EQ(TextureFormat::UNKNOWN, 14);
    EXPECT_EQ(TextureFormat::DEFAULT, 15);
    EXPECT_EQ(TextureFormat::ToString(TextureFormat::A8_U), L"A8_U");
    EXPECT_EQ(TextureFormat::FromString(L"D24S8_U"), TextureFormat::D24S8_U);
    EXPECT_EQ(RendererWindowDependency::FromString(L"W_TAKE_R"), 2);
    EXPECT_EQ(Engine::DisplayModeKey::ToString(2), L"REFRESH_RATE");
}

TEST(DisplayMode, ResolutionTextForms)
{
    // A single number counts for both sides, and an empty text gives 0 x 0 instead of leaving the
    // default 1024 x 768.
    const struct {
        const wchar_t* text;
        int width;
        int height;
    } cases[] = {{L"800 600", 800, 600}, {L"800", 800, 800}, {L"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "RESOLUTION \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        DisplayMode mode;
        mode.Load(NodeWith({{L"RESOLUTION", c.text}}));
        EXPECT_EQ(mode.width, c.width);
        EXPECT_EQ(mode.height, c.height);
        EXPECT_EQ(mode.format, TextureFormat::UNKNOWN);
    }
}

TEST(DisplayModeFullscreen, LoadRecomputesRatiosAndKeepsThePhysicalSize)
{
    DisplayModeFullscreen mode;
    mode.SetPhysicalWindowSize(640, 480);
    // The window size is listed before the resolution, yet the ratios must use both new values:
    // 800 / 1024 and 600 / 768 are 0.78125, and 1024 / 800 is 1.28. The physical size set earlier
    // survives, giving 640 / 1024 = 0.625.
    mode.Load(NodeWith({{L"WINDOW_SIZE", L"800 600"}, {L"RESOLUTION", L"1024 768"}}));
    EXPECT_FLOAT_EQ(mode.windowToRenderX, 0.78125f);
    EXPECT_FLOAT_EQ(mode.windowToRenderY, 0.78125f);
    EXPECT_FLOAT_EQ(mode.renderToWindowX, 1.28f);
    EXPECT_EQ(mode.physicalWidth, 640);
    EXPECT_FLOAT_EQ(mode.physicalToRenderX, 0.625f);
}

TEST(DisplayModeFullscreen, SizesFollowEachOtherByTheDependency)
{
    // Every case starts at 1024 x 768 for both sizes and asks for a 1280 x 720 window. Under
    // W_TAKE_R the window follows the render size, so the request has no effect; under NONE the
    // window alone changes.
    const struct {
        RendererWindowDependency::Enumeration dependency;
        int windowW, windowH, renderW, renderH;
    } windowCases[] = {
        {RendererWindowDependency::SYNC, 1280, 720, 1280, 720},
        {RendererWindowDependency::W_TAKE_R, 1024, 768, 1024, 768},
        {RendererWindowDependency::R_TAKE_W, 1280, 720, 1280, 720},
        {RendererWindowDependency::NONE, 1280, 720, 1024, 768},
    };
    for (const auto& c : windowCases) {
        SCOPED_TRACE(testing::Message() << "SetWindowSize under " << c.dependency);
        DisplayModeFullscreen mode;
        mode.dependency = c.dependency;
        mode.SetWindowSize(1280, 720);
        EXPECT_EQ(mode.windowWidth, c.windowW);
        EXPECT_EQ(mode.windowHeight, c.windowH);
        EXPECT_EQ(mode.width, c.renderW);
        EXPECT_EQ(mode.height, c.renderH);
        // Under NONE this is 1280 / 1024 = 1.25; in the other cases both sizes agree and the ratio
        // is 1.
        EXPECT_FLOAT_EQ(mode.windowToRenderX, static_cast<float>(c.windowW) / static_cast<float>(c.renderW));
        EXPECT_EQ(mode.physicalWidth, 1024);
    }
    // The mirror image: a render size of 1280 x 720 is requested, and now R_TAKE_W is the case
    // where nothing moves.
    const struct {
        RendererWindowDependency::Enumeration dependency;
        int windowW, renderW;
    } renderCases[] = {
        {RendererWindowDependency::SYNC, 1280, 1280},
        {RendererWindowDependency::W_TAKE_R, 1280, 1280},
        {RendererWindowDependency::R_TAKE_W, 1024, 1024},
        {RendererWindowDependency::NONE, 1024, 1280},
    };
    for (const auto& c : renderCases) {
        SCOPED_TRACE(testing::Message() << "SetRenderResolution under " << c.dependency);
        DisplayModeFullscreen mode;
        mode.dependency = c.dependency;
        mode.SetRenderResolution(1280, 720);
        EXPECT_EQ(mode.windowWidth, c.windowW);
        EXPECT_EQ(mode.width, c.renderW);
    }
}

TEST(DisplayModeFullscreen, SaveAndLoadRestoreAllButThePhysicalSize)
{
    DisplayModeFullscreen saved;
    // Must come before the sizes. In the default SYNC the later SetWindowSize would pull the
    // render size to 1280 x 720 as well.
    saved.dependency = RendererWindowDependency::NONE;
    saved.SetRenderResolution(1600, 900);
    saved.SetWindowSize(1280, 720);
    saved.SetPhysicalWindowSize(1270, 710);
    saved.format = TextureFormat::XRGB8_U;
    saved.refreshRate = 59.94;
    saved.fullscreen = false;

    Node node(L"ACTUAL_MODE");
    saved.Save(node);
    // Stops the test on a mismatch, because the loop below indexes six attributes.
    ASSERT_EQ(node.GetAttributes().size(), 6u);
    const wchar_t* order[] = {L"RESOLUTION", L"FORMAT", L"REFRESH_RATE", L"WINDOW_SIZE", L"FULLSCREEN",
                              L"RENDERER_WINDOW_DEPEDENCY"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(node.GetAttributes()[i].GetName(), order[i]);
    // The format is stored by name, not by its number.
    EXPECT_EQ(node.FindAttribute(L"FORMAT")->GetText(), L"XRGB8_U");

    DisplayModeFullscreen loaded;
    loaded.Load(node);
    EXPECT_TRUE(loaded.SameMode(saved));
    EXPECT_EQ(loaded.windowWidth, 1280);
    EXPECT_EQ(loaded.windowHeight, 720);
    EXPECT_FALSE(loaded.fullscreen);
    EXPECT_EQ(loaded.dependency, RendererWindowDependency::NONE);
    // The loaded object still has its own default here, not the saved 1270 x 710.
    EXPECT_EQ(loaded.physicalWidth, 1024);
    EXPECT_EQ(loaded.physicalHeight, 768);

    // Through the base the clone is the adapter mode alone.
    const auto clone = saved.Clone();
    // The copy has the base type only, so window size, fullscreen and dependency are not carried
    // along, while SameMode still holds.
    EXPECT_EQ(dynamic_cast<DisplayModeFullscreen*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->SameMode(saved));
    // Searches for the block within the description, so other text may stand before or after it.
    EXPECT_NE(saved.GetDescription().find(L"Resolution: 1600x900\nFormat: XRGB8_U\nRefreshRate: 59.94\nWindowSize: "
                                          L"1280x720\nWindowSizePhysical: 1270x710\nFullscreen: 0"),
              std::wstring::npos);
}

} // namespace
