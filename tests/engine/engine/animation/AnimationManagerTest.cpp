/*
 * Exercises the registry of named animations: loading a list node, lookup, cloning, and the
 * lifetime of the texture manager that belongs to it. Get hands out the registered animation
 * itself, while CloneAnimation2D and CreateAnimationFromTexture return animations that the
 * registry does not hold. The fixture's managers member stands in for the surroundings: it records
 * which texture managers were created and released and how many lists were loaded, and it can
 * announce the end of the renderer. Several tests rely on names being unique, with the first
 * registration winning.
 */
#include "engine/engine/animation/AnimationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/foundation/LogCapture.h"
#include "AnimationTestSupport.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using AnimationTest::ParseNode;
using Engine::Animation2D;

// Names the suite; the fixture supplies managers and EngineTextures().
class AnimationManagerTest : public AnimationTest::AnimationFixture {};

TEST_F(AnimationManagerTest, ListFileLoadsTexturesBeforeAnimations)
{
    Engine::AnimationManager manager;
    // TEXTURES comes last in the node on purpose. SPIN cuts its frames from STRIP while loading,
    // so it gets four frames only if the textures are read first.
    manager.Load(ParseNode(L"<ANIMATIONS>"
                           L"<ANIMATION_2D NAME=\"BALL\"><FRAME/><FRAME/></ANIMATION_2D>"
                           L"<ANIMATION_2D NAME=\"SPIN\" ANIMSPEED=\"4\"><FRAMES TEXTUR=\"STRIP\">"
                           L"<FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>"
                           L"<ANIMATION_2D NAME=\"SPIN\"><FRAME/></ANIMATION_2D>"
                           L"<TEXTURES><TEXTURE NAME=\"BALL_TEX\" SIZE=\"16 16\" DEFAULT_ANIMATION=\"BALL\"/>"
                           L"<TEXTURE NAME=\"STRIP\" SIZE=\"64 16\"/></TEXTURES>"
                           L"</ANIMATIONS>"));

    // The texture's default animation took the name first: one frame of the whole texture.
    const auto ball = manager.Get(L"BALL");
    ASSERT_NE(ball, nullptr);
    // The BALL node has two frames, so a count of 1 shows that the texture's default animation was
    // kept and the node's was turned down.
    ASSERT_EQ(ball->GetFrames().size(), 1u);
    EXPECT_EQ(ball->GetFrames()[0].parts.at(0).texture.lock()->GetName(), L"BALL_TEX");
    EXPECT_EQ(&ball->GetManager(), &manager);

    // The first "SPIN" stays; it found its texture in the manager's own texture manager.
    const auto spin = manager.Get(L"SPIN");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetFrames().size(), 4u);
    // 64 / 4 columns makes each cell 16 wide, so the third one starts at 32.
    EXPECT_FLOAT_EQ(spin->GetFrames()[2].parts.at(0).textureRect.L, 32.0f);
    // Four animations were offered under two names, and the later one of each pair was dropped.
    EXPECT_EQ(manager.GetAll().size(), 2u);
    EXPECT_EQ(managers.listsLoaded, 1);
    EXPECT_FALSE(manager.GetTextureManager(false).expired());
}

TEST_F(AnimationManagerTest, ClonesAdvanceIndependently)
{
    Engine::AnimationManager manager;
    manager.Load(ParseNode(L"<ANIMATIONS><ANIMATION_2D NAME=\"RUN\" PLAY=\"1\" PLAY_TYPE=\"LOOP\" ANIMSPEED=\"1\">"
                           L"<FRAME/><FRAME/><FRAME/><FRAME/></ANIMATION_2D></ANIMATIONS>"));
    const auto registered = manager.Get(L"RUN");
    ASSERT_NE(registered, nullptr);

    const auto first = manager.CloneAnimation2D(L"RUN");
    const auto second = manager.CloneAnimation2D(L"RUN");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, registered);
    EXPECT_EQ(first->GetName(), L"RUN");
    EXPECT_EQ(second->GetName(), L"RUN");

    first->Update(1.0);
    second->Update(3.0);
    EXPECT_FLOAT_EQ(first->GetPosition(), 1.0f);
    EXPECT_FLOAT_EQ(second->GetPosition(), 3.0f);
    // Advancing the clones must leave the registered animation at its start, since it is the
    // source of further clones.
    EXPECT_FLOAT_EQ(registered->GetPosition(), 0.0f);
    EXPECT_EQ(manager.Get(L"RUN"), registered);
    // An unknown name gives null instead of an empty animation.
    EXPECT_EQ(manager.CloneAnimation2D(L"WALK"), nullptr);

    // A copy is not registered: its renames are its own.
    EXPECT_TRUE(first->SetName(L"WALK"));
    EXPECT_EQ(manager.Get(L"RUN"), registered);
    EXPECT_EQ(manager.Get(L"WALK"), nullptr);
}

TEST_F(AnimationManagerTest, MakingAnimationsWritesDebugLinesAndOnlyDefaultsRegister)
{
    TestSupport::AllLogLevels levels;
    Engine::AnimationManager manager;
    auto texture = managers.Add(EngineTextures(), L"T", 8, 8);
    // Capturing starts after the texture is added, so only lines from the calls below are
    // compared.
    Engine::LogCapture capture;

    EXPECT_TRUE(manager.AddDefaultAnimationFromTexture(L"DEFAULT", texture));
    // The name is taken, so nothing is registered, but the attempt is logged like the first one.
    EXPECT_FALSE(manager.AddDefaultAnimationFromTexture(L"DEFAULT", texture));
    const auto made = manager.CreateAnimationFromTexture(L"MADE", texture);
    const auto cloned = manager.CloneAnimation2D(L"DEFAULT");
    // A clone of an unknown name writes no line, which is why five calls and this one's null lead
    // to only four expected lines.
    EXPECT_EQ(manager.CloneAnimation2D(L"NONE"), nullptr);

    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFrames().at(0).width, 8u);
    EXPECT_EQ(made->GetPlayOrder(), std::vector<std::uint32_t>{0});
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(manager.GetAll().size(), 1u);
    EXPECT_EQ(TestSupport::LogMessages(capture),
              (std::vector<std::wstring>{L"Engine::AnimationManager::AddDefaultAnimationFromTexture DEFAULT",
                                         L"Engine::AnimationManager::AddDefaultAnimationFromTexture DEFAULT",
                                         L"Engine::AnimationManager::CreateAnimationFromTexture MADE",
                                         L"Engine::AnimationManager::CloneAnimation2D DEFAULT"}));
}

TEST_F(AnimationManagerTest, TextureManagerIsMadeOnceOnRequest)
{
    Engine::AnimationManager manager;
    // Passing false only asks: it yields an expired pointer and creates nothing.
    EXPECT_TRUE(manager.GetTextureManager(false).expired());
    EXPECT_TRUE(managers.created.empty());

    const auto made = manager.GetTextureManager(true).lock();
    ASSERT_NE(made, nullptr);
    // A second request returns the same manager, so textures added earlier stay reachable.
    EXPECT_EQ(manager.GetTextureManager(true).lock(), made);
    EXPECT_EQ(managers.created.size(), 1u);

    // A live other manager replaces it; a dead one changes nothing.
    std::shared_ptr<Engine::TextureManager> other = std::make_shared<TestSupport::CpuTextureManager>();
    manager.SetTextureManager(other);
    EXPECT_EQ(manager.GetTextureManager(false).lock(), other);
    // A default-made weak_ptr is already expired. Taking it over would leave the registry without
    // textures, so the previous manager has to stay.
    manager.SetTextureManager(std::weak_ptr<Engine::TextureManager>());
    EXPECT_EQ(manager.GetTextureManager(false).lock(), other);
}

TEST_F(AnimationManagerTest, RendererDestructionEmptiesTheRegistry)
{
    Engine::AnimationManager manager;
    manager.Load(ParseNode(L"<ANIMATIONS><TEXTURES><TEXTURE NAME=\"T\" DEFAULT_ANIMATION=\"A\"/></TEXTURES>"
                           L"<ANIMATION_2D NAME=\"B\"><FRAME/></ANIMATION_2D></ANIMATIONS>"));
    // One animation comes from the texture's DEFAULT_ANIMATION and one from its own node; both
    // kinds must go when the renderer does.
    ASSERT_EQ(manager.GetAll().size(), 2u);

    managers.DestroyRenderer();
    EXPECT_TRUE(manager.GetAll().empty());
    // The texture manager goes along with the animations, and asking with false does not make a
    // new one.
    EXPECT_TRUE(manager.GetTextureManager(false).expired());
}

TEST_F(AnimationManagerTest, DestroyingTheManagerReleasesItsTextureManager)
{
    std::weak_ptr<Engine::TextureManager> own;
    {
        Engine::AnimationManager manager;
        // The result is kept weakly, so the registry's hold alone decides how long the texture
        // manager lives.
        own = manager.GetTextureManager(true);
        ASSERT_FALSE(own.expired());
    }
    EXPECT_EQ(managers.released, 1);
    EXPECT_TRUE(own.expired());
}

TEST_F(AnimationManagerTest, ReloadOnCloneReadsTheRegisteredNodeAgain)
{
    Engine::AnimationManager manager;
    manager.Load(ParseNode(L"<ANIMATIONS><ANIMATION_2D NAME=\"R\" RELOAD_ON_CLONE=\"1\" START_FRAME=\"0 8\">"
                           L"<FRAME/><FRAME/><FRAME/><FRAME/><FRAME/><FRAME/><FRAME/><FRAME/></ANIMATION_2D>"
                           L"</ANIMATIONS>"));
    const auto registered = manager.Get(L"R");
    ASSERT_NE(registered, nullptr);
    // -1 serves as a marker: START_FRAME="0 8" can only give 0 to 8, so a clone that merely copied
    // the position would show -1.
    registered->SetPosition(-1.0f);
    const auto clone = manager.CloneAnimation2D(L"R");
    ASSERT_NE(clone, nullptr);
    EXPECT_GE(clone->GetPosition(), 0.0f);
    EXPECT_LE(clone->GetPosition(), 8.0f);
    // Reading the node again must yield its 8 frames once, not append them to those already there.
    EXPECT_EQ(clone->GetFrames().size(), 8u);
}

} // namespace
