// A window text seen on screen: its text id resolved from the game's texts, laid out in the
// game's default font, painted by the game's "SHADOW" style into its slot and drawn through the
// renderer's sprite batcher; the pixels are read back from the render target.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUIText.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/EffectFiles.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/TextManager.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DSprite.h"
#include "engine/plugins/d3d9/OffscreenDevice.h"
#include "engine/plugins/d3d9/SpriteDevice.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "platform/gfx/GfxTestSupport.h"
#include "support/CountingSprite.h"
#include "support/SystemFonts.h"

namespace {

// Size of the top-left part of the target that the frame scan covers, not of the target itself,
// which is set to 1024 x 768 below. The text area used in the test is inset by 4 on each side, so
// glyphs and their one-pixel shadow stay inside the scan.
constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 48;
// The grey the target is cleared to; the shadow is darker, the glyphs lighter.
constexpr std::uint32_t kGrey = 0x80;

// A file that cannot be opened gives an empty vector, not an error; ReadContent is the place where
// a bad path turns into a test failure.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The braces still pick the iterator-range constructor, because stream iterators do not
    // convert to bytes. The file is opened as binary so that no byte is translated on the way.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses EXPECT and not ASSERT because the function returns a value, and ASSERT can only leave a
// void function. After a failed parse the caller goes on with whatever the node holds.
Engine::XML::Node ReadContent(const char* name)
{
    Engine::XML::Node file;
    EXPECT_TRUE(Engine::XML::NodeFile::FromBytes(file, ReadFile(std::filesystem::path(VERDALUNE_CONTENT_DIR) / name)));
    return file;
}

// What a frame shows: pixels darker than the background (shadow), lighter (glyphs), and the
// columns the glyphs span.
struct Frame {
    // Counts values of 0 to 103. The band from 104 to 152 around the grey belongs to neither
    // count, so faint antialiased edges do not blur the result.
    int shadow = 0;
    // Counts values of 153 to 255.
    int glyph = 0;
    int shadowBelowRightOfGlyph = 0;
    // The two bounds start crossed so that the first glyph pixel sets both. They are in order only
    // when glyph is above zero; both are unsigned, so subtracting them in an empty frame would
    // wrap around.
    std::uint32_t glyphLeft = kWidth;
    std::uint32_t glyphRight = 0;
};

// Fonts, texts and display belong to the one engine instance that the tests of a process share.
// What SetUp installs there TearDown has to take out again, or the next test starts with it.
class WindowTextOnScreen : public GfxTest::DeviceTest {
protected:
    void SetUp() override
    {
        D3D9Test::WriteSpriteEffects(m_effects);
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        Engine::Display& display = *engine.GetDisplay();
        Engine::DisplayBaseParams& params = display.GetBaseParams();
        // The sizes are written before the window is made, since the window is constructed from
        // these parameters.
        params.actualMode.SetWindowSize(1024, 768);
        params.actualMode.SetRenderResolution(1024, 768);
        m_window = std::make_shared<D3D9Test::NoNativeWindow>(params);
        ASSERT_TRUE(D3D9Test::StartWindowed(display, m_renderer, m_window));
        // A fatal failure inside a helper leaves only that helper; the macro carries it on, so
        // SetUp stops here instead of using a missing device or sprite.
        ASSERT_NO_FATAL_FAILURE(D3D9Test::TakeDevice(*m_renderer, m_direct3D, m_device, m_sprite));

        // The game's fonts with their faces read from the system's DejaVu files.
        m_fonts = engine.GetFontManager();
        m_factory = std::make_shared<Font::FreetypeFontFactory>();
        m_fonts->AddFontFactory(m_factory);
        TestSupport::AddDejaVuFace(*m_fonts, L"DejaVu Sans", "DejaVuSans.ttf");
        TestSupport::AddDejaVuFace(*m_fonts, L"DejaVu Sans Bold", "DejaVuSans-Bold.ttf");
        Engine::XML::Node fontFile = ReadContent("font.fnt");
        // The file's RESOURCES children go before the load, so that the fonts find the two faces
        // registered above and not sources named by the file.
        fontFile.RemoveChildren(L"RESOURCES");
        m_fonts->Load(fontFile);

        Engine::TextManager& texts = *engine.GetTextManager();
        texts.Load(ReadContent("texte.lng"));
        // Set explicitly because the language is shared state and the test expects the German text
        // first.
        texts.GetLanguageManager().RequestLanguage(L"GER");
    }

    // GoogleTest runs this even when SetUp stopped at a failed ASSERT, so members may still be
    // null here.
    void TearDown() override
    {
        Engine::MyEngine& engine = Engine::MyEngine::Instance();
        // The test leaves the language at ENG; without this the next user of the engine instance
        // would inherit it.
        engine.GetTextManager()->GetLanguageManager().RequestLanguage(L"GER");
        // Fonts and their glyph pages go before the renderer that made the pages.
        if (m_fonts != nullptr) {
            m_fonts->Clear();
            // The same factory object that was added must be handed back, which is why the fixture
            // keeps it as a member until here.
            m_fonts->RemoveFontFactory(m_factory);
        }
        m_factory.reset();
        engine.GetDisplay()->UninstallRenderer(m_renderer);
        engine.GetDisplay()->UninstallWindow(m_window);
        DeviceTest::TearDown();
    }

    // Clears to grey, draws the slot's sprites with alpha blending and reads the target.
    Frame Draw(const Engine::FontStyleSlot& slot)
    {
        EXPECT_TRUE(m_renderer->BeginScene());
        Engine::ClearRequest clear;
        clear.clearColor = true;
        // 0x80 / 255 is about 0.502, which an 8-bit target stores as 128 again, so the untouched
        // background reads back as exactly kGrey.
        clear.color[0] = clear.color[1] = clear.color[2] = static_cast<float>(kGrey) / 255.0f;
        clear.color[3] = 1.0f;
        m_renderer->Clear(clear);
        // The renderer hands out a weak reference; the locked pointer keeps the state alive while
        // it is filled in and bound.
        const auto blend = m_renderer->CreateBlendState().lock();
        blend->renderTarget[0].blendEnable = true;
        // Source alpha over the background: a black texel at alpha 0.5 turns 128 into 64 and
        // counts as shadow, while one at alpha 0.1 gives about 115 and counts as nothing.
        blend->renderTarget[0].srcBlend = Engine::BlendFactor::SRC_ALPHA;
        blend->renderTarget[0].destBlend = Engine::BlendFactor::INV_SRC_ALPHA;
        m_renderer->SetBlendState(blend);
        for (const Engine::SpriteDesc& sprite : slot.GetSprites())
            EXPECT_TRUE(m_sprite->AddSprite(sprite));
        // The batcher collects sprites, so they must be flushed before the target is read;
        // otherwise the pixels would be the bare grey.
        m_sprite->Flush();

        Platform::GfxSurface* target = nullptr;
        // GetRenderTarget adds a reference to the surface, which the Release after the read gives
        // back.
        EXPECT_EQ(m_device->GetRenderTarget(0, &target), Platform::D3D_OK);
        Platform::GfxSurfaceDesc description;
        target->GetDesc(&description);
        const std::vector<std::uint8_t> bytes = ReadTarget(target);
        target->Release();
        m_renderer->EndScene();

        Frame frame;
        // Marks the glyph pixels, indexed y * kWidth + x. The shadow check needs the row below, so
        // it runs as a second pass once the whole mask is filled.
        std::vector<bool> lighter(static_cast<std::size_t>(kWidth) * kHeight);
        const auto at = [&](std::uint32_t x, std::uint32_t y) {
            return Pixel(bytes, description.Width, x, y) & 0xFFu; // blue; the text is grey on grey
        };
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::uint32_t value = at(x, y);
                // Adding the margin to the value keeps the unsigned arithmetic from going below
                // zero. 103 + 24 = 127 is shadow, 104 + 24 = 128 is not.
                if (value + 24 < kGrey) {
                    ++frame.shadow;
                } else if (value > kGrey + 24) {
                    ++frame.glyph;
                    lighter[y * kWidth + x] = true;
                    frame.glyphLeft = std::min(frame.glyphLeft, x);
                    frame.glyphRight = std::max(frame.glyphRight, x);
                }
            }
        }
        // The shadow lies one pixel right of and below the glyph: below-right of a glyph's
        // lower-right edge is shadow.
        for (std::uint32_t y = 0; y + 1 < kHeight; ++y) {
            // Both loops stop one short of the edge because each step looks at x + 1 and y + 1.
            for (std::uint32_t x = 0; x + 1 < kWidth; ++x) {
                // A light pixel at (10, 10) with a dark one at (11, 11) counts once. Inside a
                // stroke the diagonal neighbour is light as well and adds nothing, so the count
                // follows the lower-right edges and would collapse if the shadow were offset
                // another way.
                if (lighter[y * kWidth + x] && !lighter[(y + 1) * kWidth + x + 1] && at(x + 1, y + 1) + 24 < kGrey)
                    ++frame.shadowBelowRightOfGlyph;
            }
        }
        return frame;
    }

    TestSupport::EffectFiles m_effects;
    std::shared_ptr<D3D9Test::NoNativeWindow> m_window;
    std::shared_ptr<D3D9::D3D9Renderer> m_renderer;
    // Filled by TakeDevice together with the device and not owned here.
    D3D9::D3DSprite* m_sprite = nullptr;
    // Belongs to the engine. It stays null when SetUp stops before the font part, which TearDown
    // checks.
    Engine::FontManager* m_fonts = nullptr;
    std::shared_ptr<Font::FreetypeFontFactory> m_factory;
};

// One text object goes through three builds: the first, one with nothing changed, and one after a
// language switch. Each slot is checked as sprites and then as pixels.
TEST_F(WindowTextOnScreen, ShadowAndGlyphsFollowTheLanguage)
{
    Engine::GUIWindow window;
    Engine::GUIText& text = window.GetText();
    Engine::XML::Node node;
    ASSERT_TRUE(Engine::XML::NodeFile::Deserialize(node, LR"(<TEXT_PARAM TEXT_ID="PLAY" FONT="DEFAULT" FONTSTYLE="SHADOW" FLAGS="LEFT TOP"/>)"));
    text.Load(node);
    // The sprite counts below rest on this: two layers, each painting the whole text. It is fatal
    // because every later number would be off.
    ASSERT_EQ(text.GetNormalSlot().GetStyle().GetLayers().size(), 2u);
    // From (4, 4) to (156, 44).
    const Engine::RECTANGLE<float> area(4.0f, 4.0f, static_cast<float>(kWidth) - 4.0f, static_cast<float>(kHeight) - 4.0f);

    // BuildSlot returns true when it laid the text out anew and false when the slot was still
    // current; the test uses both answers.
    ASSERT_TRUE(text.BuildSlot(true, area));
    EXPECT_EQ(text.GetLayout().GetDisplayText(), L"Spielen");
    // Both layers paint every glyph with an image ("Spielen": seven).
    EXPECT_EQ(text.GetNormalSlot().GetSprites().size(), 14u);
    const Frame german = Draw(text.GetNormalSlot());
    EXPECT_GT(german.glyph, 100);
    EXPECT_GT(german.shadow, 60);
    EXPECT_GT(german.shadowBelowRightOfGlyph, 50);

    // A copy, not a reference, so that the comparison below is against the old sprites even if the
    // second call did rebuild the slot.
    const std::vector<Engine::SpriteDesc> built = text.GetNormalSlot().GetSprites();
    EXPECT_FALSE(text.BuildSlot(true, area)) << "nothing moved";
    // Fatal, since the loop indexes both vectors by the size of the old one.
    ASSERT_EQ(text.GetNormalSlot().GetSprites().size(), built.size());
    for (std::size_t k = 0; k < built.size(); ++k) {
        EXPECT_EQ(text.GetNormalSlot().GetSprites()[k].position, built[k].position);
        EXPECT_EQ(text.GetNormalSlot().GetSprites()[k].color, built[k].color);
    }
    // Drawing must not use up the slot: the same sprites drawn a second time give the same pixel
    // counts.
    const Frame again = Draw(text.GetNormalSlot());
    EXPECT_EQ(again.glyph, german.glyph);
    EXPECT_EQ(again.shadow, german.shadow);

    // The text is not loaded again. It keeps its id, and the next BuildSlot has to notice the new
    // language by itself.
    Engine::MyEngine::Instance().GetTextManager()->GetLanguageManager().RequestLanguage(L"ENG");
    ASSERT_TRUE(text.BuildSlot(true, area));
    EXPECT_EQ(text.GetLayout().GetDisplayText(), L"Play");
    // Four letters in two layers.
    EXPECT_EQ(text.GetNormalSlot().GetSprites().size(), 8u);
    const Frame english = Draw(text.GetNormalSlot());
    EXPECT_GT(english.glyph, 60);
    EXPECT_GT(english.shadowBelowRightOfGlyph, 30);
    EXPECT_LT(english.glyphRight - english.glyphLeft, german.glyphRight - german.glyphLeft) << "\"Play\" is narrower";
}

// The extent of a text cache's quads, the cursor's (index -1) left out unless asked for.
Engine::RECTANGLE<float> QuadExtent(const Engine::GUIDrawCache& cache, bool cursorOnly)
{
    // Inverted start values, so that the first quad sets all four sides. When no quad matches,
    // they are returned as they are, with left far beyond right, and the callers' checks for a
    // size above zero fail.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (std::size_t i = 0; i < cache.quads.size(); ++i) {
        // The flag selects one kind or the other: true keeps the cursor's quad alone, false keeps
        // the letters alone. Indices and quads run in parallel.
        if ((cache.indices[i] == -1) != cursorOnly)
            continue;
        // Two opposite corners are enough as long as the quads are upright, which holds for the
        // windows placed here.
        for (const Engine::SpriteVertex* v : {&cache.quads[i].topLeft, &cache.quads[i].bottomRight}) {
            left = std::min(left, v->position[0]);
            right = std::max(right, v->position[0]);
            top = std::min(top, v->position[1]);
            bottom = std::max(bottom, v->position[1]);
        }
    }
    return Engine::RECTANGLE<float>(left, top, right, bottom);
}

// Builds the text cache directly, without a scene or a read of the target, and checks quads,
// change flags and triangle counts. The screen is 400 x 300, so relative coordinates turn into
// easy numbers: 0.5 x 0.5 is 200 x 150.
class WindowTextInAWindow : public WindowTextOnScreen {
protected:
    void SetUp() override
    {
        WindowTextOnScreen::SetUp();
        system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 400.0f, 300.0f)));
        system.SetSprite(m_sprite);
        window = std::make_shared<Engine::GUIWindow>(&system);
        // Can only follow make_shared: the constructor has no way to know the pointer that owns
        // the window.
        window->SetSharedThis(window);
        Engine::XML::Node node;
        // A literal TEXT instead of a TEXT_ID, so the language plays no part. With no cursor
        // shown, "AB" gives two quads.
        EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, LR"(<TEXT_PARAM TEXT="AB" FONT="DEFAULT" FLAGS="LEFT TOP"/>)"));
        window->GetText().Load(node);
        window->GetActualState().Options().SetDrawText(true);
        // Also applies the option set just above, since Place ends by applying the actual state.
        Place(0.0f, 0.0f, 0.5f, 0.5f);
    }
    void TearDown() override
    {
        // The window and its text cache go before the base class clears the fonts and uninstalls
        // the renderer.
        window.reset();
        WindowTextOnScreen::TearDown();
    }
    void Place(float left, float top, float right, float bottom)
    {
        window->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(left, top, right, bottom)));
        window->ApplyActualChanges();
        // The tests call Build without a draw in between, so the values derived from the new shape
        // are refreshed here by hand.
        window->UpdateCachedValues();
    }
    // The returned reference is to the window's own cache, which the next build changes; callers
    // measure it at once and keep only the extent.
    const Engine::GUIDrawCache& Build()
    {
        window->BuildTextCache(true, 1.0f);
        return window->GetText().GetEnabledCache();
    }

    Engine::GUISystem system;
    std::shared_ptr<Engine::GUIWindow> window;
};

TEST_F(WindowTextInAWindow, FitScalesTheTextToTheAreaAndAnEmptyTextKeepsItsSize)
{
    // Taken before FIT is switched on, as the unscaled size that the cursor is compared with at
    // the end.
    const Engine::RECTANGLE<float> natural = QuadExtent(Build(), false);
    ASSERT_GT(natural.GetWidth(), 0.0f);

    // Takes effect with the Place call in the loop.
    window->GetActualState().Options().SetTextScaleMode(Engine::GUIScaleMode::FIT);
    // A wide, low window: the height decides; then a narrow, high one: the width decides.
    struct Case {
        const char* name;
        Engine::RECTANGLE<float> relative;
        bool byHeight;
    } cases[] = {
        {"wide", Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 0.25f), true},
        {"narrow", Engine::RECTANGLE<float>(0.0f, 0.0f, 0.1f, 1.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wide case becomes 400 x 75, the narrow one 40 x 300.
        Place(c.relative.L, c.relative.T, c.relative.R, c.relative.B);
        const Engine::RECTANGLE<float> area = window->GetQuad().GetBoundingRect();
        const Engine::RECTANGLE<float> fitted = QuadExtent(Build(), false);
        // One pixel of tolerance for rounding. The upper bounds apply to both directions in both
        // cases: the scale has to follow the tighter side.
        EXPECT_LE(fitted.GetWidth(), area.GetWidth() + 1.0f);
        EXPECT_LE(fitted.GetHeight(), area.GetHeight() + 1.0f);
        // The lower bound proves that the text was really scaled to the area: more than 37.5 of 75
        // high, or more than 30 of 40 wide. Without it a tiny text would pass.
        if (c.byHeight)
            EXPECT_GT(fitted.GetHeight(), area.GetHeight() * 0.5f);
        else
            EXPECT_GT(fitted.GetWidth(), area.GetWidth() * 0.75f);
    }

    // No text: nothing to divide by; the cursor keeps the size it has at scale 1.
    window->GetText().SetText(L"", false);
    window->GetText().SetShowCursor(true);
    // Back to the wide area, as the loop ended on the narrow one.
    Place(0.0f, 0.0f, 1.0f, 0.25f);
    const Engine::RECTANGLE<float> cursor = QuadExtent(Build(), true);
    // A scale divided by a zero text size would show up here as infinite or not a number.
    ASSERT_TRUE(std::isfinite(cursor.GetHeight()));
    EXPECT_GT(cursor.GetHeight(), 0.0f);
    EXPECT_LT(cursor.GetHeight(), natural.GetHeight() * 2.0f);
}

// The blink's phase changes the screen only once a text was drawn with its cursor shown.
TEST_F(WindowTextInAWindow, TheBlinkIsAChangeOnlyWhileACursorIsDrawn)
{
    GUITest::SteppedTimer timer;
    // Off the phase's edge, so that each quarter second below turns it.
    timer.Step(0.05);
    // At 0.05 s the phase is off. The steps below lead to 0.30 s, where it is on, and 0.55 s,
    // where it is off again, each 0.05 s clear of a turn.
    system.Update(timer);
    // The pass without a cursor has to come first, before any text was drawn with one.
    for (const bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "with its cursor" : "without a cursor");
        window->GetText().SetShowCursor(cursor);
        window->DrawTexts();
        // Takes away the change that the cursor setting and the drawing caused, so that the next
        // call reports the blink alone.
        system.TakeFrameChange();
        const bool phase = system.GetBlinkPhase();
        timer.Step(0.25);
        system.Update(timer);
        // Guards the pass without a cursor: if the phase had not turned, no change would be
        // reported and the check would prove nothing.
        ASSERT_NE(system.GetBlinkPhase(), phase);
        EXPECT_EQ(system.TakeFrameChange(), cursor);
    }
}

TEST_F(WindowTextInAWindow, TheCursorIsDrawnOnlyInTheBlinkPhase)
{
    window->GetText().SetShowCursor(true);
    // Behind the second letter, at the end of "AB".
    window->GetText().SetCursorPos(2);
    Place(0.0f, 0.0f, 0.5f, 0.5f);
    window->DrawTexts(); // builds the cache with the game's batcher
    // Lives on the stack while the system keeps its address, so the real batcher is put back at
    // the end of the test.
    TestSupport::CountingSprite counter;
    system.SetSprite(&counter);
    GUITest::SteppedTimer timer;
    // Index 0 holds the count with the phase off, index 1 with it on.
    int triangles[2] = {0, 0};
    for (const bool phase : {false, true}) {
        // The phase is on in the second half of each half second.
        timer.Step(phase ? 0.3 : 0.0);
        system.Update(timer);
        ASSERT_EQ(system.GetBlinkPhase(), phase);
        // Each pass counts its own drawing only.
        counter.triangles = 0;
        window->DrawTexts();
        triangles[phase ? 1 : 0] = static_cast<int>(counter.triangles);
    }
    system.SetSprite(m_sprite);
    // Two triangles for each quad: two letters give 4, and the cursor's quad adds 2.
    EXPECT_EQ(triangles[0], 4) << "\"AB\" without its cursor";
    EXPECT_EQ(triangles[1], 6);
}

// A frame for a new text alone changes the picture only where the text was and where it is now;
// any other change, or a text laid out with a deforming window, changes it anywhere.
class WindowTextInTheSystem : public WindowTextOnScreen {
protected:
    void SetUp() override
    {
        WindowTextOnScreen::SetUp();
        system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 400.0f, 300.0f)));
        system.SetSprite(m_sprite);
        // The window is loaded through the system, not built by hand, so that system.Draw() finds
        // and draws it and keeps track of what changed.
        system.Load(GUITest::Parse(LR"(<GUI><WINDOW NAME="CLOCK"><WINDOW_PARAMS>
            <TEXT_PARAM TEXT="1:33" FONT="DEFAULT" FLAGS="LEFT TOP"/></WINDOW_PARAMS></WINDOW></GUI>)"));
        ASSERT_EQ(system.GetWindows().size(), 1u);
        window = system.GetWindows().front();
        window->GetActualState().Options().SetDrawText(true);
        // Pixels 100 to 300 across and 75 to 150 down on the 400 x 300 screen.
        window->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.25f, 0.25f, 0.75f, 0.5f)));
        window->ApplyActualChanges();
    }
    void TearDown() override
    {
        window.reset();
        WindowTextOnScreen::TearDown();
    }
    // Draws the GUI; the area the frame changes in, if only there.
    std::optional<Engine::RECTANGLE<float>> Frame()
    {
        // The result is dropped on purpose: it clears the request flag left by earlier steps and
        // does not touch the area reported below.
        system.TakeFrameChange();
        system.Draw();
        Engine::RECTANGLE<float> area;
        // No area means that the picture may have changed anywhere. That differs from an empty
        // area, which means nothing changed and comes back as a rectangle of zero width.
        if (!system.GetDrawnArea(area))
            return std::nullopt;
        return area;
    }
    // Measures the cache as the last build left it and builds nothing itself, so it describes a
    // new text only after Frame() has drawn it.
    Engine::RECTANGLE<float> TextExtent() const { return QuadExtent(window->GetText().GetEnabledCache(), false); }

    Engine::GUISystem system;
    std::shared_ptr<Engine::GUIWindow> window;
};

TEST_F(WindowTextInTheSystem, ANewTextChangesTheFrameWhereItWasAndIs)
{
    EXPECT_FALSE(Frame()) << "the first frame";
    const Engine::RECTANGLE<float> wide = TextExtent();
    ASSERT_GT(wide.GetWidth(), 0.0f);

    // One character less, so the new text is narrower and leaves part of the old place uncovered.
    window->GetText().SetText(L"1:3", false);
    // Taking the flag does not lose the area: Frame() still reports where the text changed.
    EXPECT_TRUE(system.TakeFrameChange()) << "a frame is asked for";
    const std::optional<Engine::RECTANGLE<float>> shrunk = Frame();
    ASSERT_TRUE(shrunk);
    const Engine::RECTANGLE<float> narrow = TextExtent();
    EXPECT_LT(narrow.GetWidth(), wide.GetWidth());
    // The old, wider text's place is cleared too.
    EXPECT_FLOAT_EQ(shrunk->L, wide.L);
    // The text is aligned left, so the narrower one starts at the same edge and the union ends
    // where the old one did.
    EXPECT_FLOAT_EQ(shrunk->R, wide.R);
    // Top and bottom take the outer value of the two texts, since the dropped digit may have been
    // the one that set either edge.
    EXPECT_FLOAT_EQ(shrunk->T, std::min(wide.T, narrow.T));
    EXPECT_FLOAT_EQ(shrunk->B, std::max(wide.B, narrow.B));

    const std::optional<Engine::RECTANGLE<float>> still = Frame();
    ASSERT_TRUE(still) << "nothing changed";
    // Tells "nothing changed" from "changed anywhere", which would have failed the check above.
    EXPECT_EQ(still->GetWidth(), 0.0f);

    // The cases run one after another on the same window, and each new text differs from the one
    // before it, so that setting it is a real change.
    struct {
        const char* change;
        std::function<void()> make;
    } whole[] = {
        {"the window's look", [this] { window->MarkGUIChanged(); }},
        {"a text and the window's look",
         [this] {
             window->GetText().SetText(L"1:32", false);
             // The text alone would give a bounded area; the mark on the window has to win over
             // it.
             window->MarkGUIChanged();
         }},
        {"a text built before the drawing (lazy updates)",
         [this] {
             window->GetText().SetText(L"1:31", false);
             // The cache is already new when Draw comes, so the drawing cannot tell the old place
             // from the new one and has to report the whole picture.
             window->BuildTextCache(true, 1.0f);
         }},
    };
    for (const auto& test : whole) {
        SCOPED_TRACE(test.change);
        test.make();
        // The second call shows that the whole-picture state lasts for one frame and does not
        // stick.
        EXPECT_FALSE(Frame());
        EXPECT_TRUE(Frame()) << "the next frame has only its own changes";
    }
}

} // namespace
