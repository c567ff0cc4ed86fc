// Loading windows from their nodes: templates, lists, the actual goal, sub-windows and the log.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUIShapeGoal.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIToolTippParam.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowColorLinear.h"
#include "engine/engine/rendering/FFD.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace WindowLoadTest {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;
using Lines = std::vector<std::wstring>;

// Builds the expected text of one line from GUIWindow::Load. The name has to be the one the window
// carried when it logged, so a single load can need both UNNAMED_WINDOW and the node's own name.
std::wstring Load(const std::wstring& name, const std::wstring& message)
{
    return L"Engine::GUIWindow::Load ID: # " + name + message;
}

// Builds the line logged when a template has been applied. It carries the template window's name,
// such as P or P_CHILD, even if the loading node gives the window another one later.
std::wstring Applied(const std::wstring& name)
{
    return L"Engine::GUIWindow::applyVlg ID: # " + name + L": Vorlage applied!";
}

// The lines of a window without sub-windows after its lists.
Lines Closing(const std::wstring& name, std::size_t subWindows = 0)
{
    // The two counts differ on purpose. The first is the number of WINDOW children in the node,
    // the second what the window holds afterwards. Closing(L"W", 1) therefore expects "try adding
    // 0" and then "has 1", because the one sub-window came from the template.
    return {Load(name, L": try adding 0 Subwindows"),
            Load(name, L": has " + std::to_wstring(subWindows) + L" Subwindows"), Load(name, L": Loading finished!")};
}

// Concatenates the parts in the order given. The result is compared as a whole sequence, so the
// order of the parts is the order in which the lines must be logged.
Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Reduces a window list to its names in list order, so one comparison checks both the members and
// their order and a failure prints readable text.
std::vector<std::wstring> Names(const GUIWindow::WindowList& windows)
{
    std::vector<std::wstring> names;
    for (const Ptr& window : windows)
        names.push_back(window->GetName());
    return names;
}

// Reads the first SUBDIVIDE value of a texture goal, which the cases use as a fingerprint of the
// node or template an entry came from.
std::uint32_t Subdivide(const GUIWindow& window, const wchar_t* goal)
{
    const Engine::GUITexturesGoal* found = window.FindTextureGoal(goal);
    // A fatal ASSERT needs a void function, so a missing goal is recorded here without stopping,
    // and the return below has to cope with null.
    EXPECT_NE(found, nullptr) << testing::PrintToString(std::wstring(goal));
    // The fallback equals none of the values the cases expect (0, 1, 2, 4, 5, 7), so a missing
    // goal cannot pass as a match.
    return found != nullptr ? found->GetSubdivide(0)[0] : 0xFFFFFFFFu;
}

// Templates of the GUI system the cases load in.
constexpr std::wstring_view kTemplates = LR"(<GUI><PREFAB>
  <TEXTURE_GOALS><TEXTURE_GOAL NAME="SYS_GLOW" SUBDIVIDE="7"/></TEXTURE_GOALS>
  <TEXT_PARAMS><TEXT_PARAM NAME="T" TEXT="Templated"/></TEXT_PARAMS>
  <FFD_PARAMS><FFD_PARAM NAME="F"><FFD CONTROL_PTS="5 4"/></FFD_PARAM></FFD_PARAMS>
  <WINDOW NAME="P">
    <WINDOW_PARAMS>
      <TEXTURE_GOALS>
        <TEXTURE_GOAL NAME="A" SUBDIVIDE="1"><DRAW_QUAD L="0" T="0" R="0.5" B="0.5"/></TEXTURE_GOAL>
        <TEXTURE_GOAL NAME="B" SUBDIVIDE="2"/>
      </TEXTURE_GOALS>
      <SHAPE_GOALS><SHAPE_GOAL NAME="AT_P"><RELATIV L="3" T="0" R="4" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
      <ANIM_GOALS><ANIM_GOAL NAME="SHOWN" SHAPE="AT_P"/></ANIM_GOALS>
      <MOVERS><MOVER TYPE="ROTATOR_LINEAR"/></MOVERS>
    </WINDOW_PARAMS>
    <WINDOW NAME="P_CHILD"><WINDOW NAME="P_GRANDCHILD"/></WINDOW>
  </WINDOW>
</PREFAB></GUI>)";

// One row of the table: the node to load, the exact log lines it must produce, and checks on the
// resulting window and its system.
struct LoadCase {
    const char* what;
    std::wstring_view node;
    Lines lines;
    // Runs after the lines are compared. An ASSERT inside it leaves only this function, so the
    // remaining cases still run.
    std::function<void(GUIWindow&, Engine::GUISystem&)> check;
};

TEST(GUIWindowLoadTest, EdgeCases)
{
    // Held for the whole test, since the expected lines include informational and debug ones that
    // the default levels do not let through.
    const TestSupport::AllLogLevels levels;
    // A new window has this name until its node's NAME is applied, so "Loading started!" and
    // "using PREFAB" carry it even when the node has a name.
    const std::wstring unnamed = L"UNNAMED_WINDOW";
    // Applying P sets its goal at once, which the goal request logs.
    const Lines prefabP = {Load(unnamed, L": using PREFAB P"),
                           L"Engine::GUIWindow::BlendToAnimGoal ID: # P ANIMGOAL: SHOWN", Applied(L"P"),
                           Applied(L"P_CHILD"), Applied(L"P_GRANDCHILD")};
    // Each case lists every window line of the load. Lines of a sub-window stand between its
    // parent's "try adding" and "has" lines, because children are loaded in between.
    const LoadCase cases[] = {
        {"a system prefab, then the node's own name",
         LR"(<WINDOW PREFAB="P" NAME="W"/>)",
         Join({{Load(unnamed, L": Loading started!")}, prefabP, Closing(L"W", 1)}),
         [](GUIWindow& window, Engine::GUISystem& system) {
             // The template is applied first and the node's attributes afterwards, so W replaces
             // the name P.
             EXPECT_EQ(window.GetName(), L"W");
             EXPECT_EQ(Subdivide(window, L"A"), 1u);
             EXPECT_EQ(Subdivide(window, L"B"), 2u);
             EXPECT_EQ(window.GetCurrentGoalName(), L"SHOWN");
             // The template's goal SHOWN uses shape AT_P with L="3", so a left edge of 3 proves
             // that the goal reached the actual state and not just the goal name.
             EXPECT_FLOAT_EQ(window.GetActualState().Shape().GetRelativ(0).c0[0], 3.0f);
             const Ptr child = window.FindSubWindow(L"P_CHILD");
             ASSERT_TRUE(child);
             // The template's children must be copied. Sharing them would let one window's changes
             // show up in the template and in other windows made from it.
             EXPECT_NE(child, system.GetPrefab(L"P")->FindSubWindow(L"P_CHILD"));
             EXPECT_EQ(Names(child->GetSubWindows()), std::vector<std::wstring>{L"P_GRANDCHILD"});
             // A copied goal must point back to its new window. If it kept the template's pointer,
             // it would refer to a window other than the one that holds it.
             EXPECT_EQ(window.FindTextureGoal(L"A")->GetOwnerWindow(), &window);
         }},
        {"a sibling loaded before is the template, found through the scope",
         LR"(<WINDOW NAME="PANEL">
              <WINDOW NAME="FIRST">
                <WINDOW_PARAMS><SHAPE_GOALS><SHAPE_GOAL NAME="S" ROTATION="9"/></SHAPE_GOALS></WINDOW_PARAMS>
                <WINDOW NAME="INNER"/>
              </WINDOW>
              <WINDOW NAME="SECOND" PREFAB="FIRST"/>
            </WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), Load(L"PANEL", L": try adding 2 Subwindows"),
                Load(unnamed, L": Loading started!"), Load(L"FIRST", L": Loaded SHAPE_GOALs:1"),
                L"Engine::GUIWindow::Load FIRST: Actual Animgoal not found",
                Load(L"FIRST", L": try adding 1 Subwindows"), Load(unnamed, L": Loading started!")},
               Closing(L"INNER"),
               {Load(L"FIRST", L": has 1 Subwindows"), Load(L"FIRST", L": Loading finished!"),
                Load(unnamed, L": Loading started!"), Load(unnamed, L": using PREFAB FIRST"), Applied(L"FIRST"),
                Applied(L"INNER")},
               Closing(L"SECOND", 1),
               {Load(L"PANEL", L": has 2 Subwindows"), Load(L"PANEL", L": Loading finished!")}}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // FIRST serves as the template for SECOND and still stays an ordinary child in its
             // own place.
             EXPECT_EQ(Names(window.GetSubWindows()), (std::vector<std::wstring>{L"FIRST", L"SECOND"}));
             const Ptr second = window.GetSubWindows()[1];
             const Engine::GUIShapeGoal* goal = second->FindShapeGoal(L"S");
             ASSERT_NE(goal, nullptr);
             // SECOND has no WINDOW_PARAMS of its own, so the rotation of 9 can come only from
             // FIRST.
             EXPECT_FLOAT_EQ(goal->GetRotation(0), 9.0f);
             EXPECT_EQ(goal->GetOwnerWindow(), second.get());
             const Ptr inner = second->FindSubWindow(L"INNER");
             ASSERT_TRUE(inner);
             // INNER exists twice after the load, once below each sibling, and the copy's parent
             // must be SECOND.
             EXPECT_NE(inner, window.GetSubWindows()[0]->FindSubWindow(L"INNER"));
             EXPECT_EQ(inner->GetParent(), second.get());
         }},
        {"CLEAR, then OVERWRITE of the template's A",
         LR"(<WINDOW PREFAB="P" NAME="W"><WINDOW_PARAMS>
              <TEXTURE_GOALS CLEAR="1"><TEXTURE_GOAL NAME="A" OVERWRITE="1" SUBDIVIDE="5"/></TEXTURE_GOALS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!")}, prefabP, {Load(L"W", L": Loaded TEXTURE_GOALs:1")},
               Closing(L"W", 1)}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // CLEAR drops the template's A and B from the list, leaving one entry. A can still
             // start from the template's version, as the checks below show.
             EXPECT_EQ(window.GetTextureGoals().size(), 1u);
             EXPECT_EQ(Subdivide(window, L"A"), 5u);
             // The rest of A is the template's.
             EXPECT_FLOAT_EQ(window.FindTextureGoal(L"A")->GetDrawQuads(0)[0].c2[0], 0.5f);
         }},
        {"an item from the new entry of the list, from a system template, or from its node alone",
         LR"(<WINDOW NAME="W"><WINDOW_PARAMS>
              <TEXTURE_GOALS>
                <TEXTURE_GOAL NAME="A" SUBDIVIDE="4"/>
                <TEXTURE_GOAL NAME="B" PREFAB="A"/>
                <TEXTURE_GOAL NAME="C" PREFAB="SYS_GLOW"/>
                <TEXTURE_GOAL NAME="D" OVERWRITE="1" PREFAB="NO_SUCH"/>
                <TEXTURE_GOAL SUBDIVIDE="9"/>
              </TEXTURE_GOALS>
              <ANIM_GOALS><ANIM_GOAL NAME="B"/><ANIM_GOAL NAME="A"/></ANIM_GOALS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), Load(L"W", L": Loaded TEXTURE_GOALs:4"),
                Load(L"W", L": Loaded ANIM_GOALSs:2"), Load(L"W", L": Animgoal set:A")},
               Closing(L"W")}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // B names A, which was loaded just before it in the same list, and takes over its 4.
             EXPECT_EQ(Subdivide(window, L"B"), 4u);
             // No entry of the window is called SYS_GLOW, so the value 7 comes from the system's
             // templates.
             EXPECT_EQ(Subdivide(window, L"C"), 7u);
             // The template NO_SUCH does not exist and the node gives no SUBDIVIDE, so D is still
             // created, with 0. The fifth node has no NAME and is left out, hence the logged count
             // of 4.
             EXPECT_EQ(Subdivide(window, L"D"), 0u);
             // B stands first in the node, but without ACTUAL_GOAL or a goal named DEFAULT the
             // choice goes by name, which gives A.
             EXPECT_EQ(window.GetCurrentGoalName(), L"A");
         }},
        {"DEFAULT before the first by name",
         LR"(<WINDOW NAME="W"><WINDOW_PARAMS>
              <ANIM_GOALS><ANIM_GOAL NAME="A"/><ANIM_GOAL NAME="DEFAULT"/></ANIM_GOALS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), Load(L"W", L": Loaded ANIM_GOALSs:2"),
                Load(L"W", L": Animgoal set:DEFAULT")},
               Closing(L"W")}),
         [](GUIWindow& window, Engine::GUISystem&) { EXPECT_EQ(window.GetCurrentGoalName(), L"DEFAULT"); }},
        {"ACTUAL_GOAL sets its goal without a blend",
         LR"(<WINDOW NAME="W"><WINDOW_PARAMS ACTUAL_GOAL="Z">
              <SHAPE_GOALS><SHAPE_GOAL NAME="ZS"><RELATIV L="8" T="0" R="9" B="1"/></SHAPE_GOAL></SHAPE_GOALS>
              <ANIM_GOALS><ANIM_GOAL NAME="DEFAULT"/><ANIM_GOAL NAME="Z" SHAPE="ZS" SPEED="3"/></ANIM_GOALS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), Load(L"W", L": Loaded SHAPE_GOALs:1"),
                Load(L"W", L": Loaded ANIM_GOALSs:2"), Load(L"W", L": Animgoal set:Z")},
               Closing(L"W")}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // The node names Z explicitly, so it wins over the goal called DEFAULT that is also
             // present.
             EXPECT_EQ(window.GetCurrentGoalName(), L"Z");
             EXPECT_FALSE(window.HasNoActualGoal());
             EXPECT_FALSE(window.IsBlending());
             // The initial goal is set directly and leaves no history entry, as nothing was
             // requested before it.
             EXPECT_TRUE(window.GetGoalHistory().empty());
             EXPECT_EQ(window.GetActiveRequest().goal, L"Z");
             // The request keeps a speed of 1 although the goal Z itself has SPEED="3"; the two
             // values are separate.
             EXPECT_FLOAT_EQ(window.GetActiveRequest().speed, 1.0f);
             // The left edge of 8 is that of shape ZS, so the state already has its final values
             // with no update in between.
             EXPECT_FLOAT_EQ(window.GetActualState().Shape().GetRelativ(0).c0[0], 8.0f);
         }},
        {"an ACTUAL_GOAL of no goal falls back to the first by name",
         LR"(<WINDOW NAME="W"><WINDOW_PARAMS ACTUAL_GOAL="NONE">
              <ANIM_GOALS><ANIM_GOAL NAME="C"/><ANIM_GOAL NAME="B"/></ANIM_GOALS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), Load(L"W", L": Loaded ANIM_GOALSs:2"),
                Load(L"W", L": Animgoal set:B")},
               Closing(L"W")}),
         [](GUIWindow& window, Engine::GUISystem&) { EXPECT_EQ(window.GetCurrentGoalName(), L"B"); }},
        {"no WINDOW_PARAMS: sub-windows, no actual goal and no error",
         LR"(<WINDOW NAME="W"><WINDOW NAME="A"/><WINDOW NAME="B"/></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), Load(L"W", L": try adding 2 Subwindows"),
                Load(unnamed, L": Loading started!")},
               Closing(L"A"), {Load(unnamed, L": Loading started!")}, Closing(L"B"),
               {Load(L"W", L": has 2 Subwindows"), Load(L"W", L": Loading finished!")}}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // Without WINDOW_PARAMS no goal is looked for, so the expected lines hold no "Actual
             // Animgoal not found", unlike a window whose WINDOW_PARAMS lists no goals.
             EXPECT_TRUE(window.HasNoActualGoal());
             EXPECT_EQ(Names(window.GetSubWindows()), (std::vector<std::wstring>{L"A", L"B"}));
         }},
        {"MOVERS and ANIMATORS with CLEAR leave the last list's animators",
         LR"(<WINDOW PREFAB="P" NAME="W"><WINDOW_PARAMS>
              <MOVERS CLEAR="1"><MOVER/></MOVERS>
              <ANIMATORS CLEAR="1"><ANIMATOR TYPE="COLOR_LINEAR"/></ANIMATORS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!")}, prefabP, Closing(L"W", 1)}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // Both node kinds fill one list. P brings a rotator, MOVERS clears it, and ANIMATORS
             // then clears whatever MOVERS left, so one entry remains.
             ASSERT_EQ(window.GetAnimators().size(), 1u);
             // The cast gives null for any other type, so this also tells the new animator from
             // the template's rotator.
             EXPECT_TRUE(dynamic_cast<Engine::GUIWindowColorLinear*>(window.GetAnimators()[0].get()));
         }},
        {"counts include the earlier entries; an item without NAME is skipped",
         LR"(<WINDOW PREFAB="P" NAME="W"><WINDOW_PARAMS>
              <TEXTURE_GOALS><TEXTURE_GOAL NAME="C"/><TEXTURE_GOAL SUBDIVIDE="3"/></TEXTURE_GOALS>
              <TOOLTIP_PARAMS>
                <TOOLTIP_PARAM NAME="TIP" TOOLTIP_ID="2"/>
                <DEFAULT_TOOLTIP_PARAM WAITTIMER="1.5"/>
              </TOOLTIP_PARAMS>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!")}, prefabP,
               {Load(L"W", L": Loaded TEXTURE_GOALs:3"), Load(L"W", L": Loaded TOOLTIP_PARAMs:1")},
               Closing(L"W", 1)}),
         [](GUIWindow& window, Engine::GUISystem&) {
             // The default parameter is kept apart from the list, so it does not count in
             // "TOOLTIP_PARAMs:1". The texture count of 3 is the template's A and B plus C.
             EXPECT_DOUBLE_EQ(window.GetDefaultToolTipParam()->GetWaitTime(), 1.5);
             // The lookup goes by TOOLTIP_ID and not by NAME.
             const Engine::GUIToolTippParam* tip = window.FindToolTipParam(2);
             ASSERT_NE(tip, nullptr);
             EXPECT_EQ(tip->GetOwnerWindow(), &window);
         }},
        {"deformation and text from the system's templates, then their nodes",
         LR"(<WINDOW NAME="W"><WINDOW_PARAMS CREATE_OWN_STENCILBUFFER="1">
              <FFD_PARAM PREFAB="F"/>
              <TEXT_PARAM PREFAB="T"/>
            </WINDOW_PARAMS></WINDOW>)",
         Join({{Load(unnamed, L": Loading started!"), L"Engine::GUIWindow::Load W: Actual Animgoal not found",
                Load(L"W", L": FFD_PARAMs loaded"), Load(L"W", L": TEXT_PARAMs loaded")},
               Closing(L"W")}),
         [](GUIWindow& window, Engine::GUISystem& system) {
             EXPECT_TRUE(window.HasOwnStencilBuffer());
             // Fatal on purpose, because the next checks dereference the deformation.
             ASSERT_TRUE(window.GetFFD().IsActive());
             EXPECT_EQ(window.GetFFD().GetFFD()->GetControlPointsX(), 5);
             // The window needs a deformation object of its own; with a shared one, moving its
             // control points would also change the template.
             EXPECT_NE(window.GetFFD().GetFFD(), system.GetFFDParamPrefab(L"F")->GetFFD());
             EXPECT_EQ(window.GetText().GetText(), L"Templated");
             EXPECT_EQ(window.GetText().GetOwnerWindow(), &window);
         }},
    };
    // Every case gets a new system, so templates or windows of one case cannot affect the next.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::GUISystem system;
        system.Load(GUITest::Parse(kTemplates));
        // Capturing starts after the templates are loaded, otherwise their own lines would stand
        // in front of those of the case.
        Engine::LogCapture capture;
        const Ptr window = Engine::GUISystem::CreateWindowFromNode(GUITest::Parse(c.node), &system, nullptr);
        EXPECT_EQ(GUITest::WindowLines(capture), c.lines);
        // The window is still held here, so the raw owner and parent pointers that the checks
        // compare remain valid.
        c.check(*window, system);
    }
}

// Checks the part of each line in front of the message, which the other tests here leave out of
// their expected text.
TEST(GUIWindowLoadTest, LinesHaveTheirSeverityAndDetailAndSubWindowsAreIndented)
{
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    Engine::GUISystem::CreateWindowFromNode(GUITest::Parse(LR"(<WINDOW NAME="W"><WINDOW_PARAMS/>
        <WINDOW NAME="SUB"/></WINDOW>)"),
                                            nullptr, nullptr);
    // The head ends in the severity, the detail counted from 0 and the indentation.
    std::vector<std::pair<std::wstring, std::size_t>> heads;
    for (const std::wstring& line : capture.Lines()) {
        const std::size_t method = line.find(L"Engine::GUIWindow::Load");
        if (method == std::wstring::npos)
            continue;
        // Measures the head backwards from the message. With "INF 3  Engine::GUIWindow::Load" the
        // last non-blank is at 4 and the message at 7, so the severity and detail are the 5
        // characters from 0 and the gap is 7 - 4 - 1 = 2 spaces.
        const std::size_t last = line.find_last_not_of(L' ', method - 1);
        heads.emplace_back(line.substr(last - 4, 5), method - last - 1);
    }
    // W logs three lines before its child, SUB logs four, and W logs two more. The check is fatal
    // because heads[0] is read next.
    ASSERT_EQ(heads.size(), 9u);
    // Indentation is compared relative to the first line, so the test does not depend on how many
    // spaces the log puts there itself. Lines of SUB lie one deeper, and W's last two must return
    // to the base.
    const std::size_t base = heads[0].second;
    const std::vector<std::pair<std::wstring, std::size_t>> expected = {
        {L"INF 3", base},     {L"ERR 1", base},     {L"DBG 4", base},     {L"INF 3", base + 1}, {L"DBG 4", base + 1},
        {L"DBG 4", base + 1}, {L"INF 3", base + 1}, {L"DBG 4", base},     {L"INF 3", base},
    };
    EXPECT_EQ(heads, expected);
}

// Nests 70 windows named L1 to L70 and expects the chain to end at L64, with a single line for
// what was dropped.
TEST(GUIWindowLoadTest, NestingStopsAtSixtyFourLevels)
{
    std::wstring text;
    for (int level = 0; level < 70; ++level)
        text += L"<WINDOW NAME=\"L" + std::to_wstring(level + 1) + L"\">";
    for (int level = 0; level < 70; ++level)
        text += L"</WINDOW>";
    // At the default levels the usual lines of the 64 loads are not captured, so the skip message
    // must be the only one left.
    const TestSupport::DefaultLogLevels levels;
    Engine::LogCapture capture;
    const Ptr top = Engine::GUISystem::CreateWindowFromNode(GUITest::Parse(text), nullptr, nullptr);
    Ptr at = top;
    // Each level has at most one child, so following the first one leads to the deepest window
    // that was loaded.
    while (!at->GetSubWindows().empty())
        at = at->GetSubWindows().front();
    EXPECT_EQ(at->GetName(), L"L64");
    // The count is 1 because L64 reports its direct child L65 only; L66 to L70 lie inside that
    // skipped node.
    EXPECT_EQ(GUITest::WindowLines(capture),
              Lines{Load(L"L64", L": 1 Subwindows deeper than 64 levels skipped")});
}

} // namespace WindowLoadTest
