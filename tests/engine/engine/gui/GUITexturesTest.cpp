/*
 * Checks how a texture layer blends between two goals, how goals take values from each other, and
 * when a layer has to be drawn again. The fixture puts two looping animations into the engine's
 * animation manager and loads the goals of a dialog into a window. Tests build further goals from
 * short nodes and either read them directly or hand two of them to a layer with a blend value.
 * Slot 0 of a layer holds the goal it comes from and slot 1 the one it goes to, each with a
 * weight.
 */
#include "engine/engine/gui/GUITextures.h"

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "GUITestSupport.h"

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/gui/GUITexturesGoal.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/Environment.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "support/GUIWindowFixture.h"

namespace TexturesTest {

using Engine::GUIGoalSource;
using Engine::GUITextures;
using Engine::GUITexturesGoal;
using Engine::QUAD;

using GUITest::Parse;

using GUITest::Rect;

// The options dialog, and two playing frame animations in the engine's animation manager.
class TextureLayers : public ::testing::Test {
protected:
    // The animations are added under fixed names, by which the goals of the tests refer to them.
    TextureLayers()
    {
        AddAnimation(L"GUI_TEST_SPIN", 4);
        AddAnimation(L"GUI_TEST_GLOW", 2);
        TestSupport::LoadWindowGoals(window, Parse(TestSupport::kOptionsDialogWindow));
    }
    // The animation manager belongs to the engine and outlives the fixture. Without the removal
    // the next test would add a second animation under the same name.
    ~TextureLayers() override
    {
        animations.RemoveByName(L"GUI_TEST_SPIN");
        animations.RemoveByName(L"GUI_TEST_GLOW");
    }

    // Writes the node as text, with one FRAME element per frame, and loads it like a node from a
    // file. The animation gets its name from that node, so it is added to the manager after
    // loading.
    void AddAnimation(const wchar_t* name, int frames)
    {
        std::wstring text = std::wstring(L"<ANIMATION_2D NAME=\"") + name + L"\" PLAY=\"1\" PLAY_TYPE=\"LOOP\">";
        for (int i = 0; i < frames; ++i)
            text += L"<FRAME FRAME_SIZE=\"1 1\"/>";
        text += L"</ANIMATION_2D>";
        auto animation = std::make_shared<Engine::Animation2D>(L"", animations);
        animation->Load(Parse(text));
        animations.Add(animation);
    }

    // The goal is tied to the window, where it looks up the names it inherits from. A goal named
    // in USE_FROM must therefore have been added to the window beforehand.
    GUITexturesGoal Goal(std::wstring_view text) { return GUITexturesGoal(Parse(text), &window); }

    Engine::AnimationManager& animations = *Engine::MyEngine::Instance().GetAnimationManager();
    Engine::GUIWindow window;
};

// Two goals that differ in their draw quad alone must not be blended, since that would mix a
// picture with itself. The layer stays in slot 0 with the full weight and switches quad and name
// at the end of the blend.
TEST_F(TextureLayers, SameContentIsNotCrossFaded)
{
    window.AddTextureGoal(std::make_shared<GUITexturesGoal>(Goal(
        L"<TEXTURE_GOAL NAME=\"LEFT\" ANIMATION=\"GUI_TEST_SPIN\"><DRAW_QUAD L=\"0\" T=\"0\" R=\"0.5\" B=\"1\"/>"
        L"</TEXTURE_GOAL>")));
    // The same animation object through inheritance, the same parameters, another draw quad.
    const GUITexturesGoal right = Goal(L"<TEXTURE_GOAL NAME=\"RIGHT\"><ANIMATION_INHERT USE_FROM=\"LEFT\"/>"
                                       L"<DRAW_QUAD L=\"0.5\" T=\"0\" R=\"1\" B=\"1\"/></TEXTURE_GOAL>");
    const GUITexturesGoal& left = *window.FindTextureGoal(L"LEFT");
    // Checked first, because two empty slots would also compare as equal and the next line would
    // prove nothing.
    ASSERT_NE(left.GetAnimations(0)[0], nullptr);
    ASSERT_EQ(right.GetAnimations(0)[0], left.GetAnimations(0)[0]);

    GUITextures layer;
    layer.Interpolate(left, right, 0.5f);
    EXPECT_EQ(layer.GetWeights()[0], 1.0f);
    EXPECT_FALSE(layer.IsBlendActive());
    EXPECT_EQ(layer.GetDrawQuads(0)[0], Rect(0, 0, 0.5f, 1)) << "slot 0 keeps from's draw quad until t = 1";
    EXPECT_EQ(layer.GetName(), L"LEFT");
    layer.Interpolate(left, right, 1.0f);
    EXPECT_EQ(layer.GetDrawQuads(0)[0], Rect(0.5f, 0, 1, 1));
    EXPECT_EQ(layer.GetName(), L"RIGHT");
}

TEST_F(TextureLayers, DifferentContentIsCrossFaded)
{
    const GUITexturesGoal spin = Goal(L"<TEXTURE_GOAL NAME=\"SPIN\" ANIMATION=\"GUI_TEST_SPIN\"/>");
    const GUITexturesGoal glow = Goal(L"<TEXTURE_GOAL NAME=\"GLOW\" ANIMATION=\"GUI_TEST_GLOW\"/>");
    GUITextures layer;
    // Cleared by hand, as a new cache is dirty anyway. The check further down then shows that the
    // blend itself marked it.
    layer.GetDrawCache(0).dirty = false;
    // At 0.25 the goal being left keeps 1 - 0.25 = 0.75 of the weight and the new one gets 0.25.
    layer.Interpolate(spin, glow, 0.25f);
    EXPECT_FLOAT_EQ(layer.GetWeights()[0], 0.75f);
    EXPECT_FLOAT_EQ(layer.GetWeights()[1], 0.25f);
    EXPECT_TRUE(layer.IsBlendActive());
    EXPECT_EQ(layer.GetAnimations(0)[0], spin.GetAnimations(0)[0]) << "shared, not copied";
    EXPECT_EQ(layer.GetAnimations(0)[1], glow.GetAnimations(0)[0]);
    EXPECT_TRUE(layer.GetDrawCache(0).dirty);

    // At the end the new goal moves into slot 0 with the full weight, so a finished blend looks
    // like a layer that shows a single goal.
    layer.Interpolate(spin, glow, 1.0f);
    EXPECT_FALSE(layer.IsBlendActive());
    EXPECT_EQ(layer.GetWeights()[0], 1.0f);
    EXPECT_EQ(layer.GetAnimations(0)[0], glow.GetAnimations(0)[0]);

    // An unknown name leaves the slot empty, its record ORG all the same.
    const GUITexturesGoal unknown = Goal(L"<TEXTURE_GOAL ANIMATION=\"NO_SUCH_ANIMATION\"/>");
    EXPECT_EQ(unknown.GetAnimations(0)[0], nullptr);
}

TEST_F(TextureLayers, DefaultInheritLastLeavesTheDrawQuadOwn)
{
    // Held by reference across the push below. The same goal object gives other values afterwards,
    // so inherited values are looked up when they are read and not when the goal is loaded.
    const GUITexturesGoal& follow = *window.FindTextureGoal(L"PANEL_FOLLOW");
    // Empty history: its own values.
    EXPECT_EQ(follow.GetSubdivide(0)[0], 0u);
    window.PushGoalHistory(L"OPEN");
    // OPEN's NORMAL layer is PANEL: every field but the draw quad follows it.
    EXPECT_EQ(follow.GetSubdivide(0)[0], 2u);
    EXPECT_EQ(follow.GetDrawParams(0)[0].drawTypeX, 256);
    EXPECT_EQ(follow.GetDrawQuads(0)[0], GUITextures::WholeWindow());
    EXPECT_EQ(follow.GetInherit(GUITexturesGoal::DRAW_QUAD).source, GUIGoalSource::ORG);
    EXPECT_EQ(follow.GetInherit(GUITexturesGoal::ANIMESH).source, GUIGoalSource::LAST);

    // The draw-quad record of a copy starts as ORG.
    const GUITexturesGoal& quadLast = *window.FindTextureGoal(L"PANEL_QUAD_LAST");
    // Through its record the goal itself gives the quad from 0.05 to 0.95. Its copy gives the
    // whole window, because the copy no longer follows anything for this field.
    EXPECT_EQ(quadLast.GetDrawQuads(0)[0], Rect(0.05f, 0.05f, 0.95f, 0.95f));
    const GUITexturesGoal copy(quadLast);
    EXPECT_EQ(copy.GetInherit(GUITexturesGoal::DRAW_QUAD).source, GUIGoalSource::ORG);
    EXPECT_EQ(copy.GetDrawQuads(0)[0], GUITextures::WholeWindow());
}

// SUBDIVIDE applies when the environment variable is 1. With 0, with an empty value or without the
// variable, SUBDIVIDE_WO_TESSELATION is used.
TEST_F(TextureLayers, SubdivisionWithoutTessellationAndDrawQuadKeys)
{
    Engine::Environment& environment = *Engine::MyEngine::Instance().GetEnvironment();
    struct Case {
        const wchar_t* tessellation;
        std::uint32_t subdivide;
    } cases[] = {{nullptr, 5}, {L"1", 3}, {L"0", 5}, {L"", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tessellation == nullptr ? "absent" : Engine::ToNarrowString(c.tessellation));
        std::wstring before;
        if (c.tessellation != nullptr)
            environment.SetVariable(L"TESSELATION", c.tessellation);
        else if (environment.GetText(L"TESSELATION", before))
            continue; // set by an earlier run in this process
        const GUITexturesGoal goal = Goal(L"<TEXTURE_GOAL SUBDIVIDE=\"3\" SUBDIVIDE_WO_TESSELATION=\"5\"/>");
        EXPECT_EQ(goal.GetSubdivide(0)[0], c.subdivide);
    }

    // With both keys in the node, DRAW_QUAD_REL decides and DRAW_QUAD is passed over.
    const GUITexturesGoal both = Goal(L"<TEXTURE_GOAL><DRAW_QUAD_REL L=\"0.5\" T=\"0.5\" R=\"1\" B=\"1\"/>"
                                      L"<DRAW_QUAD L=\"0\" T=\"0\" R=\"0.5\" B=\"0.5\"/></TEXTURE_GOAL>");
    EXPECT_EQ(both.GetDrawQuads(0)[0], Rect(0.5f, 0.5f, 1, 1));
}

TEST_F(TextureLayers, SetAnimationShowsItInBothSlots)
{
    const GUITexturesGoal spin = Goal(L"<TEXTURE_GOAL ANIMATION=\"GUI_TEST_SPIN\"/>");
    const GUITexturesGoal glow = Goal(L"<TEXTURE_GOAL ANIMATION=\"GUI_TEST_GLOW\"/>");
    GUITextures layer;
    // Starts in the middle of a blend, so that the two slots hold different animations before one
    // is set over them.
    layer.Interpolate(spin, glow, 0.5f);
    const auto shown = animations.CloneAnimation2D(L"GUI_TEST_GLOW");
    layer.SetAnimation(shown);
    EXPECT_EQ(layer.GetAnimations(0)[0], shown);
    EXPECT_EQ(layer.GetAnimations(0)[1], shown);
    // The blend goes on with its weights. Setting an animation changes what is shown and not how
    // far the blend has come.
    EXPECT_TRUE(layer.IsBlendActive());
    EXPECT_FLOAT_EQ(layer.GetWeights()[1], 0.5f);
}

TEST_F(TextureLayers, ACopiedLayerAnimatesAlone)
{
    GUITextures layer;
    layer.SetAnimation(animations.CloneAnimation2D(L"GUI_TEST_SPIN"));
    EXPECT_TRUE(layer.NeedsRecache(0)) << "a new cache is dirty";
    layer.GetDrawCache(0).dirty = false;
    // Makes the cache look as if it had been drawn with frame 0, which is where the new animation
    // stands.
    layer.GetDrawCache(0).frame = 0;
    EXPECT_FALSE(layer.NeedsRecache(0));
    EXPECT_FALSE(layer.IsAnimating(0));

    const GUITextures copy(layer);
    ASSERT_NE(copy.GetAnimations(0)[0], layer.GetAnimations(0)[0]);
    // At 24 frames a second 0.1 seconds are 2.4 frames, so the copy has left frame 0. The source
    // stays at position 0, which it could not do if both shared one animation.
    copy.GetAnimations(0)[0]->Update(0.1);
    EXPECT_NE(copy.GetAnimations(0)[0]->GetPosition(), 0.0f);
    EXPECT_EQ(layer.GetAnimations(0)[0]->GetPosition(), 0.0f);
    EXPECT_TRUE(copy.NeedsRecache(0));
    EXPECT_TRUE(copy.IsAnimating(0));
    EXPECT_FALSE(layer.IsAnimating(0));
}

TEST_F(TextureLayers, OnlyAnotherFrameShownCountsAsAChange)
{
    GUITextures layer;
    layer.SetAnimation(animations.CloneAnimation2D(L"GUI_TEST_SPIN"));
    const auto& animation = layer.GetAnimations(0)[0];
    EXPECT_FALSE(layer.IsAnimating(0)) << "no cache built yet: nothing to move on from";
    layer.GetDrawCache(0).dirty = false;
    layer.GetDrawCache(0).frame = 0;
    // Within the first frame (24 frames a second): the picture shown is the same.
    animation->Update(0.01);
    ASSERT_GT(animation->GetPosition(), 0.0f);
    EXPECT_FALSE(layer.NeedsRecache(0));
    EXPECT_FALSE(layer.IsAnimating(0));
    // Together 0.05 seconds, or 1.2 frames: frame 1 is shown while the cache still holds frame 0.
    animation->Update(0.04);
    EXPECT_TRUE(layer.NeedsRecache(0));
    EXPECT_TRUE(layer.IsAnimating(0));
}

} // namespace TexturesTest
