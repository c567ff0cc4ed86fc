// Fonts and text drawing. Budgets:
//   first request of the 95 printable ASCII glyphs at 15 px, pages uploaded   20 ms
//   a cached GetGlyph                                                          200 ns
//   one distance-field glyph (multiplier 4, margin 2, height 32)               2 ms
//   layout and plain draw of the overlay's page-2 text, per frame              0.3 ms
//   a styled build of 200 characters with 9 copies each                        0.5 ms
//   the idle frame with the overlay on, 1024 x 768                             >= 300 frames/s
// The first three and the styled build run in process on CPU textures; the first request, the
// overlay and the idle frame run again inside the program on the SDL window (offscreen) and its
// GL textures, where a page is uploaded at every unlock.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/core/StatisticsOverlay.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/ISprite.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/FontStyleSlot.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/engine/text/TextLayout.h"
#include "engine/plugins/fontplugin/DejaVuFonts.h"
#include "engine/plugins/fontplugin/FTFont.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "mahjongg/shell/WinMain.h"
#include "support/RecordingSprite.h"
#include "support/SystemFonts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The limits up to the styled build are upper ones; the idle rate is a lower one, which is why its
// Report call passes false for atMost.
constexpr double kFirstRequestBudgetMs = 20.0;
constexpr double kCachedBudgetNs = 200.0;
constexpr double kDistanceBudgetMs = 2.0;
constexpr double kOverlayBudgetMs = 0.3;
constexpr double kStyledBudgetMs = 0.5;
constexpr double kIdleBudgetFps = 300.0;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The verdict is returned as well as printed, so callers can gather it with &=, which still runs
// every later measurement after a miss. A value equal to the budget passes in both directions.
bool Report(const char* what, double value, const char* unit, double budget, bool atMost = true)
{
    const bool ok = atMost ? value <= budget : value >= budget;
    std::printf("%-64s %10.4f %s (budget %s %.4g)%s\n", what, value, unit, atMost ? "<=" : ">=", budget,
                ok ? "" : "  OVER");
    return ok;
}

// The shared pointer takes over the raw font from the factory. The cast is unchecked, so the
// factory must really make an FTFont, and name and height are set first so that they are in place
// when Create runs.
std::shared_ptr<Font::FTFont> MakeFont(Font::FreetypeFontFactory& factory, std::uint32_t height)
{
    std::shared_ptr<Font::FTFont> font(static_cast<Font::FTFont*>(factory.CreateFont(L"BENCH")));
    font->SetFontName(L"DejaVu Sans");
    font->SetHeight(height);
    font->Create();
    return font;
}

// Each call makes a new font, so no glyph is cached in it yet; making the font happens before the
// clock starts and is not part of the result.
double FirstRequestMs(Font::FreetypeFontFactory& factory)
{
    const auto font = MakeFont(factory, 15);
    const Clock::time_point start = Clock::now();
    for (std::uint16_t c = 32; c < 127; ++c)
        font->GetGlyph(c);
    return Milliseconds(Clock::now() - start);
}

// The overlay's page-2 text as the engine composes it.
std::wstring OverlayText()
{
    Engine::StatisticsValues values;
    values.page = 2;
    values.rendererName = L"D3D9RENDERER";
    values.renderFPS = 119.87f;
    values.drawCalls = 12;
    values.sprites = 480;
    values.quads = 480;
    values.windowPlugin = L"WinDesktopWindow";
    values.soundPlugin = L"OALSound";
    values.keyPlugin = L"WinKeyInput";
    values.mousePlugin = L"WinMouseInput";
    values.joyPlugin = L"WinJoyInput";
    values.guiCaching = L"CACHING ON";
    values.cursorX = 100.0f;
    values.cursorY = 200.0f;
    values.windowSize = values.displayMode;
    return Engine::StatisticsOverlay::ComposeText(values, L"Batching (Shift F1): ON");
}

// Per frame: the text set anew (its numbers change), laid out and drawn plainly into the batch;
// the batch's flush (the GPU's work) is timed apart. Recorded sprites are dropped every frame.
struct OverlayTimes {
    double layoutMs = 0.0;
    double flushMs = 0.0;
};

// Returns averages per frame, with one layout object kept across all frames. The caller passes
// recorded only for a sprite that stores what it is given; with null nothing is cleared.
OverlayTimes OverlayFrame(Engine::ISprite& sprite, const std::shared_ptr<Engine::IFont>& font, int frames,
                          std::vector<Engine::SpriteDesc>* recorded = nullptr)
{
    Engine::TextLayout layout(L"", Engine::RECTANGLE<float>(0, 0, 1024, 768), 1);
    layout.SetFont(font);
    layout.SetColor(cml::vector4f(0, 1, 1, 1));
    const std::wstring text = OverlayText();
    Clock::duration laying{};
    Clock::duration flushing{};
    for (int frame = 0; frame < frames; ++frame) {
        const Clock::time_point start = Clock::now();
        // The frame number makes the text differ from the one before, so a layout kept from the
        // last frame cannot simply be reused.
        layout.SetText(text + std::to_wstring(frame));
        layout.Draw(sprite);
        // One reading ends the layout span and begins the flush span, and the recorded sprites are
        // cleared after both have been added up, so that cost is in neither.
        const Clock::time_point drawn = Clock::now();
        sprite.Flush();
        flushing += Clock::now() - drawn;
        laying += drawn - start;
        if (recorded)
            recorded->clear();
    }
    return {Milliseconds(laying) / frames, Milliseconds(flushing) / frames};
}

int InProcess()
{
    const FontPluginTest::DejaVuFonts fonts;
    Font::FreetypeFontFactory* const factory = fonts.factory.get();

    bool ok = true;
    double first = 1e9;
    for (int run = 0; run < 5; ++run) {
        // Hands back the pages of the run before, so that each of the five runs has to fill pages
        // again and the minimum is not taken from reused ones.
        factory->ReleasePages(factory->GetPages());
        first = std::min(first, FirstRequestMs(*factory));
    }
    ok &= Report("First request of 95 ASCII glyphs at 15 px (CPU pages)", first, "ms", kFirstRequestBudgetMs);

    auto font = MakeFont(*factory, 15);
    // Requests every glyph once before the clock starts, so the lookups below find them all in the
    // font.
    for (std::uint16_t c = 32; c < 127; ++c)
        font->GetGlyph(c);
    constexpr int kLookups = 2000000;
    const Clock::time_point lookups = Clock::now();
    std::size_t sink = 0;
    // 32 + i % 95 stays within 32 to 126 and wraps at i = 95 back to 32, so no lookup leaves the
    // warmed range. The sum is printed at the end, which keeps the compiler from dropping the
    // loop.
    for (int i = 0; i < kLookups; ++i)
        sink += font->GetGlyph(static_cast<std::uint16_t>(32 + i % 95))->character;
    const double cached = std::chrono::duration<double, std::nano>(Clock::now() - lookups).count() / kLookups;
    ok &= Report("Cached GetGlyph", cached, "ns", kCachedBudgetNs);

    // These settings belong to the factory, not to one font, so they are made before the
    // distance-field font is created and its glyphs are requested.
    factory->SetMultiplier(4);
    factory->SetDistanceFieldSize(2);
    factory->SetCreateDistanceField(true);
    auto field = MakeFont(*factory, 32);
    double distance = 1e9;
    for (const std::uint16_t c : {L'M', L'g', L'@', L'W', L'Q'}) {
        const Clock::time_point start = Clock::now();
        field->GetGlyph(c);
        distance = std::min(distance, Milliseconds(Clock::now() - start));
    }
    double worst = 0.0;
    // None of these four was requested from this font before, so each call has to build its glyph.
    // The maximum is kept because the budget holds for every single glyph.
    for (const std::uint16_t c : {L'm', L'w', L'%', L'8'}) {
        const Clock::time_point start = Clock::now();
        field->GetGlyph(c);
        worst = std::max(worst, Milliseconds(Clock::now() - start));
    }
    ok &= Report("Distance-field glyph, M 4, D 2, height 32 (slowest of 4)", worst, "ms", kDistanceBudgetMs);
    // Turned off again so that the distance-field setup does not carry over into the overlay and
    // styled measurements.
    factory->SetCreateDistanceField(false);
    factory->SetMultiplier(1);
    factory->SetDistanceFieldSize(0);

    TestSupport::RecordingSprite& sprite = fonts.renderer->Sprite();
    // Fifty frames are run and their times dropped, so first-use costs stay out of the 500 frames
    // that count.
    OverlayFrame(sprite, font, 50, &sprite.sprites);
    const double overlay = OverlayFrame(sprite, font, 500, &sprite.sprites).layoutMs;
    ok &= Report("Overlay page-2 text: set, layout and plain draw (recording sprite)", overlay, "ms",
                 kOverlayBudgetMs);

    // 200 characters, a style of 9 copies each (8 around, the glyph on top).
    std::wstring text;
    // Every ninth character is a space (i = 8, 17, up to 197), which gives 22 spaces and 178
    // letters in words of eight, with places to break lines.
    for (int i = 0; i < 200; ++i)
        text += static_cast<wchar_t>(i % 9 == 8 ? L' ' : L'a' + i % 26);
    auto style = std::make_shared<Engine::FontStyle>();
    Engine::FontStyleLayer outline;
    // Eight samples here and the single copy of the plain layer make the nine copies per
    // character.
    outline.samples = 8;
    outline.radius = 1.0f;
    style->AddLayer(outline);
    Engine::FontStyleLayer plain;
    plain.slot = 1;
    style->AddLayer(plain);
    Engine::TextLayout layout(text, Engine::RECTANGLE<float>(0, 0, 600, 400), 128);
    constexpr int kBuilds = 500;
    Clock::duration building{};
    std::size_t sprites = 0;
    for (int build = 0; build < kBuilds; ++build) {
        // A new slot for each build and a flagged layout mean that nothing from the last build can
        // be reused; both are prepared before the clock starts.
        Engine::FontStyleSlot slot;
        slot.SetFont(font);
        slot.SetFontStyle(style);
        layout.FlagLayout();
        const Clock::time_point start = Clock::now();
        layout.BuildStyledSprites(slot);
        building += Clock::now() - start;
        sprites = slot.GetSprites().size();
    }
    std::printf("  (styled build: %zu sprites)\n", sprites);
    ok &= Report("Styled build, 200 characters x 9 copies (layout included)", Milliseconds(building) / kBuilds, "ms",
                 kStyledBudgetMs);
    std::printf("  (checksum %zu)\n", sink);

    // Fonts go before their factory, which holds their FreeType library.
    font.reset();
    field.reset();
    return ok ? 0 : 1;
}

// Inside the program: counts frames and measures the glyphs of a new font and the overlay there.
class ProgramProbe : public SigSlot::has_slots {
public:
    // Time runs from the probe's construction, so the program's start-up falls into the uncounted
    // first seconds. Frames count only between 2 s and 6 s. The single measurement begins after
    // 1.5 s and has to end within half a second to stay clear of that window.
    int onRender(Engine::Timer&)
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        if (seconds > 2.0 && seconds < 6.0)
            ++frames;
        if (seconds > 1.5 && !m_measured) {
            // Set before the work, so there is one attempt only, even when the factory or the
            // default font is not found.
            m_measured = true;
            Engine::MyEngine& engine = Engine::MyEngine::Instance();
            auto* factory = dynamic_cast<Font::FreetypeFontFactory*>(
                engine.GetFontManager()->GetFontFactory(L"FT_FONT_FACTORY").get());
            if (factory) {
                firstRequestMs = FirstRequestMs(*factory);
                // The lock keeps the default font alive for as long as the overlay is being
                // measured.
                const auto font = Engine::FontManager::GetDefaultFont().lock();
                if (font) {
                    const OverlayTimes times = OverlayFrame(*engine.GetRenderer()->GetSprite(), font, 200);
                    overlayMs = times.layoutMs;
                    flushMs = times.flushMs;
                }
            }
        }
        return 0;
    }

    int frames = 0;
    double firstRequestMs = -1.0;
    double overlayMs = -1.0;
    double flushMs = -1.0;

private:
    Clock::time_point m_start = Clock::now();
    bool m_measured = false;
};

// The program runs in a forked child, so its engine state and environment changes never reach this
// process. The child sends four doubles through a pipe, and the parent waits for them, removes the
// folder and reports.
int InProgram()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("fonts_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : {"Init.ini", "font.fnt", "input.put", "cursor.cur", "Fonts", "Effects"})
        std::filesystem::copy(content / name, folder / name, std::filesystem::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the fork. CLOSE must not come before the probe's window ends at 6 s, because the frame count
    // is divided by a fixed 4 s.
    std::ofstream(folder / "input.txt") << "200 MOUSEMOVE 900 300\n6500 CLOSE\n";

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (chdir(folder.c_str()) != 0)
            std::_Exit(2);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("VERDALUNE_INPUT_SCRIPT", (folder / "input.txt").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ProgramProbe probe;
        Engine::MyEngine::Instance().SignalRender.connect(&probe, &ProgramProbe::onRender, 0xFFFFFFFFu);
        WinMain(nullptr, nullptr, "-DEBUG -MAX_FPS 5000", 1);
        // The parent reads these by position, so the order must match its results[0] to
        // results[3]. 1400 frames in the 4 s window give 350 frames/s.
        const double results[4] = {probe.firstRequestMs, probe.overlayMs, probe.frames / 4.0, probe.flushMs};
        const ssize_t written = write(pipeEnds[1], results, sizeof(results));
        // Leaves without exit handlers or flushing stdio buffers copied from the parent. Code 2
        // means the folder could not be entered, 3 that the results were not fully written.
        std::_Exit(written == sizeof(results) ? 0 : 3);
    }
    // Without this the parent would hold a write end itself, and the read below would wait forever
    // if the child ended without writing; now it gets 0 bytes instead.
    close(pipeEnds[1]);
    double results[4] = {-1.0, -1.0, 0.0, -1.0};
    // The child writes all 32 bytes in one call, few enough for a pipe to pass on whole, so a
    // single read is enough.
    const ssize_t got = read(pipeEnds[0], results, sizeof(results));
    close(pipeEnds[0]);
    int status = 0;
    // The folder is the child's working directory and holds its data, so it is removed only after
    // the child has ended.
    waitpid(child, &status, 0);
    std::filesystem::remove_all(folder);
    if (got != sizeof(results)) {
        std::printf("The program did not report (status %d)\n", status);
        return 1;
    }
    bool ok = true;
    ok &= Report("In the program: first request of 95 glyphs, GL page uploads", results[0], "ms", kFirstRequestBudgetMs);
    ok &= Report("In the program: overlay page-2 text set, laid out, drawn into the batch", results[1], "ms",
                 kOverlayBudgetMs);
    // Printed directly instead of through Report, so the flush time has no say in the exit code.
    std::printf("%-64s %10.4f ms (the GPU's share, no budget)\n", "In the program: flushing that batch (llvmpipe)",
                results[3]);
    ok &= Report("In the program: idle frames with the overlay, 1024 x 768", results[2], "frames/s", kIdleBudgetFps,
                 false);
    return ok ? 0 : 1;
}

} // namespace

int main()
{
    // The program first: the in-process part leaves engine state behind.
    const int program = InProgram();
    const int inProcess = InProcess();
    // Both parts have run by now, so a miss in the first does not hide the figures of the second.
    return program == 0 && inProcess == 0 ? 0 : 1;
}
