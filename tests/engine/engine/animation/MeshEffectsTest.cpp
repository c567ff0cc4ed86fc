/*
 * Runs condition and effect sets on a one-bone mesh and reads the outcome from the set's clock and
 * the mesh's instance list. A test parses a set from text, starts it on the fixture's mesh and
 * then advances the mesh, which steps the set in turn; the set is not stepped directly. INC_LOOP
 * serves as a counter in several tests, so the clock's loop count tells how often a pair fired.
 * Start already evaluates the pairs twice, which the expected counts include.
 */
#include "engine/engine/animation/AnimatedAnimations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine/animation/AnimatedMesh.h"
#include "engine/engine/animation/AnimationInstance.h"
#include "engine/engine/animation/ConditionEvent.h"
#include "engine/engine/animation/EffectAction.h"
#include "engine/engine/resources/NodeFile.h"
#include "AnimationTestSupport.h"

namespace {

using namespace Engine::AnimatedMesh2D;
using AnimationTest::ParseNode;

TEST(MeshEffectFlags, TextsSetClearFallBackAndWriteEveryMember)
{
    // 513 is 512 + 1: a single word may stand for several bits, and the unknown word beside it
    // leaves them as they are.
    EXPECT_EQ(ConditionEvent::FlagsFromString(L"ON_INST_PLAY NO_SUCH"), 513);
    // A leading ! takes bits away from what the earlier words set. 47 is 101111 in binary, with
    // the gap at 16.
    EXPECT_EQ(ConditionEvent::FlagsFromString(L"ON_INST !ON_INST_TIME"), 47);
    EXPECT_EQ(EffectAction::FlagsFromString(L"PLAY_INST ADD_INST"), 33);
    // With no known word at all the result is a default member, not 0.
    EXPECT_EQ(EffectAction::FlagsFromString(L"BOGUS"), EffectAction::STOP_REMOVE_INST);
    // Writing names each member whose bits are contained in the value, so 33 gives the combined
    // PLAY_ADD_INST besides its two parts. A blank follows each name, the last one too.
    EXPECT_EQ(EffectAction::FlagsToString(33), L"PLAY_INST ADD_INST PLAY_ADD_INST ");
}

// The keys at 0 and 1 make RUN one second long, which the loop tests below count on.
const wchar_t* const kEffectsMesh = L"<MESH><BONES><BONE ID=\"1\"/></BONES><ANIMATIONS><ANIMATION NAME=\"RUN\">"
                             L"<ANIMATED_BONE BONE=\"1\"><KEY TIME=\"0\"/><KEY TIME=\"1\"/></ANIMATED_BONE>"
                             L"</ANIMATION></ANIMATIONS></MESH>";

class MeshEffects : public AnimationTest::AnimationFixture {
protected:
    // The mesh exists by now, since member initialisers run before the constructor's body, and the
    // base fixture has already installed the renderer and texture managers.
    MeshEffects() { mesh->Load(ParseNode(kEffectsMesh)); }

    std::shared_ptr<AnimatedAnimations> Set(const std::wstring& text)
    {
        return std::make_shared<AnimatedAnimations>(ParseNode(text));
    }

    std::shared_ptr<AnimatedMesh> mesh = std::make_shared<AnimatedMesh>();
};

TEST_F(MeshEffects, MaxDoitLimitsHowOftenAPairFires)
{
    // The loop count expected for a MAX_DOIT value, once right after Start and once after two more
    // updates.
    struct Case {
        const wchar_t* maxDoit;
        std::uint32_t atStart;
        std::uint32_t afterTwoSteps;
    };
    // Every pair is evaluated twice at Start: once in Start, once in its first step of 0.
    const Case cases[] = {{L"0", 0, 0}, {L"1", 1, 1}, {L"2", 2, 2}, {L"-1", 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MAX_DOIT " << std::string(c.maxDoit, c.maxDoit + wcslen(c.maxDoit)));
        // The pair has no condition, so it holds at each evaluation and MAX_DOIT alone limits it.
        // With 2 both firings are used up within Start; with -1 there is no limit, giving 2 at
        // Start and one more per update, 4 in all.
        auto set = Set(std::wstring(L"<ANIMATED_ANIMATION><CONDITION_EFFECT MAX_DOIT=\"") + c.maxDoit +
                       L"\"><EFFECT EFFECT=\"INC_LOOP\" LOOP_PARAM=\"1\"/></CONDITION_EFFECT></ANIMATED_ANIMATION>");
        set->Start(mesh);
        EXPECT_EQ(set->GetClock().loops, c.atStart);
        mesh->Update(0.1f);
        mesh->Update(0.1f);
        EXPECT_EQ(set->GetClock().loops, c.afterTwoSteps);
    }
}

TEST_F(MeshEffects, TimeReachedFiresAgainAfterTheClockWentBack)
{
    auto set = Set(L"<ANIMATED_ANIMATION>"
                   L"<CONDITION_EFFECT MAX_DOIT=\"-1\"><CONDITION CONDITION=\"ON_TIME_REACHED\" TIME_PARAM=\"2\"/>"
                   L"<EFFECT EFFECT=\"INC_LOOP\" LOOP_PARAM=\"1\"/></CONDITION_EFFECT>"
                   L"<CONDITION_EFFECT><CONDITION CONDITION=\"ON_TIME\" TIME_PARAM=\"3\"/>"
                   L"<EFFECT EFFECT=\"SET_TIME\" TIME_PARAM=\"0\"/></CONDITION_EFFECT></ANIMATED_ANIMATION>");
    set->Start(mesh);
    // The clock runs 1, 2.5, 3.5, 1, 2.5. It crosses 2 in the second step; in the third it is
    // beyond 2 already, so nothing is counted, but passing 3 sets it back to 0. That lets the
    // fifth step cross 2 again.
    const float steps[] = {1.0f, 1.5f, 1.0f, 1.0f, 1.5f};
    const std::uint32_t loops[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        mesh->Update(steps[i]);
        EXPECT_EQ(set->GetClock().loops, loops[i]) << "step " << i;
    }
}

TEST_F(MeshEffects, LoopReachedHoldsOnOneCheckOnly)
{
    // The first pair raises the loop count to 2 in Start and to 3 in the first update, then its
    // limit is spent. The count stays at 3 for three more updates, yet the unlimited second pair
    // fires once, because reaching a value differs from being at it.
    auto set = Set(L"<ANIMATED_ANIMATION>"
                   L"<CONDITION_EFFECT MAX_DOIT=\"3\"><EFFECT EFFECT=\"INC_LOOP\" LOOP_PARAM=\"1\"/></CONDITION_EFFECT>"
                   L"<CONDITION_EFFECT MAX_DOIT=\"-1\"><CONDITION CONDITION=\"ON_LOOP_REACHED\" LOOP_PARAM=\"3\"/>"
                   L"<EFFECT EFFECT=\"SET_TIME\" TIME_PARAM=\"0\"/></CONDITION_EFFECT></ANIMATED_ANIMATION>");
    set->Start(mesh);
    for (int i = 0; i < 4; ++i)
        mesh->Update(0.1f);
    EXPECT_EQ(set->GetClock().loops, 3u);
    EXPECT_EQ(set->pairs[1]->count, 1u);
}

TEST_F(MeshEffects, StopPairWaitsForTheFirstEffect)
{
    // The stop pair has no condition and would hold at once; what delays it is the wait for a
    // first effect.
    const std::wstring stop = L"<CONDITION_STOP><EFFECT EFFECT=\"INC_LOOP\"/></CONDITION_STOP>";
    const std::wstring pair = L"<CONDITION_EFFECT><CONDITION CONDITION=\"ON_TIME\" TIME_PARAM=\"2\"/>"
                              L"<EFFECT EFFECT=\"SET_TIME\" TIME_PARAM=\"5\"/></CONDITION_EFFECT>";

    auto waiting = Set(L"<ANIMATED_ANIMATION>" + pair + stop + L"</ANIMATED_ANIMATION>");
    waiting->Start(mesh);
    mesh->Update(1.0f);
    EXPECT_TRUE(waiting->IsRunning());
    // The clock gets to 2.5, the pair due at 2 fires, and the stop pair may then end the set
    // within the same update.
    mesh->Update(1.5f);
    EXPECT_FALSE(waiting->IsRunning());

    // Without the wait, or with no pair to wait for as in the last set, the stop pair ends the run
    // inside Start.
    auto eager = Set(L"<ANIMATED_ANIMATION WAIT_FOR_FIRST_EFFECT=\"0\">" + pair + stop + L"</ANIMATED_ANIMATION>");
    eager->Start(mesh);
    EXPECT_FALSE(eager->IsRunning());
    auto noPairs = Set(L"<ANIMATED_ANIMATION>" + stop + L"</ANIMATED_ANIMATION>");
    noPairs->Start(mesh);
    EXPECT_FALSE(noPairs->IsRunning());
}

TEST_F(MeshEffects, StartEffectAddsAndPlaysAndActionsKeepTheirOrder)
{
    auto set = Set(L"<ANIMATED_ANIMATION>"
                   L"<EFFECT_PLAY EFFECT=\"PLAY_ADD_INST\" INSTANCE_PREFAB=\"RUN\" INSTANCE_RENAME=\"A\">\"|A|\""
                   L"</EFFECT_PLAY>"
                   L"<CONDITION_EFFECT><CONDITION CONDITION=\"ON_TIME\" TIME_PARAM=\"1\"/>"
                   L"<EFFECT EFFECT=\"REMOVE_INST PLAY_INST\">\"|A|\"</EFFECT></CONDITION_EFFECT>"
                   L"</ANIMATED_ANIMATION>");
    set->Start(mesh);
    ASSERT_EQ(mesh->GetInstances().size(), 1u);
    // This shared pointer keeps the instance alive after the set has removed it from the mesh, so
    // its state can still be checked.
    const std::shared_ptr<AnimationInstance> added = mesh->GetInstances().front();
    EXPECT_EQ(added->GetName(), L"A");
    EXPECT_TRUE(added->playing);
    // Cleared by hand so that a later true can come from PLAY_INST alone. The text names
    // REMOVE_INST first, but playing is carried out before removal.
    added->playing = false;
    mesh->Update(1.0f);
    EXPECT_TRUE(mesh->GetInstances().empty());
    EXPECT_TRUE(added->playing) << "played before it was removed";
    EXPECT_TRUE(added->started);
}

TEST_F(MeshEffects, InstanceConditionsLookAtTheNamedInstances)
{
    // The two pairs add 1 and 100, so the digits of the loop count show which of them fired: 401
    // is four firings of the B pair and one of the A pair.
    auto set = Set(L"<ANIMATED_ANIMATION>"
                   L"<EFFECT_PLAY EFFECT=\"PLAY_ADD_INST\" INSTANCE_PREFAB=\"RUN\" INSTANCE_RENAME=\"A\">\"|A|\""
                   L"</EFFECT_PLAY>"
                   L"<CONDITION_EFFECT MAX_DOIT=\"-1\"><CONDITION CONDITION=\"ON_INST_LOOP_REACHED\" "
                   L"INST_LOOP_PARAM=\"1\">\"|A|\"</CONDITION><EFFECT EFFECT=\"INC_LOOP\" LOOP_PARAM=\"1\"/>"
                   L"</CONDITION_EFFECT>"
                   L"<CONDITION_EFFECT MAX_DOIT=\"-1\"><CONDITION CONDITION=\"ON_INST_PLAY\" INVERT=\"1\">\"|B|\""
                   L"</CONDITION><EFFECT EFFECT=\"INC_LOOP\" LOOP_PARAM=\"100\"/></CONDITION_EFFECT>"
                   L"</ANIMATED_ANIMATION>");
    set->Start(mesh);
    // No instance B: the inverted condition holds on both passes.
    EXPECT_EQ(set->GetClock().loops, 200u);
    mesh->Update(0.5f);
    EXPECT_EQ(set->GetClock().loops, 300u);
    mesh->Update(0.75f); // A passes its end once without LOOP.
    EXPECT_EQ(set->GetClock().loops, 401u);
    // A's finished loop was reported in the previous update and is not reported again, so just the
    // B pair adds its 100.
    mesh->Update(0.5f);
    EXPECT_EQ(set->GetClock().loops, 501u);
}

TEST_F(MeshEffects, ClonesAreIdleAndSaveReadsBack)
{
    const std::wstring text =
        L"<ANIMATED_ANIMATION NAME=\"SHOW\" WAIT_FOR_FIRST_EFFECT=\"0\">"
        L"<CONDITION_EFFECT MAX_DOIT=\"2\"><CONDITION CONDITION=\"ON_TIME ON_INST_STOP\" AND_SUBS=\"0\">\"|A|\""
        L"<CONDITION CONDITION=\"ON_LOOP\" LOOP_PARAM=\"4\"/></CONDITION>"
        L"<EFFECT EFFECT=\"SET_SPEED_INST\" SPEED_PARAM=\"2\" PLAY_MODE=\"LOOP\">\"|A|\"<EFFECT EFFECT=\"SET_TIME\"/>"
        L"</EFFECT></CONDITION_EFFECT>"
        L"<CONDITION_STOP><CONDITION CONDITION=\"ON_TIME\" TIME_PARAM=\"9\"/><EFFECT EFFECT=\"INC_LOOP\"/>"
        L"</CONDITION_STOP></ANIMATED_ANIMATION>";
    auto set = Set(text);
    set->Start(mesh);
    ASSERT_TRUE(set->IsRunning());
    const std::shared_ptr<AnimatedAnimations> clone = set->CloneAnimations();
    EXPECT_FALSE(clone->IsRunning());
    EXPECT_FALSE(clone->GetMesh());
    // The clone owns separate pairs, so firing counts in one set do not use up the limits of the
    // other.
    EXPECT_NE(clone->pairs[0], set->pairs[0]);
    auto other = std::make_shared<AnimatedMesh>();
    clone->Start(other);
    EXPECT_TRUE(clone->IsRunning());

    Engine::XML::Node saved(L"ANIMATED_ANIMATION");
    set->Save(saved);
    Engine::XML::Node again(L"ANIMATED_ANIMATION");
    // Saving, loading and saving again must give the same text, which shows that nothing written
    // is lost or changed on reading.
    AnimatedAnimations(saved).Save(again);
    std::wstring first;
    std::wstring second;
    Engine::XML::NodeFile::Serialize(saved, first, 0);
    Engine::XML::NodeFile::Serialize(again, second, 0);
    EXPECT_EQ(first, second);
    // Flags are written in the order of the members, not in that of the source text, which had
    // ON_TIME first.
    EXPECT_NE(first.find(L"CONDITION=\"ON_INST_STOP ON_TIME \""), std::wstring::npos) << first;
    EXPECT_NE(first.find(L"MAX_DOIT=\"2\""), std::wstring::npos);
    EXPECT_NE(first.find(L"|A|"), std::wstring::npos);
}

} // namespace
