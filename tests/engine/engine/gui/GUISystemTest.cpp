/*
 * Checks the GUI system as a whole: loading files with their lists, templates, nested files and
 * windows, then sorting, updating and searching what was loaded. Most tests write a small GUI
 * text, load it and compare window names, parents or log lines. Within one load, nested files come
 * first, then temporary templates, permanent templates and windows, and several tests depend on
 * that order. Fixtures serve the referenced files from memory through the process-wide file
 * systems and take them out again afterwards. Limits on copies, nested files and nesting depth are
 * tested with inputs that would exceed them.
 */
#include "engine/engine/gui/GUISystem.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/AnimationTestSupport.h"
#include "engine/engine/foundation/TimeMeasure.h"
#include "engine/engine/gui/GUIAnimGoal.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/gui/GUIWindowCounters.h"
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "platform/kernel/ProgramStates.h"
#include "support/ReportingLevels.h"
#include "support/Utf16Bytes.h"

TEST(GUISystem, ANewSystemReportsCachingOff)
{
    const Engine::GUISystem system;
    EXPECT_EQ(system.GetCachingStatus(), L"GUI Caching off!");
}

TEST(GUISystem, UsesItsOwnManagersElseTheEngines)
{
    Engine::GUISystem system;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    // Without a manager of its own the system hands out the engine's, and the free functions do
    // the same for a null system. Once a manager is set, both routes return that one.
    EXPECT_EQ(system.GetAnimationManager(), engine.GetAnimationManager());
    EXPECT_EQ(system.GetAnimatedMeshManager(), engine.GetAnimatedMeshManager());
    EXPECT_EQ(Engine::GetAnimationManagerOf(nullptr), engine.GetAnimationManager());

    auto animations = std::make_shared<Engine::AnimationManager>();
    auto meshes = std::make_shared<Engine::AnimatedMesh2D::AnimatedMeshManager>();
    system.SetAnimationManager(animations);
    system.SetAnimatedMeshManager(meshes);
    EXPECT_EQ(Engine::GetAnimationManagerOf(&system), animations.get());
    EXPECT_EQ(Engine::GetAnimatedMeshManagerOf(&system), meshes.get());

    // A new system has not been drawn yet: it counts as changed.
    EXPECT_TRUE(system.IsGUIChanged());
    system.SetGUIChanged(false);
    EXPECT_FALSE(system.IsGUIChanged());
    system.SetGUIChanged(true);
    EXPECT_TRUE(system.IsGUIChanged());
}

namespace GUISystemFileTest {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;
using TestSupport::Utf16File;

// Counts the window itself and everything below it, so a window without sub-windows counts as 1.
// The recursion goes as deep as the tree is nested.
std::size_t CountWindows(const GUIWindow& window)
{
    std::size_t count = 1;
    for (const Ptr& child : window.GetSubWindows())
        count += CountWindows(*child);
    return count;
}

TEST(GUISystemFile, TemplatesNamingTemplatesStopAtTheLoadsBudget)
{
    // Each template holds the one before twice: 2^40 windows if nothing stopped it.
    std::wstring text = L"<GUI><PREFAB><WINDOW NAME=\"T0\"/>";
    // T1 is a copy of T0 with another copy of T0 inside, 2 windows; T2 holds two copies of T1, 4
    // windows. The count doubles with each step, so a text of 41 templates describes an
    // exponential tree.
    for (int k = 1; k <= 40; ++k) {
        const std::wstring before = L"T" + std::to_wstring(k - 1);
        text += L"<WINDOW NAME=\"T" + std::to_wstring(k) + L"\" PREFAB=\"" + before + L"\"><WINDOW PREFAB=\"" +
                before + L"\"/></WINDOW>";
    }
    text += L"</PREFAB><WINDOW PREFAB=\"T40\"/><WINDOW PREFAB=\"T40\"/></GUI>";
    const TestSupport::DefaultLogLevels levels;
    Engine::LogCapture capture;
    Engine::GUISystem system;
    system.Load(GUITest::Parse(text));

    std::size_t windows = 0;
    for (int k = 0; k <= 40; ++k) {
        // A template may be absent once the budget is spent, so a null result is skipped and not
        // treated as a failure.
        if (const Ptr prefab = system.GetPrefab(L"T" + std::to_wstring(k)))
            windows += CountWindows(*prefab);
    }
    for (const Ptr& window : system.GetWindows())
        windows += CountWindows(*window);
    // The lower bound keeps the test meaningful: a load that gave up at once would also stay below
    // the maximum. The windows in the templates and the top-level windows are counted together
    // against the one limit.
    EXPECT_GT(windows, Engine::GUIWindowBuild::kDefaultMaxCost / 4);
    EXPECT_LE(windows, Engine::GUIWindowBuild::kDefaultMaxCost);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    // Many windows are refused in this load, yet the limit is reported once.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L"too many windows and copies for one load"), std::wstring::npos);
}

TEST(GUISystemFile, CopiesOfLargeTemplatesStopAtTheLoadsBudget)
{
    // A goal of 100 waypoints copied by 200 items would make 20200 states.
    static_assert(Engine::GUIWindowBuild::kDefaultMaxCost < 20200 && Engine::GUIWindowBuild::kDefaultMaxCost > 101 * 60);
    // One copy costs 101 states, the goal and its 100 waypoints. The limit lies above 101 * 60 =
    // 6060, so at least the first 51 items fit with the template itself, 52 * 101 = 5252, while
    // all 200 cannot. A changed limit outside these bounds stops the build at the assertion above.
    std::wstring text = L"<GUI><PREFAB><ANIM_GOALS><ANIM_GOAL NAME=\"G\">";
    for (int k = 0; k < 100; ++k)
        text += L"<ANIM_GOAL_TO_THIS NAME=\"W" + std::to_wstring(k) + L"\"/>";
    text += L"</ANIM_GOAL></ANIM_GOALS></PREFAB><WINDOW NAME=\"W\"><WINDOW_PARAMS><ANIM_GOALS>";
    for (int k = 0; k < 200; ++k)
        text += L"<ANIM_GOAL NAME=\"C" + std::to_wstring(1000 + k) + L"\" PREFAB=\"G\"/>";
    text += L"</ANIM_GOALS></WINDOW_PARAMS></WINDOW></GUI>";
    const TestSupport::DefaultLogLevels levels;
    Engine::LogCapture capture;
    Engine::GUISystem system;
    system.Load(GUITest::Parse(text));

    const Ptr window = system.GetWindows().at(0);
    // Running out of budget drops the copied content, not the items: all 200 goals exist, and the
    // late ones are merely empty.
    ASSERT_EQ(window->GetAnimGoals().size(), 200u);
    EXPECT_EQ(window->FindAnimGoal(L"C1000")->GetWaypointsToThis().size(), 100u);
    // Past the budget an item is made from its node alone.
    EXPECT_EQ(window->FindAnimGoal(L"C1050")->GetWaypointsToThis().size(), 100u);
    EXPECT_TRUE(window->FindAnimGoal(L"C1199")->GetWaypointsToThis().empty());
    const std::vector<std::wstring> lines = GUITest::WindowLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Engine::GUIWindow::Load ID: # W: too many windows and copies for one load, further ones skipped");
}

// Keeps the order of the list, so comparing the result also checks the drawing order or the order
// of the sub-windows.
std::vector<std::wstring> Names(const std::vector<Ptr>& windows)
{
    std::vector<std::wstring> names;
    for (const Ptr& window : windows)
        names.push_back(window->GetName());
    return names;
}

std::uint32_t Subdivide(const std::shared_ptr<Engine::GUITexturesGoal>& goal)
{
    // A missing template yields a number that no template in these tests uses, so a comparison
    // with an expected value fails with a readable message and no null pointer is followed.
    return goal ? goal->GetSubdivide(0)[0] : 0xFFFFFFFFu;
}

// The GUI system's lines ("Engine::GUISystem::Load ...").
std::vector<std::wstring> SystemLines(const Engine::LogCapture& capture)
{
    std::vector<std::wstring> lines;
    // The capture also receives lines of other classes, such as those of the windows, so the lines
    // are picked by their prefix.
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(L"Engine::GUISystem::"))
            lines.push_back(message);
    }
    return lines;
}

// Texture and animation lists in memory, a renderer whose texture manager registers their
// textures, and a GUI system with an animation manager of its own.
class GUISystemLoad : public AnimationTest::AnimationFixture {
protected:
    GUISystemLoad()
    {
        // Both texture lists define PANEL with different sizes, and both animation lists define
        // GLOW with different frame counts. Which definition survived can therefore be read from
        // the size or the number of frames.
        files->files = {
            {L"small.xml", Utf16File(L"<LIST><TEXTURE NAME=\"PANEL\" SIZE=\"4 4\" DEFAULT_ANIMATION=\"PANEL\"/></LIST>")},
            {L"large.xml", Utf16File(L"<LIST><TEXTURE NAME=\"PANEL\" SIZE=\"8 8\"/></LIST>")},
            {L"one.xml", Utf16File(L"<ANIMS><ANIMATION_2D NAME=\"GLOW\"><FRAME/></ANIMATION_2D></ANIMS>")},
            {L"two.xml", Utf16File(L"<ANIMS><ANIMATION_2D NAME=\"GLOW\"><FRAME/><FRAME/></ANIMATION_2D></ANIMS>")},
        };
        // The members are already built when this body runs, so the file system is filled before
        // it is registered. The registry is process-wide, which is why the destructor has to
        // remove it.
        Engine::FileSystems::Instance().Add(files);
        // With a manager of its own the system keeps loaded animations out of the engine's
        // manager, where later tests would find them.
        system.SetAnimationManager(animations);
    }
    ~GUISystemLoad() override { Engine::FileSystems::Instance().Remove(files); }

    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
    std::shared_ptr<Engine::AnimationManager> animations = std::make_shared<Engine::AnimationManager>();
    Engine::GUISystem system;
};

// The text is arranged against the order of reading, so that document order cannot explain the
// results. The plural list nodes stand before the singular ones, though the singular ones are read
// first. "A" exists as a temporary and as a permanent template with different SUBDIVIDE values.
// FRONT stands before PANEL but has the higher layer, and SECOND names a sibling as its template.
constexpr std::wstring_view kScreen = LR"(<GUI>
  <TEXTURES_FILE FILE_NAME="large.xml"/>
  <TEXTURE_FILE FILE_NAME="small.xml"/>
  <TEXTURE_FILE FILE_NAME="missing.xml"/>
  <ANIMATIONS_FILE FILE_NAME="two.xml"/>
  <ANIMATION_FILE FILE_NAME="one.xml"/>
  <TEMPORARY_PREFAB>
    <TEXTURE_GOALS><TEXTURE_GOAL NAME="A" SUBDIVIDE="1"/></TEXTURE_GOALS>
  </TEMPORARY_PREFAB>
  <PREFAB>
    <TEXTURE_GOALS>
      <TEXTURE_GOAL NAME="A" SUBDIVIDE="2"/>
      <TEXTURE_GOAL NAME="FROM_A" PREFAB="A"/>
      <TEXTURE_GOAL NAME="TWICE" SUBDIVIDE="5"/>
      <TEXTURE_GOAL NAME="TWICE" SUBDIVIDE="6"/>
      <TEXTURE_GOAL SUBDIVIDE="9"/>
    </TEXTURE_GOALS>
    <WINDOW NAME="BUTTON">
      <WINDOW_PARAMS>
        <TEXTURE_GOALS><TEXTURE_GOAL NAME="LOOK" PREFAB="A"/></TEXTURE_GOALS>
        <ANIM_GOALS><ANIM_GOAL NAME="UP" ANI_NORMAL="LOOK"/></ANIM_GOALS>
      </WINDOW_PARAMS>
    </WINDOW>
  </PREFAB>
  <WINDOW NAME="FRONT" TYPE="CHECKBOX">
    <WINDOW_PARAMS>
      <OPTION_GOALS><OPTION_GOAL NAME="HIGH" EBENE="2"/></OPTION_GOALS>
      <ANIM_GOALS><ANIM_GOAL NAME="SHOWN" OPTIONS="HIGH"/></ANIM_GOALS>
    </WINDOW_PARAMS>
  </WINDOW>
  <WINDOW NAME="PANEL">
    <WINDOW NAME="OK" PREFAB="BUTTON"/>
    <WINDOW NAME="FIRST"><WINDOW NAME="INNER"/></WINDOW>
    <WINDOW NAME="SECOND" PREFAB="FIRST"/>
  </WINDOW>
</GUI>)";

TEST_F(GUISystemLoad, ReadsListsTemplatesAndWindows)
{
    // The progress lines compared below appear only with all levels on; the tests that use the
    // default levels see just the warning they expect.
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    system.Load(GUITest::Parse(kScreen));

    // "TEXTURE_FILE" lists come before "TEXTURES_FILE" lists, and the later texture replaces
    // the earlier one here; a missing file is skipped.
    EXPECT_EQ(managers.listsLoaded, 2);
    // The ASSERT matters: the index operator on the next line would insert an empty entry for an
    // unknown name, and the test would then follow a null pointer.
    ASSERT_TRUE(managers.textures[&renderer->Textures()].count(L"PANEL"));
    EXPECT_EQ(managers.textures[&renderer->Textures()][L"PANEL"]->GetUsedSize(), cml::vector2i(8, 8));
    // Default animations of the textures and the animation lists go to the system's manager;
    // the first animation of a name stays.
    EXPECT_TRUE(animations->Get(L"PANEL"));
    ASSERT_TRUE(animations->Get(L"GLOW"));
    // One frame means that one.xml was read first, although the text names two.xml before it. For
    // animations the first definition stays, the opposite of the rule for textures.
    EXPECT_EQ(animations->Get(L"GLOW")->GetFrames().size(), 1u);

    // The temporary template wins; a permanent entry starts from it.
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"A")), 1u);
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"FROM_A")), 1u);
    // Two permanent entries share this name, with 5 and 6; the later one replaces the earlier.
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"TWICE")), 6u);
    EXPECT_FALSE(system.GetTextureGoalPrefab(L"NONE"));
    // Template names are kept apart by kind: "A" is a texture goal and is not found as a shape
    // goal.
    EXPECT_FALSE(system.GetShapeGoalPrefab(L"A"));
    ASSERT_TRUE(system.GetPrefab(L"BUTTON"));

    // Drawing order by EBENE; the factory makes the widget its "TYPE" names.
    const std::vector<Ptr> windows = system.GetWindows();
    EXPECT_EQ(Names(windows), (std::vector<std::wstring>{L"PANEL", L"FRONT"}));
    EXPECT_EQ(windows[0]->GetType(), Engine::GUIWindowType::WINDOW);
    EXPECT_EQ(windows[1]->GetType(), Engine::GUIWindowType::CHECKBOX);
    for (const Ptr& window : windows) {
        EXPECT_EQ(window->GetGUISystem(), &system);
        EXPECT_EQ(window->GetSharedThis(), window);
        EXPECT_EQ(window->GetParent(), nullptr);
    }
    const Ptr panel = windows[0];
    EXPECT_EQ(Names(panel->GetSubWindows()), (std::vector<std::wstring>{L"OK", L"FIRST", L"SECOND"}));
    const Ptr ok = panel->FindSubWindow(L"OK");
    // The window is a copy made from the template, not the template itself, so changing one leaves
    // the other alone.
    EXPECT_NE(ok, system.GetPrefab(L"BUTTON"));
    EXPECT_EQ(ok->GetCurrentGoalName(), L"UP");
    ASSERT_NE(ok->FindTextureGoal(L"LOOK"), nullptr);
    // LOOK was built from "A" while the temporary template was in force, hence 1 and not 2.
    EXPECT_EQ(ok->FindTextureGoal(L"LOOK")->GetSubdivide(0)[0], 1u);
    // The earlier sibling was the template, found in the panel being loaded.
    const Ptr second = panel->FindSubWindow(L"SECOND");
    EXPECT_EQ(Names(second->GetSubWindows()), std::vector<std::wstring>{L"INNER"});

    // The counts cover only windows directly under their node. The temporary block holds just a
    // goal and reports 0, the permanent one reports BUTTON as 1, and the sub-windows of PANEL do
    // not add to the 2.
    EXPECT_EQ(SystemLines(capture), (std::vector<std::wstring>{
                                        L"Engine::GUISystem::Load: Loading TEMPORARY_PREFAB",
                                        L"Engine::GUISystem::Load 0 TEMPORARY_PREFAB loaded!",
                                        L"Engine::GUISystem::Load: Loading PREFAB",
                                        L"Engine::GUISystem::Load 1 PREFAB loaded!",
                                        L"Engine::GUISystem::Load: Loading Windows!",
                                        L"Engine::GUISystem::Load 2 Windows loaded!",
                                    }));

    // The next file sees the permanent templates only and adds its windows.
    system.Load(GUITest::Parse(LR"(<GUI><WINDOW NAME="LATER"><WINDOW_PARAMS>
        <TEXTURE_GOALS><TEXTURE_GOAL NAME="X" PREFAB="A"/></TEXTURE_GOALS></WINDOW_PARAMS></WINDOW></GUI>)"));
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"A")), 2u);
    // FROM_A copied its values when it was made, so it keeps the 1 of the temporary template after
    // that template is gone.
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"FROM_A")), 1u);
    const std::vector<Ptr> all = system.GetWindows();
    // LATER shares the layer of PANEL and is placed after it, but stays before FRONT, whose layer
    // is 2.
    ASSERT_EQ(Names(all), (std::vector<std::wstring>{L"PANEL", L"LATER", L"FRONT"}));
    EXPECT_EQ(all[1]->FindTextureGoal(L"X")->GetSubdivide(0)[0], 2u);
}

TEST_F(GUISystemLoad, TemplateGoalsTakeTheirAnimationsFromTheSystemsManager)
{
    // A precondition: if the engine's manager knew GLOW, the goal could get its animation from
    // there and the test would prove nothing.
    ASSERT_FALSE(Engine::MyEngine::Instance().GetAnimationManager()->Get(L"GLOW"));
    system.Load(GUITest::Parse(LR"(<GUI><ANIMATION_FILE FILE_NAME="one.xml"/>
        <PREFAB><TEXTURE_GOALS><TEXTURE_GOAL NAME="G" ANIMATION="GLOW"/></TEXTURE_GOALS></PREFAB></GUI>)"));
    const auto goal = system.GetTextureGoalPrefab(L"G");
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->GetAnimations(0)[0]);
}

TEST(GUISystemFile, WindowsLeaveTheSystemThatGoes)
{
    // These pointers outlive the system on purpose. Windows refer back to their system by a plain
    // pointer, so the system must clear it on the way out, in sub-windows and templates as well,
    // or the survivors would hold a dangling one.
    Ptr kept;
    Ptr prefab;
    {
        Engine::GUISystem system;
        system.Load(GUITest::Parse(
            L"<GUI><PREFAB><WINDOW NAME=\"P\"/></PREFAB><WINDOW NAME=\"W\"><WINDOW NAME=\"SUB\"/></WINDOW></GUI>"));
        kept = system.GetWindows().at(0);
        prefab = system.GetPrefab(L"P");
    }
    EXPECT_EQ(kept->GetGUISystem(), nullptr);
    EXPECT_EQ(kept->FindSubWindow(L"SUB")->GetGUISystem(), nullptr);
    EXPECT_EQ(prefab->GetGUISystem(), nullptr);
}

TEST(GUISystemFile, BroughtToFrontStaysWithinItsLayer)
{
    Engine::GUISystem system;
    system.Load(GUITest::Parse(LR"(<GUI>
      <WINDOW NAME="A"/><WINDOW NAME="B"/>
      <WINDOW NAME="TOP"><WINDOW_PARAMS><OPTION_GOALS><OPTION_GOAL NAME="O" EBENE="1"/></OPTION_GOALS>
        <ANIM_GOALS><ANIM_GOAL NAME="G" OPTIONS="O"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>
      <WINDOW NAME="C"/></GUI>)"));
    ASSERT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"A", L"B", L"C", L"TOP"}));
    // The call alone moves the window to the very end of the list, past TOP with its higher layer.
    // Only the following sort puts it back under TOP, and because equal layers keep their order, A
    // ends up last among B, C and A.
    system.BringToFront(system.GetWindows()[0]);
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"B", L"C", L"TOP", L"A"}));
    system.SortWindows();
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"B", L"C", L"A", L"TOP"}));
}

// A measure the test steps by hand.
struct SteppedTimer : Engine::TimeMeasure {
    // Makes Advance callable from the tests, so time moves by exact amounts and does not depend on
    // the real clock.
    void Step(double seconds) { Advance(seconds); }
};

// A phase change is a change of the picture only while a text cursor is on screen.
TEST(GUISystemFile, TheBlinkPhaseIsTheSecondHalfOfEveryHalfSecond)
{
    struct Step {
        double seconds;
        bool phase;
        bool changed;
    };
    // The phase is on while the clock modulo 0.5 is at least 0.25. The clock runs 0.1, 0.2, 0.3
    // (on), 0.4, 0.55 (off), 0.85 (on), then 1000001.1, whose remainder of 0.1 is off again. The
    // huge step shows that many skipped periods count as one change, and the step of 0 that
    // standing time changes nothing.
    const Step steps[] = {
        {0.1, false, false}, {0.1, false, false}, {0.1, true, true},  {0.1, true, false},
        {0.15, false, true}, {0.3, true, true},   {1000000.25, false, true}, {0.0, false, false},
    };
    for (const bool cursorShown : {true, false}) {
        SCOPED_TRACE(cursorShown ? "a cursor on screen" : "no cursor on screen");
        Engine::GUISystem system;
        SteppedTimer timer;
        double clock = 0.0;
        for (const Step& step : steps) {
            clock += step.seconds;
            SCOPED_TRACE(clock);
            // Repeated before each update, as a frame that draws the cursor would do. Without it
            // the phase still runs, but no change is reported.
            if (cursorShown)
                system.NoteBlinkingCursorDrawn();
            // A new system counts as changed, and a change reported in the last step must not leak
            // into this one. Both marks are cleared first, the second by taking it, so what is
            // seen below comes from the update alone.
            system.SetGUIChanged(false);
            system.TakeFrameChange();
            timer.Step(step.seconds);
            system.Update(timer);
            EXPECT_EQ(system.GetBlinkPhase(), step.phase);
            EXPECT_EQ(system.IsGUIChanged(), step.changed && cursorShown);
            EXPECT_EQ(system.TakeFrameChange(), step.changed && cursorShown);
        }
    }
}

// An input script waiting for a window (WAIT WINDOW) asks; the update answers whether the window
// of that name is shown.
TEST(GUISystemFile, TheUpdateAnswersAScriptsQuestionForAShownWindow)
{
    Engine::GUISystem system;
    system.Load(GUITest::Parse(LR"(<GUI>
      <WINDOW NAME="PLAIN"/>
      <WINDOW NAME="FADED"><WINDOW_PARAMS><OPTION_GOALS><OPTION_GOAL NAME="O" ALPHA="0"/></OPTION_GOALS>
        <ANIM_GOALS><ANIM_GOAL NAME="G" OPTIONS="O"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW></GUI>)"));
    SteppedTimer timer;
    // FADED exists but has ALPHA 0, so it does not count as shown; a window that does not exist
    // gets the same answer.
    const struct {
        const char* question;
        bool shown;
    } cases[] = {{"WINDOW PLAIN", true}, {"WINDOW FADED", false}, {"WINDOW MISSING", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        Platform::ProgramStates::Ask(c.question);
        // Asking does not answer by itself: the reply stays no until an update has looked for the
        // window.
        EXPECT_FALSE(Platform::ProgramStates::IsAnsweredYes(c.question));
        timer.Step(0.01);
        system.Update(timer);
        EXPECT_EQ(Platform::ProgramStates::IsAnsweredYes(c.question), c.shown);
    }
    // Questions and answers are process-wide, so they are cleared before another test can see
    // them.
    Platform::ProgramStates::Reset();
}

// GUI files served from memory, each a root "GUI" node.
class GUISystemFiles : public testing::Test {
protected:
    // Registers the file system while it is still empty. Serve may add files later because the
    // registry and the fixture share the same object.
    GUISystemFiles() { Engine::FileSystems::Instance().Add(files); }
    ~GUISystemFiles() override { Engine::FileSystems::Instance().Remove(files); }

    void Serve(const std::wstring& name, std::wstring_view text) { files->files[name] = Utf16File(text); }
    // Loads the text as the outermost file; the lines of the GUI system, errors included.
    std::vector<std::wstring> Load(std::wstring_view text)
    {
        // Both objects must exist before the load starts, and the lines are read out before they
        // go at the end of the function.
        const TestSupport::AllLogLevels levels;
        Engine::LogCapture capture;
        system.Load(GUITest::Parse(text));
        return SystemLines(capture);
    }
    // Picks the lines that mention GUI_FILE. The progress lines speak of PREFAB or Windows and so
    // fall out, which leaves the complaints about nested files.
    std::vector<std::wstring> Errors(const std::vector<std::wstring>& lines)
    {
        std::vector<std::wstring> errors;
        for (const std::wstring& line : lines) {
            if (line.find(L"GUI_FILE") != std::wstring::npos)
                errors.push_back(line);
        }
        return errors;
    }

    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
    Engine::GUISystem system;
};

TEST_F(GUISystemFiles, ANestedFileIsReadWhollyBeforeItsParentsTemplatesAndWindows)
{
    Serve(L"inner.gui", LR"(<GUI>
        <GUISYSTEMPROPERTY CLICK_TICKS="400"/>
        <TEMPORARY_PREFAB><TEXTURE_GOALS><TEXTURE_GOAL NAME="T" SUBDIVIDE="3"/></TEXTURE_GOALS></TEMPORARY_PREFAB>
        <PREFAB><TEXTURE_GOALS><TEXTURE_GOAL NAME="P" PREFAB="T"/></TEXTURE_GOALS>
          <WINDOW NAME="BUTTON"/></PREFAB>
        <WINDOW NAME="NESTED"/></GUI>)");
    // OUTER stands before the GUI_FILE node and uses BUTTON, which only the nested file defines.
    // It can be found because nested files are read before the windows of the file that names
    // them.
    const std::vector<std::wstring> lines = Load(LR"(<GUI>
        <WINDOW NAME="OUTER" PREFAB="BUTTON"/>
        <GUI_FILE FILE_NAME="inner.gui"/>
        <GUI_FILE FILE_NAME="missing.gui"/>
        <PREFAB><TEXTURE_GOALS><TEXTURE_GOAL NAME="Q" PREFAB="T"/></TEXTURE_GOALS></PREFAB></GUI>)");

    // NESTED comes first for the same reason: both windows share a layer, so the order of loading
    // decides.
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"NESTED", L"OUTER"}));
    EXPECT_FLOAT_EQ(system.GetClickTimer(), 0.4f);
    // P was made inside the nested file while T was in force, so it carries T's 3 even after T has
    // gone.
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"P")), 3u);
    // The nested file's temporary templates are gone once its parent goes on.
    EXPECT_FALSE(system.GetTextureGoalPrefab(L"T"));
    EXPECT_NE(Subdivide(system.GetTextureGoalPrefab(L"Q")), 3u);
    // The first six lines belong to the nested file, the last four to its parent, which has no
    // TEMPORARY_PREFAB node and so logs none. Both PREFAB counts cover windows only: BUTTON is 1,
    // the goal Q is 0. The missing file adds no line of the system.
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"Engine::GUISystem::Load: Loading TEMPORARY_PREFAB",
                         L"Engine::GUISystem::Load 0 TEMPORARY_PREFAB loaded!",
                         L"Engine::GUISystem::Load: Loading PREFAB",
                         L"Engine::GUISystem::Load 1 PREFAB loaded!",
                         L"Engine::GUISystem::Load: Loading Windows!",
                         L"Engine::GUISystem::Load 1 Windows loaded!",
                         L"Engine::GUISystem::Load: Loading PREFAB",
                         L"Engine::GUISystem::Load 0 PREFAB loaded!",
                         L"Engine::GUISystem::Load: Loading Windows!",
                         L"Engine::GUISystem::Load 1 Windows loaded!",
                     }));
}

TEST_F(GUISystemFiles, AFileAlreadyOnTheChainIsSkippedAndNestingStopsAt16)
{
    // a.gui and b.gui name each other; self.gui names itself; f0 ... f19 each name the next.
    Serve(L"self.gui", LR"(<GUI><GUI_FILE FILE_NAME="self.gui"/><WINDOW NAME="SELF"/></GUI>)");
    Serve(L"a.gui", LR"(<GUI><GUI_FILE FILE_NAME="b.gui"/><WINDOW NAME="A"/></GUI>)");
    // The name is written in capitals to show that the check for files already being loaded
    // ignores case. The message still reports it as a.gui.
    Serve(L"b.gui", LR"(<GUI><GUI_FILE FILE_NAME="A.GUI"/><WINDOW NAME="B"/></GUI>)");
    // f0 to f19 are served, more than the limit allows, so the chain ends at the limit and not at
    // a missing file.
    for (int k = 0; k < 20; ++k)
        Serve(L"f" + std::to_wstring(k) + L".gui", L"<GUI><GUI_FILE FILE_NAME=\"f" + std::to_wstring(k + 1) +
                                                      L".gui\"/><WINDOW NAME=\"F" + std::to_wstring(k) + L"\"/></GUI>");
    struct Case {
        const wchar_t* root;
        std::vector<std::wstring> windows;
        std::wstring error;
    };
    // A nested file adds its windows before its parent does, so the deepest file comes first. f0
    // to f15 are the 16 files allowed, giving F15 down to F0, and f16 is refused.
    std::vector<std::wstring> chain;
    for (int k = 15; k >= 0; --k)
        chain.push_back(L"F" + std::to_wstring(k));
    const Case cases[] = {
        {L"self.gui", {L"SELF"}, L"Engine::GUISystem::Load: GUI_FILE self.gui is already being loaded, skipped"},
        {L"a.gui", {L"B", L"A"}, L"Engine::GUISystem::Load: GUI_FILE a.gui is already being loaded, skipped"},
        {L"f0.gui", chain, L"Engine::GUISystem::Load: GUI_FILE f16.gui nests deeper than 16 files, skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.root)));
        // A new system for each case, since loading adds to the windows already there and the
        // lists would otherwise run together.
        Engine::GUISystem fresh;
        const TestSupport::AllLogLevels levels;
        Engine::LogCapture capture;
        fresh.Load(GUITest::Parse(std::wstring(L"<GUI><GUI_FILE FILE_NAME=\"") + c.root + L"\"/></GUI>"));
        EXPECT_EQ(Names(fresh.GetWindows()), c.windows);
        EXPECT_EQ(Errors(SystemLines(capture)), std::vector<std::wstring>{c.error});
    }
}

TEST_F(GUISystemFiles, OneLoadReadsAtMost256NestedFiles)
{
    Serve(L"leaf.gui", LR"(<GUI><WINDOW NAME="LEAF"/></GUI>)");
    std::wstring many = L"<GUI>";
    // many.gui takes one place of the 256 itself, so 255 of its 300 leaves are read and 45 are
    // skipped. The skipped ones share a single message.
    for (int k = 0; k < 300; ++k)
        many += L"<GUI_FILE FILE_NAME=\"leaf.gui\"/>";
    many += L"</GUI>";
    Serve(L"many.gui", many);
    const std::vector<std::wstring> lines = Load(L"<GUI><GUI_FILE FILE_NAME=\"many.gui\"/></GUI>");
    EXPECT_EQ(system.GetWindows().size(), 255u) << "many.gui is the first of the 256";
    EXPECT_EQ(Errors(lines), std::vector<std::wstring>{L"Engine::GUISystem::Load: more than 256 GUI_FILE files for "
                                                       L"one load, further ones skipped"});
    // The next load has a budget of its own.
    Load(L"<GUI><GUI_FILE FILE_NAME=\"leaf.gui\"/></GUI>");
    // One more than before: the limit counts files within one load and does not accumulate in the
    // system.
    EXPECT_EQ(system.GetWindows().size(), 256u);
}

TEST_F(GUISystemFiles, AddThisToPutsARootWindowUnderAWindowAlreadyThere)
{
    Load(LR"(<GUI>
        <WINDOW NAME="PANEL"><WINDOW NAME="INNER"/></WINDOW>
        <WINDOW NAME="OK" ADD_THIS_TO="PANEL"/>
        <WINDOW NAME="DEEP" ADD_THIS_TO="PANEL|INNER"/>
        <WINDOW NAME="EARLY" ADD_THIS_TO="LATER"/>
        <WINDOW NAME="LATER"/>
        <WINDOW NAME="LOST" ADD_THIS_TO="NOWHERE"/></GUI>)");
    // A target has to exist when the window naming it is added. EARLY names a window further down
    // the file and LOST one that never comes, so both stay at the top level.
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"PANEL", L"EARLY", L"LATER", L"LOST"}));
    const Ptr panel = system.FindWindow(L"PANEL");
    // The added window goes behind the sub-windows already there.
    EXPECT_EQ(Names(panel->GetSubWindows()), (std::vector<std::wstring>{L"INNER", L"OK"}));
    EXPECT_EQ(system.FindWindow(L"DEEP")->GetParent(), system.FindWindow(L"INNER").get());
    EXPECT_EQ(system.FindWindow(L"OK")->GetGUISystem(), &system);
}

TEST_F(GUISystemFiles, ALayerThatIsNoNumberSortsAsZero)
{
    Load(LR"(<GUI>
      <WINDOW NAME="HIGH"><WINDOW_PARAMS><OPTION_GOALS><OPTION_GOAL NAME="O" EBENE="1"/></OPTION_GOALS>
        <ANIM_GOALS><ANIM_GOAL NAME="G" OPTIONS="O"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>
      <WINDOW NAME="LOW"><WINDOW_PARAMS><OPTION_GOALS><OPTION_GOAL NAME="O" EBENE="-1"/></OPTION_GOALS>
        <ANIM_GOALS><ANIM_GOAL NAME="G" OPTIONS="O"/></ANIM_GOALS></WINDOW_PARAMS></WINDOW>
      <WINDOW NAME="ODD"/><WINDOW NAME="ZERO"/></GUI>)");
    const Ptr odd = system.FindWindow(L"ODD");
    // NaN compares false with everything, so used directly it would break the consistent ordering
    // that a sort needs. Treating it as 0 gives ODD a definite place.
    odd->GetActualState().Options().SetEbene(std::numeric_limits<float>::quiet_NaN());
    // Moves ODD behind ZERO and HIGH. The sort then puts it back below HIGH, while it stays behind
    // ZERO, which has the same layer.
    system.BringToFront(odd);
    system.SortWindows();
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"LOW", L"ZERO", L"ODD", L"HIGH"}));
}

// A (B (C), D), X (B (Y)), N (N (N)): names that repeat at several places.
constexpr std::wstring_view kTree = LR"(<GUI>
    <WINDOW NAME="A"><WINDOW NAME="B"><WINDOW NAME="C"/></WINDOW><WINDOW NAME="D"/></WINDOW>
    <WINDOW NAME="X"><WINDOW NAME="B"><WINDOW NAME="Y"/></WINDOW></WINDOW>
    <WINDOW NAME="N"><WINDOW NAME="N"><WINDOW NAME="N"/></WINDOW></WINDOW></GUI>)";

// The window's name and its parent's, "A/B"; "-" for none.
std::wstring Where(const Ptr& window)
{
    // Lets a failed lookup stand in a table as "-", so misses and hits are compared in the same
    // way.
    if (!window)
        return L"-";
    // Only the direct parent is named, so the second and third N of the tree both read "N/N".
    return (window->GetParent() ? window->GetParent()->GetName() + L"/" : std::wstring()) + window->GetName();
}

TEST_F(GUISystemFiles, FindWindowResolvesNamesAndPaths)
{
    Load(kTree);
    struct Case {
        const wchar_t* path;
        const wchar_t* found;
    };
    // A path searches at any depth below the window found so far: "A|C" reaches C although B lies
    // between. An empty part in the middle is skipped, while one at the start or the end finds
    // nothing. Of several windows with the same name the first in tree order is returned, so plain
    // "B" is the one below A. In "N|N|N" each part moves on below the last match.
    const Case cases[] = {
        {L"C", L"B/C"},   {L"B", L"A/B"},  {L"X", L"X"},    {L"X|B", L"X/B"},  {L"A|C", L"B/C"},
        {L"A||C", L"B/C"}, {L"|C", L"-"},  {L"C|", L"-"},   {L"Z|C", L"-"},    {L"A|Y", L"-"},
        {L"X|B|Y", L"B/Y"}, {L"", L"-"},   {L"N|N|N", L"N/N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(Where(system.FindWindow(c.path)), c.found);
    }
}

TEST_F(GUISystemFiles, ContainsWhatItShowsAndNothingThatLeftIt)
{
    Load(kTree);
    const Ptr a = system.FindWindow(L"A");
    const Ptr c = system.FindWindow(L"C");
    const Ptr y = system.FindWindow(L"X|B|Y");
    const Ptr d = system.FindWindow(L"D");
    ASSERT_TRUE(a && c && y && d);
    // d still holds the window, so it is alive but no longer in the tree. Contains therefore has
    // to judge by membership and not by whether the object exists.
    ASSERT_TRUE(a->RemoveSubWindow(system.FindWindow(L"D")));
    Engine::GUISystem other;
    // Belongs to another system and was never added to a tree, so it has neither a parent nor a
    // place in a list.
    const Ptr stranger = std::make_shared<Engine::GUIWindow>(&other);
    stranger->SetSharedThis(stranger);
    struct Case {
        const char* what;
        const Ptr& window;
        bool contained;
    };
    const Case cases[] = {
        {"top-level", a, true}, {"nested", c, true}, {"nested twice", y, true},
        {"taken out", d, false}, {"never added", stranger, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(system.Contains(*entry.window), entry.contained);
    }
}

TEST_F(GUISystemFiles, AddThisToFindsTheWindowFindWindowFinds)
{
    Load(kTree);
    // Windows of this file that repeat names change what later lookups find: a second B right
    // below A is the one A's name map holds now; a C below D comes after the C below the first B.
    Load(LR"(<GUI>
        <WINDOW NAME="B" ADD_THIS_TO="A"/>
        <WINDOW NAME="C" ADD_THIS_TO="D"/>
        <WINDOW NAME="TO_B" ADD_THIS_TO="B"/>
        <WINDOW NAME="TO_C" ADD_THIS_TO="C"/>
        <WINDOW NAME="TO_X_B" ADD_THIS_TO="X|B"/>
        <WINDOW NAME="TO_A_C" ADD_THIS_TO="A|C"/>
        <WINDOW NAME="TO_X_C" ADD_THIS_TO="X|C"/>
        <WINDOW NAME="TO_X_B_Y" ADD_THIS_TO="X|B|Y"/>
        <WINDOW NAME="TO_N_N_N" ADD_THIS_TO="N|N|N"/>
        <WINDOW NAME="TO_LATER" ADD_THIS_TO="LATER"/>
        <WINDOW NAME="LATER"/>
        <WINDOW NAME="TO_LATER_AGAIN" ADD_THIS_TO="LATER"/></GUI>)");
    const Ptr a = system.FindWindow(L"A");
    const std::vector<Ptr> belowA = a->GetSubWindows();
    // The check fixes the positions used below: index 0 is the B from the first file, index 2 the
    // B added by this load.
    ASSERT_EQ(Names(belowA), (std::vector<std::wstring>{L"B", L"D", L"B"}));
    struct Case {
        const wchar_t* name;
        const GUIWindow* parent;
    };
    // TO_B goes to the newer B, and TO_C to the C below the first B, which comes earlier in the
    // tree than the C below D. TO_X_C and TO_LATER find no target at their turn and stay
    // top-level, so their parent is null. TO_LATER_AGAIN succeeds because LATER has been added by
    // then.
    const Case cases[] = {
        {L"TO_B", belowA[2].get()},
        {L"TO_C", belowA[0]->FindSubWindow(L"C").get()},
        {L"TO_X_B", system.FindWindow(L"X|B").get()},
        {L"TO_A_C", belowA[0]->FindSubWindow(L"C").get()},
        {L"TO_X_C", nullptr},
        {L"TO_X_B_Y", system.FindWindow(L"X|B|Y").get()},
        {L"TO_N_N_N", system.FindWindow(L"N|N|N").get()},
        {L"TO_LATER", nullptr},
        {L"TO_LATER_AGAIN", system.FindWindow(L"LATER").get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const Ptr window = system.FindWindow(c.name);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), c.parent) << Where(window);
    }
}

TEST_F(GUISystemFiles, AddThisToNestsNoDeeperThanTheBound)
{
    // A chain: each window below the one before, then a window with a sub-window below the
    // 63rd, where its sub-window would be on level 65.
    std::wstring text = L"<GUI><WINDOW NAME=\"W0\"/>";
    // W0 is on level 1, so W63 is on level 64, the last one allowed, and W64 would be on 65. PAIR
    // itself would fit below W62 on level 64, but its INNER would not, so the whole window stays
    // at the top level.
    for (int k = 1; k <= 64; ++k)
        text += L"<WINDOW NAME=\"W" + std::to_wstring(k) + L"\" ADD_THIS_TO=\"W" + std::to_wstring(k - 1) + L"\"/>";
    text += L"<WINDOW NAME=\"PAIR\" ADD_THIS_TO=\"W62\"><WINDOW NAME=\"INNER\"/></WINDOW></GUI>";
    const std::vector<std::wstring> lines = Load(text);

    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"W0", L"W64", L"PAIR"}));
    EXPECT_EQ(system.FindWindow(L"W63")->GetParent(), system.FindWindow(L"W62").get());
    // Picks the depth warnings out of the progress lines by a word that only they contain.
    std::vector<std::wstring> warnings;
    for (const std::wstring& line : lines) {
        if (line.find(L"deeper") != std::wstring::npos)
            warnings.push_back(line);
    }
    EXPECT_EQ(warnings, (std::vector<std::wstring>{
                            L"Engine::GUISystem::Load: WINDOW W64 would nest deeper than 64 levels below "
                            L"ADD_THIS_TO W63, added as a top-level window",
                            L"Engine::GUISystem::Load: WINDOW PAIR would nest deeper than 64 levels below "
                            L"ADD_THIS_TO W62, added as a top-level window",
                        }));
}

TEST_F(GUISystemFiles, AddThisToNamingAMissingWindowSearchesNoTree)
{
    std::wstring text = L"<GUI>";
    for (int k = 0; k < 1000; ++k)
        text += L"<WINDOW NAME=\"W" + std::to_wstring(k) + L"\" ADD_THIS_TO=\"MISSING\"/>";
    text += L"</GUI>";
    // The counter is process-wide and other tests add to it, so only the difference over this load
    // counts.
    const std::uint64_t before = Engine::GUIWindowCounters::searchedWindows;
    Load(text);
    // Zero means that an unknown name is rejected without walking the windows. Walking them for
    // each of the 1000 entries would visit up to 999 windows a time, a cost growing with the
    // square of the file's size.
    EXPECT_EQ(Engine::GUIWindowCounters::searchedWindows - before, 0u);
    EXPECT_EQ(system.GetWindows().size(), 1000u);
}

TEST_F(GUISystemFiles, FindWindowsTestsEachWindowAgainstTheCondition)
{
    Load(kTree);
    struct Case {
        const wchar_t* param;
        std::vector<std::wstring> found;
    };
    // REKURSIV="0" reaches top-level windows and their direct sub-windows, so C, Y and the
    // innermost N drop out. NAME_IS_NOT replaces NAME_IS when both are given. AND="0" joins the
    // conditions with "or", and INVERT turns the joined result round: neither an N in the name nor
    // sub-windows leaves C, D and Y. "A||B" with HASSUBWINDOWS="-1" finds nothing because that B
    // contains C.
    const Case cases[] = {
        {LR"(NAME_IS="B")", {L"A/B", L"X/B"}},
        {LR"(NAME_IS="B" REKURSIV="0")", {L"A/B", L"X/B"}},
        {LR"(NAME_INCLUDES="" REKURSIV="0")", {L"A", L"A/B", L"A/D", L"X", L"X/B", L"N", L"N/N"}},
        {LR"(NAME_IS="A" NAME_IS_NOT="N" HASSUBWINDOWS="T_TRUE")", {L"A", L"A/B", L"X", L"X/B"}},
        {LR"(AND="0" NAME_INCLUDES="D" NAME_IS="C")", {L"B/C", L"A/D"}},
        {LR"(AND="0" INVERT="1" NAME_INCLUDES="N" HASSUBWINDOWS="1")", {L"B/C", L"A/D", L"B/Y"}},
        {LR"(NAME_IS="X|B|Y")", {L"B/Y"}},
        {LR"(NAME_IS="A||B" HASSUBWINDOWS="-1")", {}},
        {LR"(NAME_IS="N|N")", {L"N/N", L"N/N"}},
        {LR"(NAME_IS="Q|B")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.param)));
        const Engine::GUIWindowSearchParam condition =
            Engine::GUIWindowSearchParam::FromNode(GUITest::Parse(std::wstring(L"<SEARCH_PARAM ") + c.param + L"/>"));
        // The list starts with one null entry to show that results are appended. The return value
        // counts only the added windows, and the loop below starts at 1 for the same reason.
        std::vector<Ptr> found{nullptr};
        EXPECT_EQ(system.FindWindows(found, condition), c.found.size());
        std::vector<std::wstring> where;
        for (std::size_t i = 1; i < found.size(); ++i)
            where.push_back(Where(found[i]));
        EXPECT_EQ(where, c.found);
    }
}

TEST(GUIWindowSearch, ConditionsAndSearchesReadFromNodes)
{
    const Engine::GUIWindowSearch search = Engine::GUIWindowSearch::FromNode(GUITest::Parse(LR"(<FOCUS AND="0" INVERT="1">
        <SEARCH_PARAM VISIBLE="T_TRUE" ENABLED="FALSE" IGNORESINPUT="1" INBLENDANIMGOAL="-1" HASFOCUS="NONE"
                      HASSUBWINDOWS="MAYBE" NAME_INCLUDES="a" NAME_EXCLUDES="b" REKURSIV="0" AND="0" INVERT="1"/>
        <SEARCH_PARAM NAME_IS_NOT="x" NAME_IS="y"/></FOCUS>)"));
    EXPECT_FALSE(search.all);
    EXPECT_TRUE(search.invert);
    ASSERT_EQ(search.params.size(), 2u);
    const Engine::GUIWindowSearchParam& first = search.params[0];
    // Each flag has three values: 1 for T_TRUE or "1", -1 for FALSE or "-1", and 0 for NONE or a
    // word that is neither, such as MAYBE.
    EXPECT_EQ(std::vector<int>({first.visible, first.enabled, first.takesInput, first.blending, first.focus,
                                first.hasSubWindows}),
              std::vector<int>({1, -1, 1, -1, 0, 0}));
    // NAME_INCLUDES and NAME_EXCLUDES share one text and one mode, so only one of them can hold.
    // The excluding key wins here, leaving -1 and "b".
    EXPECT_EQ(first.namePartMode, -1);
    EXPECT_EQ(first.namePart, L"b");
    EXPECT_FALSE(first.recursive);
    EXPECT_FALSE(first.all);
    EXPECT_TRUE(first.invert);
    // The not-equal key is read after the equal one, whatever the order in the file.
    EXPECT_EQ(search.params[1].nameMode, -1);
    EXPECT_EQ(search.params[1].name, L"x");
    // This node does not set REKURSIV, so the value seen is the default: the search goes through
    // all levels.
    EXPECT_TRUE(search.params[1].recursive);

    // With both flags false the condition becomes "name is not OK" without recursion. Joining with
    // "and" is not among the arguments and keeps its default.
    const Engine::GUIWindowSearchParam byName = Engine::GUIWindowSearchParam::ByName(L"OK", false, false);
    EXPECT_EQ(byName.nameMode, -1);
    EXPECT_EQ(byName.name, L"OK");
    EXPECT_FALSE(byName.recursive);
    EXPECT_TRUE(byName.all);
}

} // namespace GUISystemFileTest
