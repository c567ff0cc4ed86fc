// The scrolling panel, the choose panel and the tool tip at the sizes a screen gives them.
// Budgets:
//   GUIPanel::ScrollTo with its UpdateSliders over 200 entries and two sliders    0.5 ms
//   GUIChoosePanel::SetIndex over 50 entries (snaps and blends of every entry)    100 us
//   GUIToolTip::Update with its placement while it follows the cursor              20 us
// Timed in the thread's CPU time, so a loaded machine does not count against them.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUIChoosePanel.h"
#include "engine/engine/gui/GUIPanel.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIToolTip.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/input/ProcessedList.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/GUIWindowTree.h"

namespace {

using BenchSupport::Ptr;
using BenchSupport::Report;
using BenchSupport::SteppedTimer;
using BenchSupport::ThreadSeconds;

// Each count is both the number of timed calls and the divisor of its mean, so changing one needs
// no other edit.
constexpr int kScrolls = 2000;
constexpr int kSelections = 5000;
constexpr int kToolTipSteps = 50000;
constexpr double kScrollBudgetMs = 0.5;
constexpr double kSelectBudgetUs = 100.0;
constexpr double kToolTipBudgetUs = 20.0;

// Writes one shape goal with its edges as fractions, where 0 to 1 spans the parent.
// std::to_wstring gives six decimals, so 0.1 becomes 0.100000. The name goes in unescaped and must
// hold no quotes or markup.
std::wstring Shape(const wchar_t* name, float l, float t, float r, float b)
{
    return std::wstring(L"<SHAPE_GOAL NAME=\"") + name + L"\"><RELATIV L=\"" + std::to_wstring(l) + L"\" T=\"" +
           std::to_wstring(t) + L"\" R=\"" + std::to_wstring(r) + L"\" B=\"" + std::to_wstring(b) +
           L"\"/></SHAPE_GOAL>";
}

// A panel whose content shows 10 of 200 rows, with a vertical and a horizontal slider; a choose
// panel of 50 entries with three goals each; a tool tip and a window with its hint.
std::wstring Screen()
{
    // Row i spans 0.1 * i to 0.1 * (i + 1) of the content's height, so row 199 ends at 20.0 and
    // ten rows fill one view. The width of 1.2 overhangs the content by a fifth, which gives the
    // horizontal slider something to scroll.
    std::wstring rows;
    for (int i = 0; i < 200; ++i)
        rows += L"<WINDOW NAME=\"ROW" + std::to_wstring(i) + L"\"><WINDOW_PARAMS><SHAPE_GOALS>" +
                Shape(L"P", 0.0f, 0.1f * static_cast<float>(i), 1.2f, 0.1f * static_cast<float>(i + 1)) +
                L"</SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\"/></ANIM_GOALS></WINDOW_PARAMS>"
                L"</WINDOW>";
    // The three places are the same 0.8 wide box moved by one parent width: M at 0.1 to 0.9, L at
    // -0.9 to -0.1, R at 1.1 to 1.9. L and R therefore lie wholly outside the parent, to either
    // side.
    std::wstring entries;
    for (int i = 0; i < 50; ++i)
        entries += L"<WINDOW NAME=\"ENTRY" + std::to_wstring(i) + L"\"><WINDOW_PARAMS><SHAPE_GOALS>" +
                   Shape(L"M", 0.1f, 0.1f, 0.9f, 0.9f) + Shape(L"L", -0.9f, 0.1f, -0.1f, 0.9f) +
                   Shape(L"R", 1.1f, 0.1f, 1.9f, 0.9f) +
                   L"</SHAPE_GOALS><ANIM_GOALS><ANIM_GOAL NAME=\"SEL\" SHAPE=\"M\"/><ANIM_GOAL NAME=\"LEFT\" "
                   L"SHAPE=\"L\"/><ANIM_GOAL NAME=\"RIGHT\" SHAPE=\"R\"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>";
    // Builds the parameter block shared by the placed windows. The extra text goes in ahead of the
    // shape goals, and only HINTED uses it, for its tool tip parameters.
    const auto place = [](float l, float t, float r, float b, const std::wstring& extra = L"") {
        return L"<WINDOW_PARAMS>" + extra + L"<SHAPE_GOALS>" + Shape(L"P", l, t, r, b) +
               L"</SHAPE_GOALS><OPTION_GOALS><OPTION_GOAL NAME=\"C\" INPUT_FOCUS_FLAGS=\"NORMAL\"/></OPTION_GOALS>"
               L"<ANIM_GOALS><ANIM_GOAL NAME=\"DEFAULT\" SHAPE=\"P\" OPTIONS=\"C\"/></ANIM_GOALS></WINDOW_PARAMS>";
    };
    // The parts find each other by name: the sliders VS and HS and the panel CONTENT, the entries'
    // goals LEFT, SEL and RIGHT, and TOOLTIP_ID 1 on both HINTED and TIP. Renaming one side alone
    // breaks the link. LIST, CAROUSEL and HINTED occupy separate parts of the screen.
    return L"<GUI><WINDOW NAME=\"LIST\" TYPE=\"PANEL\">" + place(0.0f, 0.0f, 0.4f, 0.5f) +
           L"<WINDOW NAME=\"CONTENT\">" + place(0.0f, 0.0f, 0.9f, 0.9f) + rows + L"</WINDOW>" +
           L"<WINDOW NAME=\"VS\" TYPE=\"SLIDER\">" + place(0.92f, 0.0f, 1.0f, 0.9f) +
           L"<SLIDER_PARAMS MAX_VALUE=\"100\" VERTICAL=\"1\"/></WINDOW>" + L"<WINDOW NAME=\"HS\" TYPE=\"SLIDER\">" +
           place(0.0f, 0.92f, 0.9f, 1.0f) +
           L"<SLIDER_PARAMS MAX_VALUE=\"100\"/></WINDOW>"
           L"<PANEL_PARAMS><SLIDERS_VERTICAL SET_GRANULARITY=\"1 0\">\"|VS|\"</SLIDERS_VERTICAL>"
           L"<SLIDERS_HORIZONTAL>\"|HS|\"</SLIDERS_HORIZONTAL><PANEL PANEL=\"CONTENT\"/></PANEL_PARAMS></WINDOW>"
           L"<WINDOW NAME=\"CAROUSEL\" TYPE=\"CHOOSEPANEL\">" +
           place(0.5f, 0.0f, 1.0f, 0.5f) + L"<WINDOW NAME=\"PICTURES\">" + place(0.1f, 0.1f, 0.9f, 0.9f) + entries +
           L"</WINDOW><CHOOSEPANEL_PARAMS LOOP=\"1\"><PREVIOUS>\"|LEFT|\"</PREVIOUS><NEXT>\"|RIGHT|\"</NEXT>"
           L"<PANEL GUIWINDOW=\"PICTURES\">\"|SEL|\"</PANEL></CHOOSEPANEL_PARAMS></WINDOW>"
           L"<WINDOW NAME=\"HINTED\">" +
           place(0.0f, 0.6f, 1.0f, 1.0f,
                 L"<TOOLTIP_PARAMS><TOOLTIP_PARAM NAME=\"H\" TOOLTIP_ID=\"1\" TEXT=\"Hint\" FIT_TEXT=\"0\"/>"
                 L"</TOOLTIP_PARAMS>") +
           L"</WINDOW><WINDOW NAME=\"TIP\" TYPE=\"TOOLTIP\"><WINDOW_PARAMS><ANIM_GOALS><ANIM_GOAL NAME=\"ANI_ON\" "
           L"INTERPOLATE_SHAPE=\"0\"/><ANIM_GOAL NAME=\"ANI_OFF\" INTERPOLATE_SHAPE=\"0\"/></ANIM_GOALS>"
           L"</WINDOW_PARAMS><TOOLTIP_PARAMS TOOLTIP_ID=\"1\" WAITTIMER=\"0\"/></WINDOW></GUI>";
}

// Looks only through the list GetWindows returns and does not descend into children itself. The
// result is null both when no window has the name and when the first one that has it is not a T.
template <class T>
std::shared_ptr<T> Find(const Engine::GUISystem& system, const std::wstring& name)
{
    for (const Ptr& window : system.GetWindows()) {
        if (window->GetName() == name)
            return std::dynamic_pointer_cast<T>(window);
    }
    return nullptr;
}

} // namespace

int main()
{
    Engine::GUISystem system;
    // The quad turns the fractions into pixels: HINTED, from 0.6 to 1.0 of a height of 500, covers
    // y 300 to 500 across the full width. The cursor positions further down depend on this.
    system.SetScreenQuad(Engine::QUAD<float>(Engine::RECTANGLE<float>(0.0f, 0.0f, 1000.0f, 500.0f)));
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::Deserialize(root, Screen())) {
        std::printf("the benchmark's screen does not parse\n");
        return 1;
    }
    system.Load(root);
    const auto list = Find<Engine::GUIPanel>(system, L"LIST");
    const auto carousel = Find<Engine::GUIChoosePanel>(system, L"CAROUSEL");
    const auto tip = Find<Engine::GUIToolTip>(system, L"TIP");
    // The entry count is checked too, because the reported figure is stated for 50 entries and
    // would mean little for fewer.
    if (!list || !carousel || !tip || carousel->GetEntries().size() != 50) {
        std::printf("the benchmark's screen lacks a widget\n");
        return 1;
    }
    bool ok = true;

    double start = ThreadSeconds();
    for (int i = 0; i < kScrolls; ++i) {
        // Runs from 0 to 1 with both ends included, as i % 100 = 99 gives exactly 1. The second
        // argument runs the opposite way, so both directions change on each call, and every
        // hundredth call jumps from one end back to the other.
        const float position = static_cast<float>(i % 100) / 99.0f;
        list->ScrollTo(position, 1.0f - position);
    }
    const double scrollMs = (ThreadSeconds() - start) * 1e3 / static_cast<double>(kScrolls);
    ok &= Report("GUIPanel::ScrollTo with UpdateSliders, 200 entries, two sliders", scrollMs, "ms", kScrollBudgetMs);

    // A press once the carousel came to rest: the blends of the step before have ended.
    SteppedTimer settle;
    double spentSelecting = 0.0;
    for (int i = 0; i < kSelections; ++i) {
        // Stepping the timer and updating the carousel stay outside the timed span, so only
        // SetIndex is added to the sum.
        settle.Step(2.0);
        carousel->Update(settle, true);
        start = ThreadSeconds();
        // Seven shares no factor with 50, so i * 7 modulo 50 meets all 50 values before repeating:
        // 0, 7, up to 49, then 56 which is 6. The raw index grows to 4999 * 7 = 34993, so the call
        // relies on SetIndex accepting values past the last entry; the carousel is declared with
        // LOOP set to 1.
        carousel->SetIndex(i * 7, true);
        spentSelecting += ThreadSeconds() - start;
    }
    ok &= Report("GUIChoosePanel::SetIndex, 50 entries at rest", spentSelecting * 1e6 / kSelections, "us",
                 kSelectBudgetUs);
    // Presses faster than the blends: every entry is snapped first. Shown, not budgeted.
    start = ThreadSeconds();
    // Neither the timer nor the carousel is advanced between these calls, in contrast to the loop
    // before.
    for (int i = 0; i < kSelections; ++i)
        carousel->SetIndex(i * 7, true);
    std::printf("%-72s %9.3f us\n", "GUIChoosePanel::SetIndex, 50 entries still blending",
                (ThreadSeconds() - start) * 1e6 / static_cast<double>(kSelections));

    // The tip is up over its window, then follows the cursor along a line.
    Engine::Cursor cursor(Engine::MyEngine::Instance());
    // The benchmark hands the cursor's moves to the system and the tip itself.
    cursor.SetGUIMode(Engine::CursorAutoSendGUI::NONE);
    SteppedTimer timer;
    Engine::ProcessedList processed(L"MOUSEMOVE");
    // The point (100, 400) lies inside HINTED, whose TOOLTIP_ID matches the tip's. The move has to
    // come before the updates, which are what bring the tip up.
    system.CursorMove(cursor, cml::vector2f(100.0f, 400.0f), processed);
    system.Update(timer);
    timer.Step(0.1);
    system.Update(timer);
    // Without this check a hidden tip would be timed, and the figure would not describe the
    // placement work.
    if (!tip->IsShownTip()) {
        std::printf("the tool tip did not show\n");
        return 1;
    }
    // Stepped once, ahead of the loop; all timed updates then receive the timer in this same
    // state.
    timer.Step(1.0 / 120.0);
    double spent = 0.0;
    for (int i = 0; i < kToolTipSteps; ++i) {
        // x runs from 100 to 899 at y 400, which stays inside HINTED throughout, and moves by one
        // pixel per pass except where it wraps. The tip is told directly, before the clock is
        // read, so neither this call nor any routing through the system is counted.
        tip->OnCursorMoved(cml::vector2f(100.0f + static_cast<float>(i % 800), 400.0f));
        start = ThreadSeconds();
        tip->Update(timer, true);
        spent += ThreadSeconds() - start;
    }
    ok &= Report("GUIToolTip::Update with its placement, following the cursor", spent * 1e6 / kToolTipSteps, "us",
                 kToolTipBudgetUs);
    // The exit code is 1 when any budgeted figure is over its limit, so a script can act on it
    // without reading the output.
    return ok ? 0 : 1;
}
