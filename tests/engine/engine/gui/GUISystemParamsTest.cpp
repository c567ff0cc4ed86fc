/*
 * Checks the settings of a GUI system: their defaults, how a GUISYSTEMPROPERTY node overrides
 * them, and who owns the managers they hold. Most tests parse a small node, load it and compare
 * the getters, either on a bare GUISystemParams or through GUISystem::Load, after which the
 * system's accessors show the same values. The deformation settings are process-wide, so a fixture
 * puts them back. The ownership tests count the texture managers made and released through the
 * animation fixture and watch the other managers through weak pointers.
 */
#include "engine/engine/gui/GUISystemParams.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/animation/AnimatedMeshManager.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/AnimationTestSupport.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUITestSupport.h"
#include "engine/engine/rendering/FFD.h"
#include "support/ReportingLevels.h"

namespace {

using Engine::GUICachingMode;
using Engine::GUISystemParams;
using Engine::GUIUpdateMode;

// The Expected struct of the next test repeats the plain values among these, so a changed default
// has to be changed in both places. No manager is set at first; the system then falls back to the
// engine's managers.
TEST(GUISystemParams, StartsWithTheDefaults)
{
    const GUISystemParams params;
    EXPECT_TRUE(params.GetConstantFocusCheck());
    EXPECT_FLOAT_EQ(params.GetClickTimer(), 0.5f);
    EXPECT_TRUE(params.GetUseClickTimer());
    EXPECT_EQ(params.GetGUIArea(), GUITest::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(params.GetSetInputWindowOnDblOnly());
    EXPECT_FALSE(params.GetSendInputChangeOnChangeOnly());
    EXPECT_EQ(params.GetCachingMode(), GUICachingMode::OFF);
    EXPECT_EQ(params.GetCachingDelay(), 1000u);
    EXPECT_EQ(params.GetLazyUpdates(), GUIUpdateMode::ALLWAYS);
    EXPECT_EQ(params.GetSpriteModeWord(), 1);
    EXPECT_EQ(params.GetFFDModeWord(), 2);
    EXPECT_EQ(params.GetStencilModeWord(), 1);
    EXPECT_FALSE(params.GetTextureManager());
    EXPECT_FALSE(params.OwnsAnimationManager());
}

TEST(GUISystemParams, ReadsTheSettingsNodeLaterKeysWinning)
{
    // The member initialisers are the defaults, so a row names only what its node changes.
    // Designated initialisers must follow the order of declaration here, which matters when a
    // field is added or moved.
    struct Expected {
        float clickTimer = 0.5f;
        bool useClickTimer = true;
        bool focusCheck = true;
        bool dblOnly = false;
        bool changeOnly = false;
        GUICachingMode::Enumeration caching = GUICachingMode::OFF;
        std::uint32_t delay = 1000;
        GUIUpdateMode::Enumeration lazy = GUIUpdateMode::ALLWAYS;
    };
    struct Case {
        const wchar_t* node;
        Expected expected;
    };
    // Which key wins depends on a fixed reading order, not on the order in the node: CLICK_TICKS
    // beats CLICK_TIMER both ways round, giving 250 / 1000 = 0.25 seconds. In the same way
    // CACHING_MODE beats USE_CACHING. "TEXTURE" is no member name, so it reads as 0, which is OFF,
    // and still overrides the USE_CACHING="1" beside it. Numbers are accepted in place of member
    // names, as "2" for CACHE_TEXTURE shows.
    const Case cases[] = {
        {L"<GUISYSTEMPROPERTY/>", {}},
        {L"<GUISYSTEMPROPERTY CLICK_TIMER=\"2\" CLICK_TICKS=\"250\"/>", {.clickTimer = 0.25f}},
        {L"<GUISYSTEMPROPERTY CLICK_TICKS=\"250\" CLICK_TIMER=\"2\"/>", {.clickTimer = 0.25f}},
        {L"<GUISYSTEMPROPERTY CLICK_TIMER=\"2\"/>", {.clickTimer = 2.0f}},
        {L"<GUISYSTEMPROPERTY USE_CACHING=\"1\"/>", {.caching = GUICachingMode::CACHE_DRAW_CALLS}},
        {L"<GUISYSTEMPROPERTY CACHING_MODE=\"CACHE_TEXTURE\" USE_CACHING=\"1\"/>",
         {.caching = GUICachingMode::CACHE_TEXTURE}},
        {L"<GUISYSTEMPROPERTY USE_CACHING=\"1\" CACHING_MODE=\"TEXTURE\"/>", {.caching = GUICachingMode::OFF}},
        {L"<GUISYSTEMPROPERTY CACHING_MODE=\"2\" CACHING_AFTER=\"100\"/>",
         {.caching = GUICachingMode::CACHE_TEXTURE, .delay = 100}},
        {L"<GUISYSTEMPROPERTY LAZY_UPDATES=\"NEVER\"/>", {.lazy = GUIUpdateMode::NEVER}},
        {L"<GUISYSTEMPROPERTY LAZY_UPDATES=\"1\"/>", {.lazy = GUIUpdateMode::ONLY_IF_NEEDED}},
        // A word that is no member reads as the number 0, which is a member.
        {L"<GUISYSTEMPROPERTY LAZY_UPDATES=\"SOMETIMES\"/>", {.lazy = GUIUpdateMode::ALLWAYS}},
        {L"<GUISYSTEMPROPERTY USE_CLICK_TIMER=\"0\" CONSTANT_FOCUS_CHECK=\"0\" SET_INPUTWINDOW_ON_DBL_ONLY=\"1\" "
         L"SEND_INPUTCHANGE_ON_CHANGE_ONLY=\"1\"/>",
         {.useClickTimer = false, .focusCheck = false, .dblOnly = true, .changeOnly = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.node)));
        // Loading changes only the keys present, so each row needs new params; otherwise values of
        // the row before would show through.
        GUISystemParams params;
        params.Load(GUITest::Parse(c.node));
        EXPECT_FLOAT_EQ(params.GetClickTimer(), c.expected.clickTimer);
        EXPECT_EQ(params.GetUseClickTimer(), c.expected.useClickTimer);
        EXPECT_EQ(params.GetConstantFocusCheck(), c.expected.focusCheck);
        EXPECT_EQ(params.GetSetInputWindowOnDblOnly(), c.expected.dblOnly);
        EXPECT_EQ(params.GetSendInputChangeOnChangeOnly(), c.expected.changeOnly);
        EXPECT_EQ(params.GetCachingMode(), c.expected.caching);
        EXPECT_EQ(params.GetCachingDelay(), c.expected.delay);
        EXPECT_EQ(params.GetLazyUpdates(), c.expected.lazy);
    }
}

TEST(GUISystemParams, AGUIFilesSettingsReachTheSystemsAccessors)
{
    Engine::GUISystem system;
    system.Load(GUITest::Parse(
        L"<GUI><GUISYSTEMPROPERTY CLICK_TICKS=\"400\" LAZY_UPDATES=\"NEVER\" CONSTANT_FOCUS_CHECK=\"0\"/></GUI>"));
    // 400 ticks are milliseconds, hence 0.4 seconds. The value is checked again after the second
    // load, whose node does not name it.
    EXPECT_FLOAT_EQ(system.GetClickTimer(), 0.4f);
    EXPECT_EQ(system.GetLazyUpdates(), GUIUpdateMode::NEVER);
    EXPECT_FALSE(system.GetConstantFocusCheck());
    // A later file changes only what it names.
    system.Load(GUITest::Parse(L"<GUI><GUISYSTEMPROPERTY CONSTANT_FOCUS_CHECK=\"1\"/></GUI>"));
    EXPECT_FLOAT_EQ(system.GetClickTimer(), 0.4f);
    EXPECT_TRUE(system.GetConstantFocusCheck());
}

// The process-wide deformation settings, put back after each test.
class GUISystemParamsFFD : public ::testing::Test {
protected:
    // Runs after the test body even when an ASSERT has ended it early, so the changed settings
    // cannot reach other tests in this process.
    ~GUISystemParamsFFD() override { Engine::FFD::GetGlobalParams() = saved; }
    // A copy by value, taken while the fixture is built and so before the test body writes to the
    // global settings.
    const Engine::FFD::GlobalParams saved = Engine::FFD::GetGlobalParams();
};

TEST_F(GUISystemParamsFFD, ReadsTheDeformationSettingsAndKeepsABadTimeStep)
{
    struct Case {
        const wchar_t* timeStep;
        double expected;
        bool warned;
    };
    // One number is the step itself, two are a quotient: "1 50" gives 1 / 50 = 0.02. An unreadable
    // second number leaves the first as it is, so "0.5 x" stays 0.5. A zero divisor, a zero or
    // negative step, an unreadable first number and a quotient too large for a double (1e308 /
    // 1e-308) are all refused with a warning.
    const Case cases[] = {
        {L"1 50", 0.02, false}, {L"0.01", 0.01, false},  {L"0.5 x", 0.5, false}, {L"1 0", 0.25, true},
        {L"0", 0.25, true},     {L"-0.1", 0.25, true},   {L"x", 0.25, true},     {L"1e308 1e-308", 0.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.timeStep)));
        // The settings outlive the loop pass, so the value to be kept is set anew each time. 0.25
        // is no result of an accepted row, which makes a kept step distinguishable from a read
        // one.
        Engine::FFD::GetGlobalParams().timeStep = 0.25;
        const TestSupport::DefaultLogLevels levels;
        Engine::LogCapture capture;
        GUISystemParams params;
        params.Load(GUITest::Parse(std::wstring(L"<GUISYSTEMPROPERTY><FFD_PARAMS MAX_ACCELERATION=\"7\" "
                                                L"MAX_VELOCITY=\"8\" USER_DAMPING=\"0.5\" TIMESTEP=\"") +
                                   c.timeStep + L"\"/></GUISYSTEMPROPERTY>"));
        const Engine::FFD::GlobalParams& ffd = Engine::FFD::GetGlobalParams();
        EXPECT_DOUBLE_EQ(ffd.timeStep.load(), c.expected);
        // These three hold for the refused rows too: a bad TIMESTEP does not stop the other
        // attributes of the node from being applied.
        EXPECT_FLOAT_EQ(ffd.maxAcceleration.load(), 7.0f);
        EXPECT_FLOAT_EQ(ffd.maxVelocity.load(), 8.0f);
        EXPECT_FLOAT_EQ(ffd.damping.load(), 0.5f);
        const std::vector<std::wstring> messages = TestSupport::LogMessages(capture);
        if (c.warned) {
            // An ASSERT, because the next check indexes the first message.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], std::wstring(L"Engine::GUISystemParams::Load: TIMESTEP \"") + c.timeStep +
                                       L"\" is no time step above 0, keeping 0.25");
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

// The test renderer, whose texture managers the test sees made and released.
class GUISystemParamsManagers : public AnimationTest::AnimationFixture {};

TEST_F(GUISystemParamsManagers, EveryManagerMadeStaysUntilTheSystemGoes)
{
    // Weak pointers, so that the test observes the managers without keeping them alive.
    std::weak_ptr<Engine::AnimationManager> firstAnimations;
    std::weak_ptr<Engine::AnimatedMesh2D::AnimatedMeshManager> meshes;
    {
        Engine::GUISystem system;
        system.Load(GUITest::Parse(L"<GUI><GUISYSTEMPROPERTY CREATE_NEW_MANAGERS=\"1\"/></GUI>"));
        // The reference is taken once and read again after the second load, so it has to show the
        // system's current params, not a snapshot.
        const GUISystemParams& params = system.GetParams();
        ASSERT_EQ(managers.created.size(), 1u);
        EXPECT_EQ(params.GetTextureManager(), managers.created[0]);
        EXPECT_EQ(system.GetTextureManager(), managers.created[0].get());
        firstAnimations = params.GetAnimationManager();
        ASSERT_FALSE(firstAnimations.expired());
        EXPECT_EQ(system.GetAnimationManager(), firstAnimations.lock().get());
        EXPECT_TRUE(params.OwnsTextureManager());
        EXPECT_TRUE(params.OwnsAnimationManager());
        // Not a mesh manager: that takes its own key.
        EXPECT_FALSE(params.GetAnimatedMeshManager());

        // Windows of the first file keep what they loaded into the first managers.
        system.Load(GUITest::Parse(L"<GUI><GUISYSTEMPROPERTY CREATE_NEW_MANAGERS=\"1\" "
                                   L"CREATE_NEW_ANIMATIONMESH_MANAGER=\"1\"/></GUI>"));
        ASSERT_EQ(managers.created.size(), 2u);
        EXPECT_EQ(params.GetTextureManager(), managers.created[1]);
        // The temporary from lock() would be null if the first manager were gone, and this
        // comparison would still hold. The check after it is what proves that the first manager is
        // alive.
        EXPECT_NE(params.GetAnimationManager(), firstAnimations.lock());
        EXPECT_FALSE(firstAnimations.expired());
        EXPECT_EQ(managers.released, 0);
        meshes = params.GetAnimatedMeshManager();
        EXPECT_TRUE(params.OwnsAnimatedMeshManager());
        EXPECT_EQ(system.GetAnimatedMeshManager(), meshes.lock().get());
    }
    // Leaving the scope destroyed the system, and with it both generations of managers. The record
    // of created ones is empty again because a release takes its entry out.
    EXPECT_EQ(managers.released, 2);
    EXPECT_TRUE(managers.created.empty());
    EXPECT_TRUE(firstAnimations.expired());
    EXPECT_TRUE(meshes.expired());
}

TEST_F(GUISystemParamsManagers, ASetterReleasesTheManagerMadeInUse)
{
    Engine::GUISystem system;
    system.Load(GUITest::Parse(L"<GUI><GUISYSTEMPROPERTY CREATE_NEW_TEXTURE_MANAGER=\"1\" "
                               L"CREATE_NEW_ANIMATIONS_MANAGER=\"1\"/></GUI>"));
    // Watches the manager made by the load. It expires as soon as the setter replaces it, so here
    // the system's params held the last reference, unlike a second load, which keeps the earlier
    // manager.
    const std::weak_ptr<Engine::AnimationManager> made = system.GetParams().GetAnimationManager();
    auto given = std::make_shared<Engine::AnimationManager>();
    system.SetAnimationManager(given);
    EXPECT_TRUE(made.expired());
    EXPECT_FALSE(system.GetParams().OwnsAnimationManager());
    EXPECT_EQ(system.GetAnimationManager(), given.get());

    // Null means "use the engine's again". The texture manager made by the load is released at
    // once and not held until the system goes.
    system.SetTextureManager(nullptr);
    EXPECT_EQ(managers.released, 1);
    EXPECT_EQ(system.GetTextureManager(), &EngineTextures());
    // A given manager is the giver's: replacing it releases nothing.
    system.SetAnimationManager(nullptr);
    // A count of 1 is the test's own pointer: the system has dropped its share, and the manager
    // itself lives on.
    EXPECT_EQ(given.use_count(), 1);
    EXPECT_EQ(system.GetAnimationManager(), Engine::MyEngine::Instance().GetAnimationManager());
}

} // namespace
