#include "engine/engine/gui/GUISystem.h"

#include <functional>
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
#include "engine/engine/gui/internal/GUIWindowBuild.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "support/ReportingLevels.h"

TEST(GUISystem, ANewSystemReportsCachingOff)
{
    const Engine::GUISystem system;
    EXPECT_EQ(system.GetCachingStatusText(), L"GUI Caching off!");
}

TEST(GUISystem, UsesItsOwnManagersElseTheEngines)
{
    Engine::GUISystem system;
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    EXPECT_EQ(system.GetAnimationManager(), engine.GetAnimationManager());
    EXPECT_EQ(system.GetAnimatedMeshManager(), engine.GetAnimatedMeshManager());
    EXPECT_EQ(Engine::GetAnimationManagerOf(nullptr), engine.GetAnimationManager());

    auto animations = std::make_shared<Engine::AnimationManager>();
    auto meshes = std::make_shared<Engine::AnimatedMesh2D::AnimatedMeshManager>();
    system.SetAnimationManager(animations);
    system.SetAnimatedMeshManager(meshes);
    EXPECT_EQ(Engine::GetAnimationManagerOf(&system), animations.get());
    EXPECT_EQ(Engine::GetAnimatedMeshManagerOf(&system), meshes.get());

    EXPECT_FALSE(system.IsGUIChanged());
    system.SetGUIChanged(true);
    EXPECT_TRUE(system.IsGUIChanged());
}

namespace GUISystemFileTest {

using Engine::GUIWindow;
using Ptr = std::shared_ptr<GUIWindow>;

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
        if (const Ptr prefab = system.GetPrefab(L"T" + std::to_wstring(k)))
            windows += CountWindows(*prefab);
    }
    for (const Ptr& window : system.GetWindows())
        windows += CountWindows(*window);
    EXPECT_GT(windows, Engine::GUIWindowBuild::kDefaultMaxCost / 4);
    EXPECT_LE(windows, Engine::GUIWindowBuild::kDefaultMaxCost);
    const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L"too many windows and copies for one load"), std::wstring::npos);
}

TEST(GUISystemFile, CopiesOfLargeTemplatesStopAtTheLoadsBudget)
{
    // A goal of 100 waypoints copied by 200 items would make 20200 states.
    static_assert(Engine::GUIWindowBuild::kDefaultMaxCost < 20200 && Engine::GUIWindowBuild::kDefaultMaxCost > 101 * 60);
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
    ASSERT_EQ(window->GetAnimGoals().size(), 200u);
    EXPECT_EQ(window->FindAnimGoal(L"C1000")->GetWaypointsToThis().size(), 100u);
    // Past the budget an item is made from its node alone.
    EXPECT_EQ(window->FindAnimGoal(L"C1050")->GetWaypointsToThis().size(), 100u);
    EXPECT_TRUE(window->FindAnimGoal(L"C1199")->GetWaypointsToThis().empty());
    const std::vector<std::wstring> lines = GUITest::WindowLines(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Engine::GUIWindow::Load ID: # W: too many windows and copies for one load, further ones skipped");
}

CoreTest::Bytes Utf16File(std::wstring_view text)
{
    CoreTest::Bytes bytes{0xFF, 0xFE};
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<std::wstring> Names(const std::vector<Ptr>& windows)
{
    std::vector<std::wstring> names;
    for (const Ptr& window : windows)
        names.push_back(window->GetName());
    return names;
}

std::uint32_t Subdivide(const std::shared_ptr<Engine::GUITexturesGoal>& goal)
{
    return goal ? goal->GetSubdivide(0)[0] : 0xFFFFFFFFu;
}

// The GUI system's lines ("Engine::GUISystem::Load ...").
std::vector<std::wstring> SystemLines(const Engine::LogCapture& capture)
{
    std::vector<std::wstring> lines;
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
        files->files = {
            {L"small.xml", Utf16File(L"<LIST><TEXTURE NAME=\"PANEL\" SIZE=\"4 4\" DEFAULT_ANIMATION=\"PANEL\"/></LIST>")},
            {L"large.xml", Utf16File(L"<LIST><TEXTURE NAME=\"PANEL\" SIZE=\"8 8\"/></LIST>")},
            {L"one.xml", Utf16File(L"<ANIMS><ANIMATION_2D NAME=\"GLOW\"><FRAME/></ANIMATION_2D></ANIMS>")},
            {L"two.xml", Utf16File(L"<ANIMS><ANIMATION_2D NAME=\"GLOW\"><FRAME/><FRAME/></ANIMATION_2D></ANIMS>")},
        };
        Engine::FileSystems::Instance().Add(files);
        system.SetAnimationManager(animations);
    }
    ~GUISystemLoad() override { Engine::FileSystems::Instance().Remove(files); }

    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
    std::shared_ptr<Engine::AnimationManager> animations = std::make_shared<Engine::AnimationManager>();
    Engine::GUISystem system;
};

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
    const TestSupport::AllLogLevels levels;
    Engine::LogCapture capture;
    system.Load(GUITest::Parse(kScreen));

    // "TEXTURE_FILE" lists come before "TEXTURES_FILE" lists, and the later texture replaces
    // the earlier one here; a missing file is skipped.
    EXPECT_EQ(managers.listsLoaded, 2);
    ASSERT_TRUE(managers.textures[&renderer->Textures()].count(L"PANEL"));
    EXPECT_EQ(managers.textures[&renderer->Textures()][L"PANEL"]->GetUsedSize(), cml::vector2i(8, 8));
    // Default animations of the textures and the animation lists go to the system's manager;
    // the first animation of a name stays.
    EXPECT_TRUE(animations->Get(L"PANEL"));
    ASSERT_TRUE(animations->Get(L"GLOW"));
    EXPECT_EQ(animations->Get(L"GLOW")->GetFrames().size(), 1u);

    // The temporary template wins; a permanent entry starts from it.
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"A")), 1u);
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"FROM_A")), 1u);
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"TWICE")), 6u);
    EXPECT_FALSE(system.GetTextureGoalPrefab(L"NONE"));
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
    EXPECT_NE(ok, system.GetPrefab(L"BUTTON"));
    EXPECT_EQ(ok->GetCurrentGoalName(), L"UP");
    ASSERT_NE(ok->FindTextureGoal(L"LOOK"), nullptr);
    EXPECT_EQ(ok->FindTextureGoal(L"LOOK")->GetSubdivide(0)[0], 1u);
    // The earlier sibling was the template, found in the panel being loaded.
    const Ptr second = panel->FindSubWindow(L"SECOND");
    EXPECT_EQ(Names(second->GetSubWindows()), std::vector<std::wstring>{L"INNER"});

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
    EXPECT_EQ(Subdivide(system.GetTextureGoalPrefab(L"FROM_A")), 1u);
    const std::vector<Ptr> all = system.GetWindows();
    ASSERT_EQ(Names(all), (std::vector<std::wstring>{L"PANEL", L"LATER", L"FRONT"}));
    EXPECT_EQ(all[1]->FindTextureGoal(L"X")->GetSubdivide(0)[0], 2u);
}

TEST(GUISystemFile, WindowsLeaveTheSystemThatGoes)
{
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
    system.BringToFront(system.GetWindows()[0]);
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"B", L"C", L"TOP", L"A"}));
    system.SortWindows();
    EXPECT_EQ(Names(system.GetWindows()), (std::vector<std::wstring>{L"B", L"C", L"A", L"TOP"}));
}

// A measure the test steps by hand.
struct SteppedTimer : Engine::TimeMeasure {
    void Step(double seconds) { Advance(seconds); }
};

TEST(GUISystemFile, TheBlinkPhaseIsTheSecondHalfOfEveryHalfSecond)
{
    Engine::GUISystem system;
    SteppedTimer timer;
    struct Step {
        double seconds;
        bool phase;
        bool changed;
    };
    const Step steps[] = {
        {0.1, false, false}, {0.1, false, false}, {0.1, true, true},  {0.1, true, false},
        {0.15, false, true}, {0.3, true, true},   {1000000.25, false, true}, {0.0, false, false},
    };
    double clock = 0.0;
    for (const Step& step : steps) {
        clock += step.seconds;
        SCOPED_TRACE(clock);
        system.SetGUIChanged(false);
        timer.Step(step.seconds);
        system.Update(timer);
        EXPECT_EQ(system.GetBlinkPhase(), step.phase);
        EXPECT_EQ(system.IsGUIChanged(), step.changed);
    }
}

} // namespace GUISystemFileTest
