#include "engine/engine/rendering/DisplayBaseParams.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"

namespace {

using Engine::DisplayBaseParams;
using Engine::XML::Attribute;
using Engine::XML::Node;

std::wstring AttributeText(const Node& node, const std::wstring& key)
{
    const Attribute* attribute = node.FindAttribute(key);
    return attribute ? attribute->GetText() : L"(missing)";
}

TEST(DisplayBaseParams, SavesEveryKeyAndLoadsThemBack)
{
    DisplayBaseParams params;
    params.actualMode = L"FULLSCREEN";
    params.dimensions = {1280, 720};
    params.resolution = {1920, 1080};
    params.format = L"A8R8G8B8";
    params.renderer = L"D3D11Renderer";
    params.saveFxCache = false;
    params.loadFxCache = true;
    params.fxCacheDir = L"Cache\\";

    Node node(L"DISPLAY");
    params.Save(node);
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } expected[] = {
        {L"ACTUAL_MODE", L"FULLSCREEN"}, {L"DIMENSIONS", L"1280 720"}, {L"RESOLUTION", L"1920 1080"},
        {L"FORMAT", L"A8R8G8B8"},        {L"RENDERER", L"D3D11Renderer"}, {L"SAVE_FXCACHE", L"0"},
        {L"LOAD_FXCACHE", L"1"},         {L"FXCACHE_DIR", L"Cache\\"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(AttributeText(node, e.key), e.text);
    }

    DisplayBaseParams loaded;
    loaded.Load(node);
    EXPECT_EQ(loaded.actualMode, params.actualMode);
    EXPECT_EQ(loaded.dimensions, params.dimensions);
    EXPECT_EQ(loaded.resolution, params.resolution);
    EXPECT_EQ(loaded.format, params.format);
    EXPECT_EQ(loaded.renderer, params.renderer);
    EXPECT_EQ(loaded.saveFxCache, params.saveFxCache);
    EXPECT_EQ(loaded.loadFxCache, params.loadFxCache);
    EXPECT_EQ(loaded.fxCacheDir, params.fxCacheDir);
}

TEST(DisplayBaseParams, MissingOrUnreadableSizesLeaveTheSettingAlone)
{
    const wchar_t* texts[] = {L"", L"800", L"0 600", L"-800 600", L"wide high", L"99999999999 2"};
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        Node node(L"DISPLAY");
        node.AddAttribute(Attribute(L"RESOLUTION", std::wstring(text)));
        DisplayBaseParams params;
        params.resolution = {320, 240};
        params.Load(node);
        EXPECT_EQ(params.resolution, (Engine::DisplayMode{320, 240}));
    }
}

} // namespace
