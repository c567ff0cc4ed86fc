// The real program, headless, on the bundled fonts, texts and GUI test screen, which the tests'
// menu file shows: a screenshot taken with CTRL+F7 shows the test screen's windows where the GUI
// file puts them.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"

namespace {

using ProgramRun::Describe;
using ProgramRun::Pixel;
using ProgramRun::Screenshot;

bool Near(const Pixel& p, int r, int g, int b, int tolerance)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// The colours the pictures of scripts/make-gui-pictures are drawn in.
constexpr int kTolerance = 24;
bool IsBackground(const Pixel& p)
{
    // The top of the gradient; lower rows are darker blue.
    return p.b > p.r + 25 && p.b > p.g + 15 && p.r < 70;
}
bool IsPanelFill(const Pixel& p) { return Near(p, 74, 58, 48, kTolerance); }
bool IsPanelFrame(const Pixel& p) { return Near(p, 205, 165, 80, kTolerance); }
bool IsButtonFace(const Pixel& p) { return p.g > p.r + 40 && p.g > p.b + 30; }
bool IsBar(const Pixel& p) { return p.r > 170 && p.b < 110 && p.r > p.g + 50; }
bool IsGlyph(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

void CopyGUIContent(const TestSupport::TempFolder& folder)
{
    ProgramRun::CopyContent(folder, ProgramRun::kGUIContent, ProgramRun::kTestScreenMenu);
}

// Plays the script on the test screens in both loop modes, closing the program after its last
// line. Each run that ended normally with the count of screenshots, each as wide as the screen,
// has them checked; then its GUI logs.
template <class Checks>
void PlayWithTheMouse(ProgramRun::StepScript script, std::size_t count, Checks checks)
{
    script.Close();
    const auto copyContent = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, ProgramRun::kMouseGUIContent, ProgramRun::kTestScreenMenu);
    };
    for (const ProgramRun::Run& run : ProgramRun::RunInBothLoopModes(script.text, "", 60 * ProgramRun::kTimeScale, copyContent)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        ASSERT_EQ(run.shots.size(), count) << folder.Read("Logs/log.log");
        for (const Screenshot& shot : run.shots)
            ASSERT_EQ(shot.width, 1024);
        checks(run.shots);
        ProgramRun::ExpectNoGUIError(folder);
    }
}

// A rectangle of the screen in pixels, and points in its relative coordinates.
struct Box {
    double left, top, right, bottom;
    double X(double u) const { return left + (right - left) * u; }
    double Y(double v) const { return top + (bottom - top) * v; }
    Box Inner(double l, double t, double r, double b) const { return {X(l), Y(t), X(r), Y(b)}; }
    // The square a ratio of 1 leaves of the box, about its middle.
    Box Square() const
    {
        const double side = std::min(right - left, bottom - top);
        const double cx = (left + right) / 2;
        const double cy = (top + bottom) / 2;
        return {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
    }
};

void CheckTestScreen(const Screenshot& shot)
{
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    // Where testscreen.gui puts its windows on a screen of 1024 x 768.
    const Box screen{0, 0, 1024, 768};
    const Box panel = screen.Inner(0.06, 0.08, 0.56, 0.72);
    const Box title = panel.Inner(0.08, 0.06, 0.92, 0.26);
    const Box button = panel.Inner(0.1, 0.36, 0.45, 0.9).Square();
    const Box clip = screen.Inner(0.62, 0.1, 0.94, 0.56).Square();

    EXPECT_TRUE(IsBackground(shot.At(2, 2))) << Describe(shot.At(2, 2));
    EXPECT_TRUE(IsBackground(shot.At(panel.left - 4, panel.Y(0.5)))) << "left of the panel";

    const Pixel fill = shot.At(panel.X(0.5), panel.Y(0.31));
    EXPECT_TRUE(IsPanelFill(fill)) << "inside the panel " << Describe(fill);
    const Pixel frame = shot.At(panel.left + 8, panel.Y(0.5));
    EXPECT_TRUE(IsPanelFrame(frame)) << "the panel's frame " << Describe(frame);

    int glyphs = 0;
    for (double y = title.top; y < title.bottom; ++y) {
        for (double x = title.left; x < title.right; ++x)
            glyphs += IsGlyph(shot.At(x, y));
    }
    EXPECT_GT(glyphs, 40) << "white glyph pixels of the title";

    const Pixel face = shot.At(button.X(0.5), button.Y(0.6));
    EXPECT_TRUE(IsButtonFace(face)) << "the button's face " << Describe(face);
    const Pixel corner = shot.At(button.X(0.04), button.Y(0.04));
    EXPECT_TRUE(IsPanelFill(corner)) << "the panel through the button's corner " << Describe(corner);

    // The bar spans 0.5 to 1.35 of the clipping window's width and 0.08 to 0.36 of its height.
    const Pixel inside = shot.At(clip.X(0.6), clip.Y(0.25));
    EXPECT_TRUE(IsBar(inside)) << "the bar inside the circle " << Describe(inside);
    const Pixel outside = shot.At(clip.X(0.95), clip.Y(0.12));
    EXPECT_FALSE(IsBar(outside)) << "the bar outside the circle " << Describe(outside);
    EXPECT_TRUE(IsBackground(outside)) << Describe(outside);
}

TEST(Program, ShowsTheGUITestScreenInAScreenshotWithAndWithoutLoopThreads)
{
    constexpr int kScale = ProgramRun::kTimeScale;
    // Once the screen is drawn.
    ProgramRun::StepScript script;
    script.Screenshot();
    script.Close();
    const ProgramRun::WorkerLoops renderAndUpdate = {"render and update loops on workers", "RENDER UPDATE"};
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * kScale, CopyGUIContent, renderAndUpdate)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        // The screen loads without an error line.
        ProgramRun::ExpectNoGUIError(folder);
        // The first one, or none.
        const Screenshot shot = run.shots.empty() ? Screenshot{} : run.shots.front();
        ASSERT_FALSE(shot.rgba.empty()) << "no PNG screenshot\n" << folder.Read("Logs/log.log");
        CheckTestScreen(shot);
    }
}

} // namespace

namespace {

// Where the frame of the panel begins on the row y, scanning from x to the right; -1 when the
// row has no frame pixel.
int FrameStart(const Screenshot& shot, int x, int y)
{
    for (; x < shot.width; ++x) {
        if (IsPanelFrame(shot.At(x, y)))
            return x;
    }
    return -1;
}

// Down the column x from y.
int FrameTop(const Screenshot& shot, int x, int y)
{
    for (; y < shot.height; ++y) {
        if (IsPanelFrame(shot.At(x, y)))
            return y;
    }
    return -1;
}

} // namespace

TEST(Program, TheTestScreenAnswersTheMouseWithAndWithoutLoopThreads)
{
    const Box screen{0, 0, 1024, 768};
    const Box panel = screen.Inner(0.06, 0.08, 0.56, 0.72);
    const Box button = panel.Inner(0.1, 0.36, 0.45, 0.9).Square();
    const double pressX = panel.X(0.5);
    const double pressY = panel.Y(0.31);
    // Over the background, away from every window.
    const double awayX = 800;
    const double awayY = 700;
    // Each line waits for a frame that took the one before; the hovered button's glow fades in
    // in the game's own time.
    ProgramRun::StepScript script;
    // 1: the cursor rests on the first button.
    script.Move(button.X(0.5), button.Y(0.5));
    script.Pause(1000);
    script.Screenshot();
    // 2: a click on the button, then the cursor moves on.
    script.Click(button.X(0.5), button.Y(0.5));
    script.Move(awayX, awayY);
    script.Screenshot();
    // 3: the panel dragged by (+120, +40).
    script.Move(pressX, pressY);
    script.Step("LBUTTONDOWN", pressX, pressY);
    script.Move(pressX + 60, pressY + 20);
    script.Move(pressX + 120, pressY + 40);
    script.Step("LBUTTONUP", pressX + 120, pressY + 40);
    script.Move(awayX, awayY);
    script.Screenshot();
    // 4: dragged back by the transparent corner of the moved button.
    const double cornerX = button.X(0.04) + 120;
    const double cornerY = button.Y(0.04) + 40;
    script.Move(cornerX, cornerY);
    script.Step("LBUTTONDOWN", cornerX, cornerY);
    script.Move(cornerX - 60, cornerY - 20);
    script.Move(cornerX - 120, cornerY - 40);
    script.Step("LBUTTONUP", cornerX - 120, cornerY - 40);
    script.Move(awayX, awayY);
    script.Screenshot();

    PlayWithTheMouse(script, 4, [&](const std::vector<Screenshot>& shots) {
        // 1: the hovered button shows its glow at its rim, the other one does not.
        const Box second = panel.Inner(0.55, 0.36, 0.9, 0.9).Square();
        const Pixel lit = shots[0].At(button.X(0.5), button.Y(0.12));
        const Pixel plain = shots[0].At(second.X(0.5), second.Y(0.12));
        EXPECT_GT(lit.r, plain.r + 40) << Describe(lit) << " against " << Describe(plain);

        // 2: the click left the panel where it was.
        CheckTestScreen(shots[1]);
        const int left = FrameStart(shots[1], static_cast<int>(panel.left) - 10, static_cast<int>(panel.Y(0.5)));
        const int top = FrameTop(shots[1], static_cast<int>(panel.X(0.5)), static_cast<int>(panel.top) - 10);
        ASSERT_GT(left, 0);
        ASSERT_GT(top, 0);

        // 3: dragged by exactly (120, 40), its pixels with it.
        EXPECT_EQ(FrameStart(shots[2], left + 60, static_cast<int>(panel.Y(0.5)) + 40), left + 120);
        EXPECT_EQ(FrameTop(shots[2], static_cast<int>(panel.X(0.5)) + 120, top + 20), top + 40);
        std::string moved;
        // From below the statistics overlay, whose text in the top left corner changes.
        for (double v = 0.06; v < 0.34; v += 0.04) {
            for (double u = 0.02; u < 1.0; u += 0.04) {
                const Pixel before = shots[1].At(panel.X(u), panel.Y(v));
                const Pixel after = shots[2].At(panel.X(u) + 120, panel.Y(v) + 40);
                if (before.r != after.r || before.g != after.g || before.b != after.b)
                    moved += " (" + std::to_string(u) + ", " + std::to_string(v) + "): " + Describe(before) + " " +
                             Describe(after);
            }
        }
        EXPECT_EQ(moved, "") << "the panel's upper part, its frame and title, moved unchanged";

        // 4: the press on the button's transparent corner took the panel back.
        EXPECT_EQ(FrameStart(shots[3], static_cast<int>(panel.left) - 10, static_cast<int>(panel.Y(0.5))), left);
        EXPECT_EQ(FrameTop(shots[3], static_cast<int>(panel.X(0.5)), static_cast<int>(panel.top) - 10), top);
    });
}

namespace {

// Where widgets.gui puts its widgets on a screen of 1024 x 768.
struct WidgetPlaces {
    Box screen{0, 0, 1024, 768};
    Box widgets = screen.Inner(0.04, 0.77, 0.96, 0.99);
    Box radios[3] = {widgets.Inner(0.01, 0.06, 0.09, 0.44).Square(), widgets.Inner(0.1, 0.06, 0.18, 0.44).Square(),
                     widgets.Inner(0.19, 0.06, 0.27, 0.44).Square()};
    Box toggle = widgets.Inner(0.01, 0.54, 0.09, 0.92).Square();
    Box slider = widgets.Inner(0.34, 0.02, 0.99, 0.56);
    Box rail = slider.Inner(0.1, 0.25, 0.9, 0.5);
    Box label = slider.Inner(0.1, 0.6, 0.9, 1.0);
    Box barTop = widgets.Inner(0.4, 0.66, 0.93, 0.94).Inner(0.02, 0.15, 0.98, 0.48);
};

// A box shows its checked look, the green face, in its middle.
bool Checked(const Screenshot& shot, const Box& box) { return IsButtonFace(shot.At(box.X(0.5), box.Y(0.5))); }

// The columns of the label that hold white glyph pixels: the first and the last.
std::pair<int, int> GlyphColumns(const Screenshot& shot, const Box& box)
{
    int first = -1;
    int last = -1;
    for (double x = box.left; x < box.right; ++x) {
        for (double y = box.top; y < box.bottom; ++y) {
            if (IsGlyph(shot.At(x, y))) {
                if (first < 0)
                    first = static_cast<int>(x);
                last = static_cast<int>(x);
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(Program, TheWidgetsAnswerTheMouseWithAndWithoutLoopThreads)
{
    const WidgetPlaces at;
    // Each line waits for a frame that took the one before; the next action waits for the
    // picture to be written.
    ProgramRun::StepScript script;
    const auto click = [&script](const Box& box) {
        script.Move(box.X(0.5), box.Y(0.5));
        script.Click(box.X(0.5), box.Y(0.5));
    };
    const auto shoot = [&script] { script.Screenshot(); };
    // 0: as loaded; 1-3: each radio box clicked; 4-5: the toggle box twice; 6: the knob dragged
    // from its place for 25 to well past the rail's right end.
    shoot();
    for (const Box& radio : {at.radios[1], at.radios[2], at.radios[0]}) {
        click(radio);
        shoot();
    }
    for (int i = 0; i < 2; ++i) {
        click(at.toggle);
        shoot();
    }
    const double knobX = at.rail.X(0.03 + 0.94 * 0.25);
    const double knobY = at.rail.Y(0.5);
    script.Move(knobX, knobY);
    script.Step("LBUTTONDOWN", knobX, knobY);
    // The knob follows the pointer from the step after the one that took the press.
    script.Frames(2);
    script.Move(at.rail.X(0.6), knobY);
    script.Move(at.rail.right + 80, knobY);
    script.Frames(2);
    script.Step("LBUTTONUP", at.rail.right + 80, knobY);
    shoot();

    PlayWithTheMouse(script, 7, [&](const std::vector<Screenshot>& shots) {
        const auto radios = [&](const Screenshot& shot) {
            return std::vector<bool>{Checked(shot, at.radios[0]), Checked(shot, at.radios[1]),
                                     Checked(shot, at.radios[2])};
        };
        // A click on each radio box leaves only it checked.
        EXPECT_EQ(radios(shots[0]), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(radios(shots[1]), (std::vector<bool>{false, true, false}));
        EXPECT_EQ(radios(shots[2]), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(radios(shots[3]), (std::vector<bool>{true, false, false}));
        // The toggle box flips twice.
        EXPECT_FALSE(Checked(shots[3], at.toggle));
        EXPECT_TRUE(Checked(shots[4], at.toggle));
        EXPECT_FALSE(Checked(shots[5], at.toggle));

        // As loaded, the bar shows the slider's 25 %; past the rail's end the knob stands at the
        // maximum, the label has a digit more and the bar is full.
        EXPECT_TRUE(IsBar(shots[0].At(at.barTop.X(0.1), at.barTop.Y(0.5))));
        EXPECT_FALSE(IsBar(shots[0].At(at.barTop.X(0.5), at.barTop.Y(0.5))));
        EXPECT_TRUE(IsBar(shots[6].At(at.barTop.X(0.9), at.barTop.Y(0.5))))
            << Describe(shots[6].At(at.barTop.X(0.9), at.barTop.Y(0.5)));
        const Pixel knob = shots[6].At(at.rail.X(0.97), at.rail.Y(0.5));
        EXPECT_TRUE(IsButtonFace(knob)) << "the knob at the rail's end " << Describe(knob);
        const auto before = GlyphColumns(shots[0], at.label);
        const auto after = GlyphColumns(shots[6], at.label);
        ASSERT_GT(before.first, 0) << "the label's text";
        EXPECT_GT(after.second - after.first, before.second - before.first + 4) << "\"Value: 100\" against \"Value: 25\"";
    });
}

TEST(Program, TheStillTestScreenLooksTheSameCachedAsATextureAsDrawnEveryFrame)
{
    // Late enough in the game's time for the strip to have come to rest; two shots, each one made
    // either from the cache texture or between a blink phase and the caching delay.
    ProgramRun::StepScript script;
    script.Pause(3500);
    script.Screenshot();
    script.Pause(200);
    script.Screenshot();
    script.Close();
    const auto caching = [](const char* mode) {
        return [mode](const TestSupport::TempFolder& folder) {
            CopyGUIContent(folder);
            std::string screen = folder.Read("gui/testscreen.gui");
            const std::string setting = "CACHING_MODE=\"CACHE_TEXTURE\"";
            ASSERT_NE(screen.find(setting), std::string::npos);
            screen.replace(screen.find(setting), setting.size(), std::string("CACHING_MODE=\"") + mode + "\"");
            folder.Write("gui/testscreen.gui", screen);
        };
    };
    const std::vector<ProgramRun::Run> runs =
        ProgramRun::RunAtOnce({{"the screen's own setting", "", caching("CACHE_TEXTURE")},
                               {"drawn every frame", "", caching("OFF")}},
                              script.text, 60 * ProgramRun::kTimeScale);
    for (const ProgramRun::Run& run : runs) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        ASSERT_EQ(run.shots.size(), 2u) << folder.Read("Logs/log.log");
        for (const Screenshot& shot : run.shots) {
            ASSERT_EQ(shot.width, 1024);
            ASSERT_EQ(shot.height, 768);
        }
        CheckTestScreen(run.shots.back());
    }
    // Below the statistics overlay, whose text differs (it names the caching state).
    constexpr int kOverlayRows = 100;
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Screenshot& cached = runs[0].shots[k];
        const Screenshot& drawn = runs[1].shots[k];
        int worst = 0;
        std::string where;
        for (int y = kOverlayRows; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const Pixel a = cached.At(x, y);
                const Pixel b = drawn.At(x, y);
                const int difference = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                if (difference > worst) {
                    worst = difference;
                    where = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Describe(a) + " " + Describe(b);
                }
            }
        }
        EXPECT_LE(worst, 1) << where;
    }
}
