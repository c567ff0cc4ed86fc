/*
 * Pins down how DisplayBaseParams starts out, fills itself from a DISPLAY node and writes itself
 * back. The round trip saves changed settings into a node and loads that node into a fresh object,
 * so both directions have to agree on names and structure. Partial sections then show that
 * whatever the XML leaves out keeps its default. The last two tests register window blocks, which
 * share the section with the settings and take part in Load and Save only while registered and
 * alive.
 */
#include "engine/engine/rendering/DisplayBaseParams.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/rendering/IWindowParams.h"
#include "support/MakeNode.h"

namespace {

using Engine::DisplayBaseParams;
using Engine::TextureFormat;
using Engine::XML::Node;
using Size = DisplayBaseParams::Size;

using TestSupport::ParseNode;

// A window block reduced to one string, so a test can see from title alone whether a Load reached
// it. The name given to the base class is the name of the child node that the block is loaded from
// and saved to.
class RecordingWindowParams : public Engine::IWindowParams {
public:
    RecordingWindowParams()
        : IWindowParams(L"WINDOW_PARAMS")
    {
    }
    bool Load(const Node& node) override
    {
        node.GetAttribute(title, L"TITLE");
        return true;
    }
    void Save(Node& node) const override { node.AddAttribute(Engine::XML::Attribute(L"TITLE", title)); }
    std::wstring title;
};

TEST(DisplayBaseParams, Defaults)
{
    const DisplayBaseParams params;
    EXPECT_EQ(params.resToUse, (std::vector<Size>{{1024, 768}, {1280, 700}, {1600, 900}, {1680, 1050}, {1920, 1080},
                                                  {1920, 1200}}));
    EXPECT_TRUE(params.resToAvoid.empty());
    // Length and both ends are checked, so a swap among the three middle formats would go
    // unnoticed here.
    EXPECT_EQ(params.formatOrder.size(), 5u);
    EXPECT_EQ(params.formatOrder.front(), TextureFormat::ARGB8_U);
    EXPECT_EQ(params.formatOrder.back(), TextureFormat::BGRA8_U);
    EXPECT_EQ(params.depthStencilFormat, TextureFormat::D24S8_U);
    EXPECT_EQ(params.maxWindowSize, (Size{32768, 32768}));
    EXPECT_EQ(params.confirmTime, 15.0f);
    EXPECT_EQ(params.fxCacheDir, L"FXCache\\");
}

TEST(DisplayBaseParams, SavesTheLayoutAndLoadsItBack)
{
    DisplayBaseParams params;
    params.actualMode.fullscreen = false;
    // The mode is still in its default SYNC dependency, so this also sets the render size; that is
    // why width is expected to be 1280 after loading.
    params.actualMode.SetWindowSize(1280, 720);
    params.onlyKnownResolutions = true;
    params.minResolution = {640, 480};
    params.maxWindowSize = {4000, 3000};
    params.resToUse = {{800, 600}};
    params.resToAvoid = {{1024, 768}, {1366, 768}};
    params.useResToAvoid = true;
    params.greaterAsDesktop = true;
    params.formatOrder = {TextureFormat::XRGB8_U};
    // Two entries in place of the five defaults, in an order of their own that has to survive the
    // round trip.
    params.breakAfter = {TextureFormat::R5G6B5_U, TextureFormat::ARGB8_U};
    params.depthStencilFormat = TextureFormat::R32_D;
    params.useDepthStencil = false;
    params.saveFxCache = false;
    params.fxCacheDir = L"Cache\\";

    Node node(L"DISPLAY");
    params.Save(node);
    std::vector<std::wstring> children;
    for (const Node& child : node.GetChildNodes())
        children.push_back(child.GetName());
    // The comparison covers the order of the children as well as their names.
    EXPECT_EQ(children, (std::vector<std::wstring>{L"ACTUAL_MODE", L"DIMENSIONS", L"FORMAT", L"RENDERER"}));
    const Node* dimensions = node.GetChild(L"DIMENSIONS");
    ASSERT_NE(dimensions, nullptr);
    EXPECT_EQ(dimensions->GetAttributes().front().GetName(), L"MIN_WINDOWSIZE");
    // Each size in a list becomes a child of its own, so two avoided resolutions give two nodes.
    EXPECT_EQ(dimensions->CountChildren(L"RES_TO_AVOID"), 2u);

    // A fresh object begins with six entries in resToUse, so getting back just 800 x 600 proves
    // that Load replaces the list instead of appending to it.
    DisplayBaseParams loaded;
    loaded.Load(node);
    EXPECT_EQ(loaded.actualMode.windowWidth, 1280);
    EXPECT_EQ(loaded.actualMode.width, 1280);
    EXPECT_FALSE(loaded.actualMode.fullscreen);
    EXPECT_TRUE(loaded.onlyKnownResolutions);
    EXPECT_EQ(loaded.minResolution, (Size{640, 480}));
    EXPECT_EQ(loaded.maxWindowSize, (Size{4000, 3000}));
    EXPECT_EQ(loaded.resToUse, params.resToUse);
    EXPECT_EQ(loaded.resToAvoid, params.resToAvoid);
    EXPECT_TRUE(loaded.useResToAvoid);
    EXPECT_TRUE(loaded.greaterAsDesktop);
    EXPECT_EQ(loaded.formatOrder, params.formatOrder);
    EXPECT_EQ(loaded.breakAfter, params.breakAfter);
    EXPECT_EQ(loaded.depthStencilFormat, TextureFormat::R32_D);
    EXPECT_FALSE(loaded.useDepthStencil);
    EXPECT_FALSE(loaded.saveFxCache);
    EXPECT_EQ(loaded.fxCacheDir, L"Cache\\");
}

TEST(DisplayBaseParams, ListsAndKeysLoadOnlyWhatIsThere)
{
    {
        DisplayBaseParams params;
        params.Load(ParseNode(L"<DISPLAY><DIMENSIONS><RES_TO_USE RESOLUTION=\"800 600\"/></DIMENSIONS></DISPLAY>"));
        EXPECT_EQ(params.resToUse, (std::vector<Size>{{800, 600}}));
    }
    {
        // A child without a resolution names nothing.
        DisplayBaseParams params;
        params.Load(ParseNode(L"<DISPLAY><DIMENSIONS><RES_TO_USE/><RES_TO_USE RESOLUTION=\"800 600\"/>"
                              L"<RES_TO_AVOID/></DIMENSIONS></DISPLAY>"));
        EXPECT_EQ(params.resToUse, (std::vector<Size>{{800, 600}}));
        EXPECT_TRUE(params.resToAvoid.empty());
    }
    {
        DisplayBaseParams params;
        // Without DIMENSIONS the six default resolutions stay, while the single RENDERER key is
        // still read.
        params.Load(ParseNode(L"<DISPLAY><RENDERER SAVE_FXCACHE=\"0\"/></DISPLAY>"));
        EXPECT_EQ(params.resToUse.size(), 6u);
        EXPECT_FALSE(params.saveFxCache);
    }
    {
        DisplayBaseParams params;
        // A list element that is present but empty clears its list; breakAfter has no element here
        // and keeps its five defaults.
        params.Load(ParseNode(L"<DISPLAY><FORMAT><FORMAT_ORDER/></FORMAT></DISPLAY>"));
        EXPECT_TRUE(params.formatOrder.empty());
        EXPECT_EQ(params.breakAfter.size(), 5u);
    }
    {
        DisplayBaseParams params;
        params.Load(ParseNode(L"<DISPLAY><DIMENSIONS MIN_RESOLUTION=\"800 600\"/></DISPLAY>"));
        EXPECT_EQ(params.minResolution, (Size{800, 600}));
        EXPECT_EQ(params.minWindowSize, (Size{0, 0}));
    }
}

TEST(DisplayBaseParams, WindowBlocksLoadTheirChildEvenWhenRegisteredLate)
{
    const Node section = ParseNode(L"<DISPLAY><WINDOW_PARAMS TITLE=\"Mahjong\"/></DISPLAY>");
    DisplayBaseParams params;
    const auto early = std::make_shared<RecordingWindowParams>();
    params.AddWindowParams(early);
    params.Load(section);
    EXPECT_EQ(early->title, L"Mahjong");

    const auto late = std::make_shared<RecordingWindowParams>();
    params.AddWindowParams(late);
    // No second Load happens, so AddWindowParams itself has to hand the block what the earlier
    // Load found.
    EXPECT_EQ(late->title, L"Mahjong");

    params.RemoveWindowParams(early);
    Node saved(L"DISPLAY");
    params.Save(saved);
    // Two blocks of the same name were registered; after the removal only the late one writes,
    // hence one child. It stands first, ahead of the settings' own children.
    EXPECT_EQ(saved.CountChildren(L"WINDOW_PARAMS"), 1u);
    EXPECT_EQ(saved.GetChildNodes().front().GetName(), L"WINDOW_PARAMS");
}

// The window owns its block and may outlive the settings; a block that ended is no longer
// loaded, saved or listed.
TEST(DisplayBaseParams, AWindowBlockThatEndedLeavesTheSettings)
{
    DisplayBaseParams params;
    const auto kept = std::make_shared<RecordingWindowParams>();
    auto ended = std::make_shared<RecordingWindowParams>();
    params.AddWindowParams(kept);
    params.AddWindowParams(ended);
    // Drops the test's only reference. The block ends here only because the settings hold no
    // owning reference to it.
    ended.reset();

    params.Load(ParseNode(L"<DISPLAY><WINDOW_PARAMS TITLE=\"Tiles\"/></DISPLAY>"));
    EXPECT_EQ(kept->title, L"Tiles");
    EXPECT_EQ(params.GetWindowParams(), (std::vector<std::shared_ptr<Engine::IWindowParams>>{kept}));
    Node saved(L"DISPLAY");
    params.Save(saved);
    EXPECT_EQ(saved.CountChildren(L"WINDOW_PARAMS"), 1u);
}

} // namespace
