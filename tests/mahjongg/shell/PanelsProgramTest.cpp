// The real program, headless, on its test screens with the panels screen: screenshots taken with
// CTRL+F7 show a button's hint beside the cursor inside the screen, the carousel turned by its
// next button and the list scrolled by a drag, with the loops on the main thread and on workers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"

namespace {

using ProgramRun::Describe;
using ProgramRun::Pixel;
using ProgramRun::Screenshot;

// The colours scripts/make-gui-pictures draws the pictures in.
bool IsButtonFace(const Pixel& p) { return p.g > p.r + 40 && p.g > p.b + 30; }
bool IsBar(const Pixel& p) { return p.r > 170 && p.b < 110 && p.r > p.g + 50; }
bool IsGlyph(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// The first row from the top of the column whose pixel passes; -1 when none does.
template <class Test>
int FirstRow(const Screenshot& shot, int x, int top, int bottom, Test test)
{
    for (int y = top; y < bottom; ++y) {
        if (test(shot.At(x, y)))
            return y;
    }
    return -1;
}

TEST(Program, PanelsScreenShowsHintsTurnsTheCarouselAndScrollsTheList)
{
    constexpr int kScale = ProgramRun::kTimeScale;
    // Where panels.gui puts its windows on a screen of 1024 x 768: the edge button's middle, the
    // carousel's next button and middle, the list's content and its slider's column.
    constexpr int kEdgeX = 985;
    constexpr int kEdgeY = 668;
    constexpr int kNextX = 651;
    constexpr int kNextY = 668;
    constexpr int kCarouselX = 512;
    constexpr int kListX = 150;
    constexpr int kListY = 700;
    constexpr int kKnobX = 288;

    // Each line waits for a frame that took the one before; the pauses are the blends' and
    // the carousel's turn in the game's own time.
    ProgramRun::StepScript script;
    // The cursor rests on the edge button until its hint has blended in.
    script.Move(kEdgeX - 4, kEdgeY);
    script.Step("MOUSEMOVE", kEdgeX, kEdgeY);
    script.Until("WINDOW PANELS_TOOLTIP");
    script.Pause(600);
    script.Screenshot();
    // The carousel's next button.
    script.Move(kNextX, kNextY);
    script.Click(kNextX, kNextY);
    script.Pause(1000);
    script.Screenshot();
    // The list dragged up by 80.
    script.Move(kListX, kListY);
    script.Step("LBUTTONDOWN", kListX, kListY);
    for (int i = 1; i <= 4; ++i)
        script.Step("MOUSEMOVE", kListX, kListY - 20 * i);
    script.Step("LBUTTONUP", kListX, kListY - 80);
    script.Pause(500);
    script.Screenshot();
    script.Close();

    const auto copyContent = [](const TestSupport::TempFolder& folder) {
        ProgramRun::CopyContent(folder, ProgramRun::kMouseGUIContent, ProgramRun::kPanelsMenu);
    };
    // With the loops on workers the tool tip's first text draws new glyphs on the update thread
    // while the render step draws the statistics with the same font.
    for (const ProgramRun::Run& run :
         ProgramRun::RunInBothLoopModes(script.text, "", 60 * kScale, copyContent)) {
        SCOPED_TRACE(run.name);
        const TestSupport::TempFolder& folder = *run.folder;
        ASSERT_EQ(run.exitValue, 0) << folder.Read("program.out");
        ProgramRun::ExpectNoGUIError(folder);
        const std::vector<Screenshot>& shots = run.shots;
        ASSERT_EQ(shots.size(), 3u) << folder.Read("Logs/log.log");
        for (const Screenshot& shot : shots) {
            ASSERT_EQ(shot.width, 1024);
            ASSERT_EQ(shot.height, 768);
        }
        const Screenshot& hint = shots[0];
        const Screenshot& turned = shots[1];
        const Screenshot& scrolled = shots[2];

        // The hint's text below the cursor and left of it (left of the button too): moved inside the
        // right edge.
        EXPECT_GT(hint.Count(kEdgeX - 150, kEdgeY + 18, kEdgeX - 40, kEdgeY + 70, IsGlyph), 20)
            << "the hint's white glyphs left of the cursor";
        EXPECT_EQ(turned.Count(kEdgeX - 150, kEdgeY + 18, kEdgeX - 40, kEdgeY + 70, IsGlyph), 0)
            << "gone once the cursor left the button";

        // The carousel showed the button picture, then the bar.
        const Pixel before = hint.At(kCarouselX, kNextY);
        EXPECT_TRUE(IsButtonFace(before)) << Describe(before);
        const Pixel after = turned.At(kCarouselX, kNextY);
        EXPECT_TRUE(IsBar(after)) << Describe(after);

        // The slider's knob moved down the rail as the list scrolled.
        const int knobBefore = FirstRow(turned, kKnobX, 584, 753, IsButtonFace);
        const int knobAfter = FirstRow(scrolled, kKnobX, 584, 753, IsButtonFace);
        ASSERT_GE(knobBefore, 0);
        EXPECT_GT(knobAfter, knobBefore + 4) << "the knob's top row before " << knobBefore << ", after " << knobAfter;
    }
}

} // namespace
