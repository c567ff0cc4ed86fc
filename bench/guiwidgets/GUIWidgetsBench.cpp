// Widgets on the 500-window tree of guiwindows, under one window that covers the screen. Budgets:
//   a routed press and release (GUISystem::CursorStart, CursorStop) on a radio box of a group
//   of five, which checks it and unchecks the one checked before                  250 us
//   a drag step of a slider's knob routed by GUISystem::CursorMove (the knob moves, the value
//   follows, the knob is placed again and the label rewritten)                    60 us
//   GUISystem::StepInputWindow over 200 candidates                               1 ms
//   GUISystem::MoveInputWindow over 200 candidates                             0.5 ms
// The work is single-threaded and CPU-bound: it is timed in the thread's CPU time.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/TextManager.h"
#include "support/CpuTexture2D.h"
#include "support/GUIWindowTree.h"
#include "support/RecordingSprite.h"

namespace {

using BenchSupport::Ptr;
using BenchSupport::Report;
using BenchSupport::ThreadSeconds;

constexpr int kClicks = 5000;
constexpr int kDragSteps = 20000;
constexpr int kSteps = 2000;
// Has to agree with what Candidates builds: 20 top-level windows with 9 children each, 20 * (1 +
// 9) = 200. main compares it with the count the system collects.
constexpr std::size_t kCandidates = 200;
constexpr double kClickBudgetUs = 250.0;
constexpr double kDragBudgetUs = 60.0;
constexpr double kStepBudgetMs = 1.0;
constexpr double kMoveBudgetMs = 0.5;

Engine::XML::Node Parse(const std::wstring& text)
{
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

// Five radio boxes of 40 pixels in a row at y 20 on the right half, each naming the others.
std::wstring RadioBoxes()
{
    // Only the goal ON carries a texture, so checking and unchecking a box also changes what it
    // shows. Both goals use the same shape, so a box keeps its place and can be hit in either
    // state.
    std::wstring text;
    for (int i = 0; i < 5; ++i) {
        std::wstring group;
        for (int j = 0; j < 5; ++j) {
            // A box leaves itself out of its group: for i = 0 the list names R1, R2, R3 and R4.
            if (j != i)
                group += L"\"|R" + std::to_wstring(j) + L"|\" ";
        }
        // Pixels are divided by the screen width of 1000 set in main. Box 2 starts at 720 / 1000 =
        // 0.72 and ends at 0.76, so it covers x 720 to 760; 0.04 to 0.12 of the height of 500
        // gives y 20 to 60. The click positions in main are derived from the same numbers.
        const float left = (600.0f + 60.0f * static_cast<float>(i)) / 1000.0f;
        text += L"<WINDOW NAME=\"R" + std::to_wstring(i) +
                L"\" TYPE=\"CHECKBOX\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\"><RELATIV L=\"" +
                std::to_wstring(left) + L"\" T=\"0.04\" R=\"" + std::to_wstring(left + 0.04f) +
                L"\" B=\"0.12\"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"O\" "
                L"INPUT_FOCUS_FLAGS=\"NORMAL\"/></OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"ON\" SHAPE=\"P\" "
                L"OPTIONS=\"O\" ANI_NORMAL=\"G\"/><ANIM_GOAL NAME=\"OFF\" SHAPE=\"P\" OPTIONS=\"O\"/></ANIM_GOALS>"
                L"<TEXTURE_GOALS><TEXTURE_GOAL NAME=\"G\" ANIMATION=\"GUI_BENCH_TEXTURE\"/></TEXTURE_GOALS>"
                L"</WINDOW_PARAMS><CHECKBOX_PARAMS GOAL_CHECKED=\"ON\" GOAL_UNCHECKED=\"OFF\" ONE_WAY_CLICK=\"1\">"
                L"<CHECKGROUP>" + group + L"</CHECKGROUP></CHECKBOX_PARAMS></WINDOW>";
    }
    return text;
}

// A slider (600,200)-(900,260) whose rail holds a 30-pixel knob, with a label.
constexpr const wchar_t* kSlider =
    LR"(<WINDOW NAME="S" TYPE="SLIDER"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME="P"><RELATIV L="0.6" T="0.4" R="0.9" B="0.52"/></SHAPE_GOAL></SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME="A" SHAPE="P"/></ANIM_GOALS></WINDOW_PARAMS>
<WINDOW NAME="RAIL"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME="P"><RELATIV L="0" T="0" R="1" B="0.5"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME="O" INPUT_FOCUS_FLAGS="NORMAL"/></OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME="A" SHAPE="P" OPTIONS="O"/></ANIM_GOALS></WINDOW_PARAMS>
<WINDOW NAME="KNOB"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME="P" MOVE_RELATIV="0"><RELATIV L="0" T="0" R="0.1" B="1"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME="O" INPUT_FOCUS_FLAGS="NORMAL" MOUSE_MOVE="1"/></OPTION_GOALS><TEXTURE_GOALS><TEXTURE_GOAL NAME="G" ANIMATION="GUI_BENCH_TEXTURE"/></TEXTURE_GOALS><ANIM_GOALS><ANIM_GOAL NAME="A" SHAPE="P" OPTIONS="O" ANI_NORMAL="G"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW></WINDOW>
<WINDOW NAME="LABEL"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME="P"><RELATIV L="0" T="0.5" R="1" B="1"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME="O" DRAW_TEXT="1" CAN_CHANGE_TEXT="1"/></OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME="A" SHAPE="P" OPTIONS="O"/></ANIM_GOALS><TEXT_PARAM TEXT_ID="BENCH_SLIDER_VALUE"/></WINDOW_PARAMS></WINDOW>
<SLIDER_PARAMS SLIDER="KNOB" SLIDER_RAIL="RAIL" LABEL="LABEL" MAX_VALUE="1000" ACT_VALUE="500"/></WINDOW>)";

// kCandidates windows taking input: 20 top-level windows in a row of four columns, each with
// nine children in a grid.
std::wstring Candidates()
{
    std::wstring text = L"<GUI>";
    // The inner text is placed inside the window's element after its parameters, which makes those
    // windows children whose fractions refer to this window.
    const auto window = [](const std::wstring& name, float l, float t, float r, float b, const std::wstring& inner) {
        return L"<WINDOW NAME=\"" + name + L"\"><WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME=\"P\"><RELATIV L=\"" +
               std::to_wstring(l) + L"\" T=\"" + std::to_wstring(t) + L"\" R=\"" + std::to_wstring(r) + L"\" B=\"" +
               std::to_wstring(b) +
               L"\"/></SHAPE_GOAL></SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"O\" INPUT_FOCUS_FLAGS=\"NORMAL\"/>"
               L"</OPTION_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"A\" SHAPE=\"P\" OPTIONS=\"O\"/></ANIM_GOALS>"
               L"</WINDOW_PARAMS>" +
               inner + L"</WINDOW>";
    };
    for (int top = 0; top < 20; ++top) {
        std::wstring children;
        for (int child = 0; child < 9; ++child) {
            // The remainder gives the column and the quotient the row. Child 5 has x = 2/3 and y =
            // 1/3, so with the margins added below it spans 0.687 to 0.967 across and 0.353 to
            // 0.633 down.
            const float x = static_cast<float>(child % 3) / 3.0f;
            const float y = static_cast<float>(child / 3) / 3.0f;
            // top * 9 + child numbers the children from C0 to C179 across all parents, so no name
            // occurs twice.
            children += window(L"C" + std::to_wstring(top * 9 + child), x + 0.02f, y + 0.02f, x + 0.3f, y + 0.3f, L"");
        }
        // Here the remainder by 5 gives five columns and the quotient four rows: top 7 starts at x
        // 0.4, y 0.25. The insets leave a gap of 0.02 between neighbours in both directions, such
        // as 0.19 to 0.21, so the windows do not overlap.
        const float x = static_cast<float>(top % 5) * 0.2f;
        const float y = static_cast<float>(top / 5) * 0.25f;
        text += window(L"T" + std::to_wstring(top), x + 0.01f, y + 0.01f, x + 0.19f, y + 0.24f, children);
    }
    return text + L"</GUI>";
}

// Counts the slider's change signals, so that main can prove that the drag steps really changed
// the value. The has_slots base is what allows a signal to be connected to its member function.
struct Changes : SigSlot::has_slots {
    int count = 0;
    int On(Engine::GUISlider&, float)
    {
        ++count;
        return 0;
    }
};

} // namespace

int main()
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // One opaque white 4 by 4 texture serves the radio boxes and the knob. It is registered under
    // the name their goals use before any window is loaded.
    const auto texture = std::make_shared<TestSupport::CpuTexture2D>();
    texture->Create(4, 4, std::vector<Engine::Texture2D::Color>(16, Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, 1.0f)));
    engine.GetAnimationManager()->AddDefaultAnimationFromTexture(L"GUI_BENCH_TEXTURE", texture);
    // The label's text takes the slider's value, printed without decimals. The fixed prefix is
    // what main looks for after the drag.
    engine.GetTextManager()->Load(Parse(LR"(<TEXTE><TEXT NAME="BENCH_SLIDER_VALUE" LANG="GER">"|Wert: {:.0f}|"</TEXT></TEXTE>)"));

    Engine::GUISystem system;
    TestSupport::RecordingSprite sprite;
    system.SetSprite(&sprite);
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    const std::vector<Ptr> tree = BenchSupport::BuildTree(system);
    // The order of this text matters: SCREEN is fetched below as the first window and the slider
    // as the last, with the radio boxes between them.
    system.Load(Parse(L"<GUI><WINDOW NAME=\"SCREEN\"/>" + RadioBoxes() + kSlider + L"</GUI>"));
    const Ptr screen = system.GetWindows().at(0);
    // SCREEN comes from the file without a shape, so it is given the full screen here before the
    // tree is hung under it.
    screen->GetActualState().Shape().SetRelativ(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1.0f, 1.0f)));
    screen->AddSubWindow(tree.front());
    BenchSupport::SteppedTimer timer;
    system.Update(timer);
    std::printf("%zu windows in the tree, 5 radio boxes, a slider\n", tree.size());
    bool ok = true;

    Engine::Cursor cursor(engine);
    cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    Engine::ProcessedList processed(L"BENCH");
    // CursorStart and CursorStop take no coordinates, so the place of a click must be set
    // beforehand, both in the cursor and through CursorMove. The focus check follows the move, so
    // it works with the new position. The clicks are timed without any of this.
    const auto moveTo = [&](float x, float y) {
        const cml::vector2f at(x, y);
        cursor.SetPosition(at);
        system.CursorMove(cursor, at, processed);
        system.focusCheck();
    };

    // Each click goes to the next box: it is checked and the one before unchecked.
    std::vector<std::shared_ptr<Engine::GUICheckBoxButton>> boxes;
    // The boxes are collected in the system's order, which must match R0 to R4, because the index
    // below selects both the box to test and the pixel to click.
    for (const Ptr& window : system.GetWindows()) {
        if (auto box = std::dynamic_pointer_cast<Engine::GUICheckBoxButton>(window))
            boxes.push_back(box);
    }
    ok &= boxes.size() == 5;
    double clickSeconds = 0.0;
    // The first 50 clicks, ten rounds over the five boxes, warm up and are not timed. That leaves
    // exactly kClicks timed clicks, which is the divisor used below.
    for (int i = 0; i < kClicks + 50; ++i) {
        const std::size_t index = static_cast<std::size_t>(i) % boxes.size();
        // Aims at the middle of the box: index 2 gives x 740, between its edges 720 and 760, and y
        // 40 lies between 20 and 60.
        moveTo(620.0f + 60.0f * static_cast<float>(index), 40.0f);
        const double start = ThreadSeconds();
        system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
        system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
        if (i >= 50)
            clickSeconds += ThreadSeconds() - start;
        // Checked after every click, warm-up included, so a click that missed its box fails the
        // run instead of passing as a cheap one.
        ok &= boxes[index]->IsChecked();
    }
    // Exactly one box may remain checked, which shows that each click also unchecked the box
    // before it.
    std::size_t checked = 0;
    for (const auto& box : boxes)
        checked += box->IsChecked() ? 1 : 0;
    ok &= checked == 1;
    ok &= Report("GUISystem::CursorStart and CursorStop clicking a radio box of five",
                 clickSeconds * 1e6 / static_cast<double>(kClicks), "us", kClickBudgetUs);

    // The knob is grabbed and dragged one pixel and back: each step changes the value.
    const auto slider = std::dynamic_pointer_cast<Engine::GUISlider>(system.GetWindows().back());
    ok &= slider != nullptr;
    // The rail covers x 600 to 900 and y 200 to 230, the upper half of the slider. The knob is a
    // tenth of it, 30 pixels wide, and at 500 of 1000 it sits around the middle, x 750, so this
    // point falls on it.
    moveTo(750.0f, 207.0f);
    system.CursorStart(cursor, Engine::CursorAction::ACTION1, processed);
    // The press must have taken hold of the knob itself, or the loop would time moves that drag
    // nothing.
    ok &= system.GetHotWindow() == slider->FindSubWindow(L"KNOB");
    Changes changes;
    // Connected after the press, so a change caused by pressing would not enter the count.
    slider->signalChanged.connect(&changes, &Changes::On);
    double dragSeconds = 0.0;
    for (int i = 0; i < kDragSteps; ++i) {
        // The position alternates between x 750 on even steps and 753 on odd ones. From the second
        // step on each move therefore differs from the last, and the knob stays near the middle
        // instead of running into an end of the rail.
        const cml::vector2f at(750.0f + static_cast<float>(i & 1) * 3.0f, 207.0f);
        cursor.SetPosition(at);
        const double start = ThreadSeconds();
        system.CursorMove(cursor, at, processed);
        dragSeconds += ThreadSeconds() - start;
    }
    system.CursorStop(cursor, Engine::CursorAction::ACTION1, processed);
    // The first step stays where the press was.
    ok &= changes.count == kDragSteps - 1;
    // Small moves around the middle must leave the value near its starting 500; a jump to either
    // end would show up here.
    ok &= slider->GetValue() > 400.0f && slider->GetValue() < 600.0f;
    ok &= slider->GetLabelWindow()->GetText().GetText().starts_with(L"Wert: ");
    ok &= Report("GUISystem::CursorMove dragging a slider's knob", dragSeconds * 1e6 / static_cast<double>(kDragSteps),
                 "us", kDragBudgetUs);

    // The navigation runs in a system of its own, so the tree, the radio boxes and the slider are
    // not among its candidates.
    Engine::GUISystem navigation;
    navigation.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    navigation.Load(Parse(Candidates()));
    ok &= navigation.CollectInputCandidates().size() == kCandidates;
    // One step is taken before the clock starts, so the first choice of an input window is not
    // part of the figure.
    navigation.StepInputWindow(true, false, 0.66f);
    double start = ThreadSeconds();
    // The first argument is false only when i % 4 is 3, so the calls repeat true, true, true,
    // false. The loop thus exercises both values without undoing every step. Each call must report
    // success, or the run fails.
    for (int i = 0; i < kSteps; ++i)
        ok &= navigation.StepInputWindow((i & 1) == 0 || (i & 2) == 0, false, 0.66f);
    ok &= Report("GUISystem::StepInputWindow over 200 candidates",
                 (ThreadSeconds() - start) * 1e3 / static_cast<double>(kSteps), "ms", kStepBudgetMs);

    // Ordered as a circuit, +x, +y, -x, -y, so that the loop can turn from one to the next by
    // counting up.
    const cml::vector2f directions[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}};
    int moved = 0;
    start = ThreadSeconds();
    // (i / 3) & 3 keeps a direction for three calls and then turns: i = 0 to 2 goes +x, 3 to 5 +y,
    // 6 to 8 -x, 9 to 11 -y, and 12 starts again. The opposite legs keep the moves from piling up
    // against one edge.
    for (int i = 0; i < kSteps; ++i)
        moved += navigation.MoveInputWindow(directions[(i / 3) & 3], false, 0.66f) ? 1 : 0;
    // A single move may report false, unlike the steps above, but more than 1000 of the 2000 must
    // succeed, or the figure would mostly describe failed searches.
    ok &= moved > kSteps / 2;
    ok &= Report("GUISystem::MoveInputWindow over 200 candidates",
                 (ThreadSeconds() - start) * 1e3 / static_cast<double>(kSteps), "ms", kMoveBudgetMs);
    return ok ? 0 : 1;
}
