/*
 * Checks how texture formats and display modes are converted between the engine and Direct3D 9,
 * and which adapter modes the engine is offered. The conversions are called directly, and their
 * failures are compared by message text. Enumeration runs against TestAdapter, which serves modes
 * from a map and records which formats it was asked for, so a test can see both the result and
 * where the search stopped. The last test puts that adapter behind a renderer, so that the
 * display's own size check filters the modes during start-up.
 */
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/TestBackEnds.h"
#include "engine/plugins/d3d9/D3D9Formats.h"
#include "engine/plugins/d3d9/DisplayModeD3D.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/kernel/Clock.h"

namespace {

using Engine::TextureFormat;

// Turns a thrown Engine::error into its message so that it can be compared. An empty result means
// that nothing was thrown; an exception of another type passes through and fails the test.
std::wstring ErrorOf(auto&& call)
{
    try {
        call();
    } catch (const Engine::error& e) {
        return e.message;
    }
    return L"";
}

TEST(D3D9Formats, EngineFormatsMapBothWaysAndBgraComesBackAsArgb)
{
    // The value 21 stands here twice, for ARGB8_U and BGRA8_U, so the way back from 21 can give
    // just one of them.
    const std::vector<std::pair<TextureFormat::Enumeration, D3D9::D3DFormat>> table = {
        {TextureFormat::ARGB32_D, 116}, {TextureFormat::ARGB8_U, 21},   {TextureFormat::BGRA8_U, 21},
        {TextureFormat::XRGB8_U, 22},   {TextureFormat::R5G6B5_U, 23},  {TextureFormat::X1RGB5_U, 24},
        {TextureFormat::R16_F, 111},    {TextureFormat::R32_D, 114},    {TextureFormat::RG16_F, 112},
        {TextureFormat::D24S8_U, 75},   {TextureFormat::ARGB4_U, 26},   {TextureFormat::A8RG3B2_U, 29},
        {TextureFormat::AL8_U, 51},     {TextureFormat::A8_U, 28},      {TextureFormat::UNKNOWN, 0},
    };
    for (const auto& [engine, d3d] : table) {
        EXPECT_EQ(D3D9::ToD3DFormat(engine), d3d) << engine;
        // For BGRA8_U the round trip is BGRA8_U to 21 to ARGB8_U; the other rows must return to
        // where they started.
        const auto expected = engine == TextureFormat::BGRA8_U ? TextureFormat::ARGB8_U : engine;
        EXPECT_EQ(D3D9::ToEngineFormat(d3d), expected) << d3d;
    }
}

TEST(D3D9Formats, FormatsWithoutCounterpartFailWithTheirTexts)
{
    EXPECT_EQ(ErrorOf([] { D3D9::ToD3DFormat(TextureFormat::DEFAULT); }), L"Incompatible DisplayFormat::Enumeration!");
    // A value outside the enumeration must end in the same error as DEFAULT.
    EXPECT_EQ(ErrorOf([] { D3D9::ToD3DFormat(static_cast<TextureFormat::Enumeration>(-1)); }),
              L"Incompatible DisplayFormat::Enumeration!");
    // These are real Direct3D formats without an engine name. They must throw rather than come
    // back as UNKNOWN, which belongs to the value 0.
    for (const D3D9::D3DFormat format : {Platform::D3DFMT_A1R5G5B5, Platform::D3DFMT_L8, Platform::D3DFMT_D16})
        EXPECT_EQ(ErrorOf([format] { D3D9::ToEngineFormat(format); }), L"Incompatible D3DFORMAT!") << format;
    // A list conversion gives no partial result.
    EXPECT_EQ(ErrorOf([] { D3D9::ToD3DFormats({TextureFormat::XRGB8_U, TextureFormat::DEFAULT}); }),
              L"Incompatible DisplayFormat::Enumeration!");
    // The result keeps the order of the request: 23 before 22.
    EXPECT_EQ(D3D9::ToD3DFormats({TextureFormat::R5G6B5_U, TextureFormat::XRGB8_U}),
              (std::vector<D3D9::D3DFormat>{23, 22}));
}

TEST(D3D9DisplayMode, PlainModesTruncateTheRefreshRateAndAdapterModesKeepTheirRecord)
{
    const Engine::DisplayMode plain(800, 600, TextureFormat::BGRA8_U, 59.94);
    const Platform::GfxDisplayMode converted = D3D9::ToD3DDisplayMode(plain);
    EXPECT_EQ(converted.Width, 800u);
    EXPECT_EQ(converted.Height, 600u);
    // 59.94 is cut to 59, not rounded to 60.
    EXPECT_EQ(converted.RefreshRate, 59u);
    EXPECT_EQ(converted.Format, Platform::D3DFMT_A8R8G8B8);

    const Platform::GfxDisplayMode record{1280, 720, 75, Platform::D3DFMT_X8R8G8B8};
    const D3D9::DisplayModeD3D adapterMode(record);
    EXPECT_EQ(adapterMode.width, 1280);
    EXPECT_EQ(adapterMode.height, 720);
    EXPECT_EQ(adapterMode.format, TextureFormat::XRGB8_U);
    EXPECT_EQ(adapterMode.refreshRate, 75.0);

    // Handed over unchanged, even when the base fields were changed since.
    D3D9::DisplayModeD3D changed = adapterMode;
    changed.refreshRate = 60.5;
    // The conversion has to notice that the mode carries an adapter record. Going by the base
    // fields would give 60 from 60.5 instead of the record's 75.
    const Platform::GfxDisplayMode back = D3D9::ToD3DDisplayMode(changed);
    EXPECT_EQ(back.RefreshRate, 75u);
    EXPECT_EQ(back.Width, 1280u);

    // The inherited clone is a plain mode; the own one keeps the record.
    EXPECT_EQ(dynamic_cast<D3D9::DisplayModeD3D*>(adapterMode.Clone().get()), nullptr);
    EXPECT_EQ(adapterMode.CloneD3D()->GetD3DMode().RefreshRate, 75u);
}

// An adapter with a fixed list of modes per format; some indices fail to enumerate.
class TestAdapter final : public D3D9::AdapterModes {
public:
    // An entry of width 0 is counted like the others but fails when it is enumerated.
    std::map<Platform::GfxFormat, std::vector<Platform::GfxDisplayMode>> modes;
    // One entry per count query, in the order of the queries. It is mutable because the query is
    // const.
    mutable std::vector<Platform::GfxFormat> asked;

    std::uint32_t GetAdapterModeCount(Platform::GfxFormat format) const override
    {
        asked.push_back(format);
        const auto found = modes.find(format);
        return found == modes.end() ? 0u : static_cast<std::uint32_t>(found->second.size());
    }
    Platform::GfxResult EnumAdapterModes(Platform::GfxFormat format, std::uint32_t index,
                                         Platform::GfxDisplayMode& mode) const override
    {
        // Throws for a format without a list, so a caller that enumerates after a count of 0 fails
        // the test. The index must be below the reported count.
        const auto& list = modes.at(format);
        if (list[index].Width == 0)
            return Platform::D3DERR_INVALIDCALL;
        // Written on success alone; a failed call leaves the caller's mode as it was.
        mode = list[index];
        return Platform::D3D_OK;
    }
};

// The height plays no part, and a width of exactly 800 is accepted.
bool AcceptWide(std::int32_t width, std::int32_t)
{
    return width >= 800;
}

std::vector<std::int32_t> Widths(const std::vector<Engine::DisplayMode>& modes)
{
    std::vector<std::int32_t> widths;
    for (const auto& mode : modes)
        widths.push_back(mode.width);
    return widths;
}

TEST(D3D9DisplayModes, DefaultListsStopAfterTheFirstFormatThatGaveAcceptedModes)
{
    TestAdapter adapter;
    // Of these four, 640 is refused by AcceptWide, 1024 is kept, the zero entry fails to enumerate
    // and is passed over, and 800 is kept. The failure in the middle must not cut off the mode
    // behind it.
    adapter.modes[Platform::D3DFMT_X8R8G8B8] = {{640, 480, 60, 22}, {1024, 768, 60, 22}, {0, 0, 0, 22}, {800, 600, 75, 22}};
    adapter.modes[Platform::D3DFMT_R5G6B5] = {{1024, 768, 60, 23}};
    const auto modes = D3D9::EnumerateDisplayModes(adapter, {}, {}, AcceptWide);
    EXPECT_EQ(Widths(modes), (std::vector<std::int32_t>{1024, 800}));
    EXPECT_EQ(modes[1].refreshRate, 75.0);
    EXPECT_EQ(modes[1].format, TextureFormat::XRGB8_U);
    // The R5G6B5 list also has an acceptable mode, but it must not even be asked for once X8R8G8B8
    // has given some.
    EXPECT_EQ(adapter.asked, (std::vector<Platform::GfxFormat>{Platform::D3DFMT_X8R8G8B8}));
}

TEST(D3D9DisplayModes, ACandidateOutsideTheBreakListLetsTheNextOneFollow)
{
    TestAdapter adapter;
    adapter.modes[Platform::D3DFMT_R5G6B5] = {{1024, 768, 60, 23}};
    adapter.modes[Platform::D3DFMT_X8R8G8B8] = {{1280, 720, 60, 22}};
    adapter.modes[Platform::D3DFMT_X1R5G5B5] = {{1600, 900, 60, 24}};
    // R5G6B5 gives 1024 but is not in the break list, so the search goes on. XRGB8_U gives 1280
    // and is in it, so the 1600 of X1R5G5B5 is not reached.
    const auto modes = D3D9::EnumerateDisplayModes(
        adapter, {TextureFormat::R5G6B5_U, TextureFormat::XRGB8_U, TextureFormat::X1RGB5_U}, {TextureFormat::XRGB8_U},
        AcceptWide);
    EXPECT_EQ(Widths(modes), (std::vector<std::int32_t>{1024, 1280}));
}

TEST(D3D9DisplayModes, ModesOfAFormatWithoutEngineNameAreSkippedInsteadOfEndingStartUp)
{
    TestAdapter adapter;
    adapter.modes[Platform::D3DFMT_X8R8G8B8] = {{640, 480, 60, 22}};
    // Both are wide enough for AcceptWide, so it is the missing engine name of the format that
    // keeps them out of the result.
    adapter.modes[Platform::D3DFMT_A1R5G5B5] = {{1024, 768, 60, 25}, {800, 600, 60, 25}};
    std::vector<Engine::DisplayMode> modes;
    EXPECT_NO_THROW(modes = D3D9::EnumerateDisplayModes(adapter, {}, {}, AcceptWide));
    EXPECT_TRUE(modes.empty());
    // No format gave an accepted mode, so nothing stopped the search and each of the five default
    // candidates was asked.
    EXPECT_EQ(adapter.asked.size(), 5u);
}

// A renderer whose adapter is the one of a desktop that reports its own mode alone, enumerated
// as the Direct3D 9 back-end does it, with the display deciding which sizes it takes.
class DesktopAdapterRenderer final : public RenderingTest::TestRenderer {
public:
    // The display is kept as a reference and must outlive this renderer. X8R8G8B8 is the one
    // format with modes; the others count as 0.
    explicit DesktopAdapterRenderer(Engine::Display& display) : m_display(display)
    {
        const Platform::GfxDisplayMode desktop{1280, 1024, 60, Platform::D3DFMT_X8R8G8B8};
        m_adapter.modes[Platform::D3DFMT_X8R8G8B8] = Platform::ListAdapterModes(desktop, {desktop});
    }
    std::vector<Engine::DisplayMode> GetAvailableDisplayModes(std::vector<TextureFormat::Enumeration> order,
                                                              std::vector<TextureFormat::Enumeration> breakAfter) override
    {
        // The display is asked at the time of enumeration, so the answer follows its state at that
        // moment.
        return D3D9::EnumerateDisplayModes(m_adapter, order, breakAfter, [this](std::int32_t width, std::int32_t height) {
            return m_display.CanUseResolution(width, height);
        });
    }

private:
    Engine::Display& m_display;
    TestAdapter m_adapter;
};

TEST(D3D9DisplayModes, ADesktopReportingOnlyItsOwnModeStillOpensTheWindowTheStartFileAsksFor)
{
    Platform::FakeClock clock;
    Engine::Display display;
    const auto window = std::make_shared<RenderingTest::TestWindow>(L"TestWindow", &display.GetBaseParams());
    // The work area is 23 rows lower than the desktop; the requested 1024 by 768 fits into both.
    window->work = {1280, 1001};
    window->desktop = {1280, 1024};
    display.InstallWindow(window);
    display.InstallRenderer(std::make_shared<DesktopAdapterRenderer>(display));
    // As the game's start file gives it.
    Engine::XML::Node start(L"ACTUAL_MODE");
    for (const auto& [key, value] : {std::pair(L"RESOLUTION", L"1024 768"), std::pair(L"FORMAT", L"UNKNOWN"),
                                     std::pair(L"WINDOW_SIZE", L"1024 768"), std::pair(L"FULLSCREEN", L"0"),
                                     std::pair(L"RENDERER_WINDOW_DEPEDENCY", L"SYNC")})
        start.AddAttribute(Engine::XML::Attribute(key, std::wstring(value)));
    // Has to come before Init, which opens the window and picks the mode from these settings.
    display.GetBaseParams().actualMode.Load(start);

    ASSERT_TRUE(display.Init());
    const Engine::DisplayModeFullscreen mode = display.GetCurrentMode();
    EXPECT_FALSE(mode.fullscreen);
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.height, 768);
    EXPECT_EQ(mode.windowWidth, 1024);
    EXPECT_EQ(mode.windowHeight, 768);
    // The sizes of the default list to use, and the desktop.
    std::vector<std::int32_t> widths;
    for (const Engine::DisplayMode& usable : display.GetDisplayModes())
        widths.push_back(usable.width);
    // Each width appears once, the smaller first, although the desktop reported just 1280 by 1024.
    EXPECT_EQ(widths, (std::vector<std::int32_t>{1024, 1280}));
}

} // namespace
