/*
 * Exercises 2D animation playback and loading: how a position advances and maps to a play-order
 * entry, how it ends, wraps or holds, and how a node tree becomes frames, parts and an order. The
 * playback tests mostly build texture-less animations through Frames, call Update with chosen
 * times, and read back the position, the shown entry and the number of AnimationEnded calls.
 * ReadOrder is called directly on nodes built by hand. The fixture-based tests check texture
 * rectangles, scaling, lookup and ownership; textures are found by name while Load runs, so they
 * have to exist by then. The AnimationManager is declared ahead of the animations that refer to
 * it, so it is destroyed after them.
 */
#include "engine/engine/animation/Animation2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/animation/PlayType.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/Timer.h"
#include "engine/engine/resources/MyEngine.h"
#include "AnimationTestSupport.h"
#include "support/LogLines.h"
#include "support/ReportingLevels.h"

namespace {

using AnimationTest::AnimationFixture;
using AnimationTest::ParseNode;
using Engine::Animation2D;
using Engine::PlayType;

// An animation of `entries` one-unit frames without textures, playing.
std::unique_ptr<Animation2D> Frames(Engine::AnimationManager& manager, int entries, std::uint32_t playType,
                                    float speed = 1.0f)
{
    // PLAY="1" leaves the animation playing after Load, so the tests can call Update without
    // SetStopped(false).
    std::wstring text = L"<ANIMATION_2D NAME=\"A\" PLAY=\"1\">";
    for (int i = 0; i < entries; ++i)
        text += L"<FRAME FRAME_SIZE=\"1 1\"/>";
    text += L"</ANIMATION_2D>";
    auto animation = std::make_unique<Animation2D>(L"", manager);
    animation->Load(ParseNode(text));
    // Type and speed are set after Load, so nothing that Load does with these settings can replace
    // the requested ones.
    animation->SetPlayType(playType);
    animation->SetSpeed(speed);
    return animation;
}

// Counts AnimationEnded calls. The has_slots base is what allows a signal to connect to its member
// function, and it ends the connection when the counter is destroyed, which in these tests happens
// before the animation goes.
struct EndCounter : SigSlot::has_slots {
    int onEnded(Animation2D&)
    {
        ++ends;
        return 0;
    }
    int ends = 0;
};

TEST(PlayType, NamesAndFlags)
{
    // The text is compared exactly, including the commas that have no blank after them.
    EXPECT_EQ(PlayType::NameString, "ONCE = 0, LOOP = 1,FORWARD_BACKWARD = 2,WITH_CARRY_OVER = 4");
    // LOOP is 1 and FORWARD_BACKWARD is 2, so together they give 3.
    EXPECT_EQ(PlayType::FlagsFromString(L"LOOP FORWARD_BACKWARD"), 3);
    // 5 is LOOP (1) plus WITH_CARRY_OVER (4). ONCE has the value 0 and so no bit of its own, yet
    // its name is listed too. Each name is followed by a blank, the last one included.
    EXPECT_EQ(PlayType::FlagsToString(5), L"ONCE LOOP WITH_CARRY_OVER ");
}

TEST(Animation2D, CyclesShowTheirEntriesInOrder)
{
    Engine::AnimationManager manager;
    // Three entries forward and backward once run 0 1 2 1 0, a cycle of 5 steps, and then hold
    // entry 0. Looping drops the final 0, because the next round starts with it: 0 1 2 1, a cycle
    // of 4. Two entries loop as 0 1, a cycle of 2, and a single entry still has a cycle of 1
    // rather than 0.
    struct {
        const char* name;
        int entries;
        std::uint32_t playType;
        std::uint32_t cycle;
        std::vector<std::uint32_t> shown; // entry index after each one-step update
    } cases[] = {
        {"forward-backward once", 3, PlayType::FORWARD_BACKWARD, 5, {1, 2, 1, 0, 0, 0}},
        {"forward-backward loop", 3, PlayType::FORWARD_BACKWARD | PlayType::LOOP, 4, {1, 2, 1, 0, 1, 2}},
        {"two entries, loop", 2, PlayType::FORWARD_BACKWARD | PlayType::LOOP, 2, {1, 0, 1, 0}},
        {"one entry", 1, PlayType::FORWARD_BACKWARD | PlayType::LOOP, 1, {0, 0}},
        {"loop", 3, PlayType::LOOP, 3, {1, 2, 0, 1}},
        {"once", 3, PlayType::ONCE, 3, {1, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = Frames(manager, c.entries, c.playType);
        EXPECT_EQ(animation->GetCycleLength(), c.cycle);
        // The position counts steps of the cycle, not entries, so GetEntryIndex has to translate
        // it: in the three-entry forward-backward case step 3 shows entry 1.
        EXPECT_EQ(animation->GetEntryIndex(animation->GetPosition()), 0u);
        std::vector<std::uint32_t> shown;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            // At speed 1 one second is exactly one step.
            animation->Update(1.0);
            shown.push_back(animation->GetEntryIndex(animation->GetPosition()));
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(Animation2D, OnceReachesTheLastStepAndEndsOnce)
{
    Engine::AnimationManager manager;
    auto animation = Frames(manager, 10, PlayType::ONCE, 24.0f);
    EndCounter counter;
    animation->AnimationEnded.connect(&counter, &EndCounter::onEnded);

    // One second at speed 24 asks for 24 steps out of 10. The position is held at 9, the last
    // step, instead of 10, and the end is signalled once.
    EXPECT_TRUE(animation->Update(1.0));
    EXPECT_FLOAT_EQ(animation->GetPosition(), 9.0f);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(animation->GetCurrentFrame(), &animation->GetFrames()[9]);

    // Still playing at its last step: it creeps towards the end and is held there again.
    EXPECT_FALSE(animation->Update(0.01));
    // 0.01 seconds add 0.24 steps: 9.24 is still within the last step, so no end is signalled and
    // the shown entry stays the same.
    EXPECT_EQ(counter.ends, 1);
    EXPECT_FALSE(animation->Update(1.0));
    // From 9.24 another 24 steps pass the end again. Holding does not stop the animation, so a
    // further end is signalled, while Update returns false because entry 9 was already showing.
    EXPECT_EQ(counter.ends, 2);
}

TEST(Animation2D, LoopWrapsAtBothEnds)
{
    Engine::AnimationManager manager;
    // 23.5 steps over a cycle of 10 leave 3.5, and half a step backwards from 0 gives 9.5. The
    // huge negative speed checks that the wrapped result stays in range even when the step dwarfs
    // the cycle.
    struct {
        float speed;
        float position;
    } cases[] = {{23.5f, 3.5f}, {-0.5f, 9.5f}, {-1e30f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        auto animation = Frames(manager, 10, PlayType::LOOP, c.speed);
        EndCounter counter;
        animation->AnimationEnded.connect(&counter, &EndCounter::onEnded);
        animation->Update(1.0);
        EXPECT_GE(animation->GetPosition(), 0.0f);
        // The bound is strict because 10 is already one past the last step.
        EXPECT_LT(animation->GetPosition(), 10.0f);
        // The -1e30 case is left out of the exact comparison: floats of that size lie much further
        // apart than one cycle, so the remainder carries no meaning and its listed position is not
        // used.
        if (c.speed > -1.0f) {
            EXPECT_FLOAT_EQ(animation->GetPosition(), c.position);
        }
        // Passing the end twice in one update, as 23.5 steps do, still signals a single end.
        EXPECT_EQ(counter.ends, 1);
    }
}

TEST(Animation2D, NormalizePositionWrapsOrHolds)
{
    Engine::AnimationManager manager;
    auto loop = Frames(manager, 10, PlayType::LOOP);
    auto once = Frames(manager, 10, PlayType::ONCE);
    // Each input is checked for both types: 23.5 wraps to 3.5 or is held at 9, and -0.5 wraps to
    // 9.5 or is held at 0. The value 10 equals the cycle length and already counts as outside,
    // giving 0 or 9.
    struct {
        float in;
        float loop;
        float once;
    } cases[] = {{23.5f, 3.5f, 9.0f}, {-0.5f, 9.5f, 0.0f}, {4.0f, 4.0f, 4.0f}, {10.0f, 0.0f, 9.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        float p = c.in;
        EXPECT_FLOAT_EQ(loop->NormalizePosition(p), c.loop);
        // The argument is taken by reference, so the normalized value is both returned and written
        // back.
        EXPECT_FLOAT_EQ(p, c.loop);
        // The previous call changed p, so the input is restored before the second animation sees
        // it.
        p = c.in;
        EXPECT_FLOAT_EQ(once->NormalizePosition(p), c.once);
    }
}

TEST(Animation2D, StartFrameAtTheEndWrapsOrHoldsOnTheNextUpdate)
{
    Engine::AnimationManager manager;
    for (const std::uint32_t playType : {std::uint32_t{PlayType::LOOP}, std::uint32_t{PlayType::ONCE}}) {
        SCOPED_TRACE(playType);
        std::wstring text = L"<ANIMATION_2D NAME=\"A\" START_FRAME=\"100\">";
        for (int i = 0; i < 10; ++i)
            text += L"<FRAME FRAME_SIZE=\"1 1\"/>";
        text += L"</ANIMATION_2D>";
        Animation2D animation(L"", manager);
        animation.Load(ParseNode(text));
        animation.SetPlayType(playType);
        // START_FRAME="100" is limited to the number of frames, 10, and not to the last step, 9.
        // Load leaves the position there; bringing it into the cycle is left to the next Update.
        EXPECT_FLOAT_EQ(animation.GetPosition(), 10.0f);
        // The position past the end still shows a frame: the last one.
        EXPECT_EQ(animation.GetCurrentFrame(), &animation.GetFrames()[9]);

        EndCounter counter;
        animation.AnimationEnded.connect(&counter, &EndCounter::onEnded);
        // The node has no PLAY attribute, so the animation is started by hand.
        animation.SetStopped(false);
        // No time passes, so the change of position and the signalled end come from normalizing
        // alone.
        animation.Update(0.0);
        EXPECT_FLOAT_EQ(animation.GetPosition(), playType == PlayType::LOOP ? 0.0f : 9.0f);
        EXPECT_EQ(counter.ends, 1);
    }
}

TEST(Animation2D, WithoutEntriesNothingAdvancesOrShows)
{
    Engine::AnimationManager manager;
    // The values 0 to 3 are the four combinations of LOOP and FORWARD_BACKWARD, which cover the
    // different ways of working out a cycle length.
    for (const std::uint32_t playType : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(playType);
        Animation2D animation(L"EMPTY", manager);
        animation.SetPlayType(playType);
        animation.SetStopped(false);
        animation.SetPosition(3.0f);
        EndCounter counter;
        animation.AnimationEnded.connect(&counter, &EndCounter::onEnded);

        EXPECT_FALSE(animation.Update(1.0));
        // The position stays at 3 although NormalizePosition gives 0 for an empty animation, so
        // Update must return before it stores a normalized position.
        EXPECT_FLOAT_EQ(animation.GetPosition(), 3.0f);
        EXPECT_EQ(counter.ends, 0);
        EXPECT_EQ(animation.GetCycleLength(), 0u);
        EXPECT_EQ(animation.GetCurrentFrame(), nullptr);
        float p = 5.0f;
        EXPECT_FLOAT_EQ(animation.NormalizePosition(p), 0.0f);
    }
}

TEST(Animation2D, StoppedAnimationsAndRewindKeepTheirPlace)
{
    Engine::AnimationManager manager;
    auto animation = Frames(manager, 4, PlayType::LOOP);
    // Two steps at speed 1 put the position at 2, which the stopped Update below must leave alone.
    animation->Update(2.0);
    animation->SetStopped(true);
    EXPECT_TRUE(animation->IsStopped());
    EXPECT_FALSE(animation->Update(1.0));
    EXPECT_FLOAT_EQ(animation->GetPosition(), 2.0f);
    animation->Rewind();
    EXPECT_FLOAT_EQ(animation->GetPosition(), 0.0f);
    // Rewind only moves the position; it does not start a stopped animation.
    EXPECT_TRUE(animation->IsStopped());
}

TEST(Animation2D, AutoUpdateFollowsTheEngineWhilePlaying)
{
    Engine::AnimationManager manager;
    auto& engine = Engine::MyEngine::Instance();
    // The engine instance is shared by the whole process and may already have connections. The
    // test therefore compares with this state at the end instead of expecting an empty signal.
    const bool connectedBefore = engine.SignalUpdate.has_connections();
    Engine::Timer timer(L"TEST_TIMER", false);
    // The timer keeps a step of 0.25 seconds, so at ANIMSPEED="4" each emit below moves a playing
    // animation by exactly one frame.
    timer.UpdateByStep(0.25, false);
    {
        Animation2D animation(L"", manager);
        animation.Load(ParseNode(L"<ANIMATION_2D NAME=\"A\" ANIMSPEED=\"4\" PLAY_TYPE=\"LOOP\" AUTO_UPDATE_ON_PLAY=\"1\" "
                                 L"PLAY=\"1\"><FRAME/><FRAME/><FRAME/><FRAME/></ANIMATION_2D>"));
        ASSERT_TRUE(animation.IsAutoUpdate());
        engine.SignalUpdate.emit(timer);
        EXPECT_FLOAT_EQ(animation.GetPosition(), 1.0f);

        // A playing copy follows the engine at once, on its own.
        Animation2D copy(animation);
        // The copy started at position 1, taken over from the original, so one emit brings both to
        // 2.
        engine.SignalUpdate.emit(timer);
        EXPECT_FLOAT_EQ(animation.GetPosition(), 2.0f);
        EXPECT_FLOAT_EQ(copy.GetPosition(), 2.0f);

        animation.SetStopped(true);
        engine.SignalUpdate.emit(timer);
        EXPECT_FLOAT_EQ(animation.GetPosition(), 2.0f);
        // Stopping the original must not affect the copy, which has a connection of its own.
        EXPECT_FLOAT_EQ(copy.GetPosition(), 3.0f);

        // Without auto update, starting connects nothing.
        Animation2D plain(L"", manager);
        plain.Load(ParseNode(L"<ANIMATION_2D NAME=\"B\" PLAY=\"1\"><FRAME/><FRAME/></ANIMATION_2D>"));
        engine.SignalUpdate.emit(timer);
        EXPECT_FLOAT_EQ(plain.GetPosition(), 0.0f);
    }
    // Destroyed animations left the signal.
    EXPECT_EQ(engine.SignalUpdate.has_connections(), connectedBefore);
}

TEST(Animation2D, CopiesShareFramesButNotConnections)
{
    Engine::AnimationManager manager;
    auto animation = Frames(manager, 3, PlayType::LOOP);
    animation->Update(1.0);
    EndCounter counter;
    animation->AnimationEnded.connect(&counter, &EndCounter::onEnded);

    // Clone returns the base type, and the unique_ptr owns the copy. The cast pointer below only
    // refers to it.
    std::unique_ptr<Engine::Object> object = animation->Clone();
    auto* copy = dynamic_cast<Animation2D*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetID(), animation->GetID());
    EXPECT_EQ(copy->GetName(), L"A");
    // The addresses are compared, not the contents: a copy refers to the same frame list, while
    // its position and playing state belong to it alone.
    EXPECT_EQ(&copy->GetFrames(), &animation->GetFrames());
    EXPECT_EQ(copy->GetPlayOrder(), animation->GetPlayOrder());
    EXPECT_FLOAT_EQ(copy->GetPosition(), 1.0f);
    EXPECT_FALSE(copy->IsStopped());
    EXPECT_EQ(copy->GetPlayType(), PlayType::LOOP);

    // 1 + 2 = 3 wraps to 0 in a cycle of 3, which is an end for the copy. The counter stays at 0
    // because it is connected to the original only.
    copy->Update(2.0);
    EXPECT_EQ(counter.ends, 0);
    EXPECT_FLOAT_EQ(copy->GetPosition(), 0.0f);
    EXPECT_FLOAT_EQ(animation->GetPosition(), 1.0f);
}

TEST(Animation2D, ReloadOnCloneDrawsItsRandomChoicesAgain)
{
    Engine::AnimationManager manager;
    Animation2D animation(L"", manager);
    // Two ANIMSPEED values are the bounds of a random speed and may come in falling order. With
    // RELOAD_ON_CLONE a clone reads the node again and so draws a new speed.
    animation.Load(ParseNode(L"<ANIMATION_2D NAME=\"R\" ANIMSPEED=\"12 6\" RELOAD_ON_CLONE=\"1\"><FRAME/></ANIMATION_2D>"));
    std::vector<float> speeds{animation.GetSpeed()};
    for (int i = 0; i < 4; ++i)
        speeds.push_back(animation.CloneAnimation()->GetSpeed());
    for (float speed : speeds) {
        EXPECT_GE(speed, 6.0f);
        EXPECT_LE(speed, 12.0f);
    }
    // std::unique only removes equal neighbours, so the speeds are sorted first. If it returns the
    // end, no two of the five are equal.
    std::sort(speeds.begin(), speeds.end());
    EXPECT_EQ(std::unique(speeds.begin(), speeds.end()), speeds.end());

    Animation2D fixed(L"", manager);
    fixed.Load(ParseNode(L"<ANIMATION_2D NAME=\"F\" ANIMSPEED=\"12 6\"><FRAME/></ANIMATION_2D>"));
    // Without RELOAD_ON_CLONE the speed drawn at Load is copied as it is.
    EXPECT_FLOAT_EQ(fixed.CloneAnimation()->GetSpeed(), fixed.GetSpeed());
}

TEST(Animation2D, PlayTypeKeysSetAndClearMembers)
{
    Engine::AnimationManager manager;
    struct {
        const wchar_t* text;
        std::uint32_t playType;
    } cases[] = {{L"LOOP FORWARD_BACKWARD", 3}, {L"LOOP !LOOP", 0}, {L"WITH_CARRY_OVER", 4}, {L"ONCE", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Animation2D animation(L"", manager);
        // Starting from FORWARD_BACKWARD shows that PLAY_TYPE replaces the old value instead of
        // adding to it: WITH_CARRY_OVER gives 4, not 6. A leading "!" clears a member set earlier
        // in the text, so "LOOP !LOOP" ends at 0.
        animation.SetPlayType(PlayType::FORWARD_BACKWARD);
        animation.Load(ParseNode(std::wstring(L"<A NAME=\"P\" PLAY_TYPE=\"") + c.text + L"\"/>"));
        EXPECT_EQ(animation.GetPlayType(), c.playType);
    }
}

TEST(Animation2D, ReadOrderBuildsRangesRepeatsAndSkipsBeyondTheInput)
{
    // The input values are offset by 10, so an index cannot be mistaken for the entry it picks.
    const std::vector<std::uint32_t> six{10, 11, 12, 13, 14, 15};
    // Ranges include both ends and run downwards if the first number is larger. A count before "x"
    // repeats the whole range: "2 x 4 - 5" gives 14, 15, 14, 15. Indices outside the input are
    // skipped one by one, so "9 - 4" still yields 5 and 4, as 15 and 14. The dash needs blanks
    // around it to form a range: "0-3" does not reach index 3.
    struct {
        const char* name;
        std::vector<std::wstring> values;
        std::vector<std::uint32_t> entries;
    } cases[] = {
        {"up", {L"0 - 3"}, {10, 11, 12, 13}},
        {"down", {L"3 - 0"}, {13, 12, 11, 10}},
        {"repeat", {L"2 x 4 - 5"}, {14, 15, 14, 15}},
        {"single numbers", {L"5", L"0"}, {15, 10}},
        {"beyond the input", {L"0 - 3", L"7"}, {10, 11, 12, 13}},
        {"range partly beyond", {L"4 - 9"}, {14, 15}},
        {"down from beyond", {L"9 - 4"}, {15, 14}},
        {"a dash without blanks is a dash only", {L"0-3"}, {10, 11}},
        {"numbers after a second dash are ignored", {L"1 - 2 - 5"}, {11, 12}},
        {"fixed random count", {L"rand 2 x 1"}, {11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value becomes a property of the ORDER node, and the entries they yield are joined
        // in that order.
        Engine::XML::Node order(L"ORDER");
        for (const auto& value : c.values)
            order.GetProperties().emplace_back(value);
        EXPECT_EQ(Animation2D::ReadOrder(order, six), c.entries);
    }

    // A random count between the bounds.
    Engine::XML::Node order(L"ORDER");
    order.GetProperties().emplace_back(L"rand 1 3 x 6");
    const std::vector<std::uint32_t> seven{0, 1, 2, 3, 4, 5, 6};
    // The count is drawn anew on each call, so several calls are made and only the bounds are
    // checked.
    for (int i = 0; i < 20; ++i) {
        const auto entries = Animation2D::ReadOrder(order, seven);
        EXPECT_GE(entries.size(), 1u);
        EXPECT_LE(entries.size(), 3u);
        // Index 6 is the last one in the input, and all entries must be 6, however many were
        // drawn.
        EXPECT_EQ(std::count(entries.begin(), entries.end(), 6u), static_cast<std::ptrdiff_t>(entries.size()));
    }
}

TEST(Animation2D, ReadOrderBoundsWhatOneNodeCosts)
{
    Engine::XML::Node order(L"ORDER");
    // Both numbers fit into 32 unsigned bits, but taken literally they ask for about 1.6e19
    // entries. The result has to stay within 2^20 entries and still hold something.
    order.GetProperties().emplace_back(L"4000000000 x 0 - 4000000000");
    const std::vector<std::uint32_t> input(1000, 7);
    const auto entries = Animation2D::ReadOrder(order, input);
    EXPECT_LE(entries.size(), 1u << 20);
    EXPECT_FALSE(entries.empty());
}

// Gives the texture tests a suite name of their own on top of the shared fixture, which supplies
// managers and EngineTextures().
class Animation2DTextures : public AnimationFixture {};

TEST_F(Animation2DTextures, OneTextureFrameKeepsTheRectangleInTheTexturesUnits)
{
    Engine::AnimationManager manager;
    auto texture = managers.Add(EngineTextures(), L"T", 64, 32, 0.5f, 0.5f);
    Animation2D animation(L"WHOLE", texture, manager);

    ASSERT_EQ(animation.GetFrames().size(), 1u);
    EXPECT_EQ(animation.GetPlayOrder(), std::vector<std::uint32_t>{0});
    const Animation2D::Frame& frame = animation.GetFrames()[0];
    // The frame size is the texture size divided by the scale: 64 / 0.5 = 128 and 32 / 0.5 = 64.
    // The rectangle inside the part stays at 64 by 32.
    EXPECT_EQ(frame.width, 128u);
    EXPECT_EQ(frame.height, 64u);
    ASSERT_EQ(frame.parts.size(), 1u);
    // The part holds its texture weakly, so a frame does not keep a texture alive.
    EXPECT_EQ(frame.parts[0].texture.lock(), texture);
    EXPECT_FLOAT_EQ(frame.parts[0].textureRect.R, 64.0f);
    EXPECT_FLOAT_EQ(frame.parts[0].textureRect.B, 32.0f);
    EXPECT_FLOAT_EQ(frame.parts[0].scaleX, 0.5f);
}

// One grid layout: the attributes pasted into FRAME_PARAMS and the texture rectangles expected, in
// frame order.
struct GridCase {
    const char* name;
    const wchar_t* params;
    std::vector<Engine::RECTANGLE<float>> rects; // L, T, R, B
};

TEST_F(Animation2DTextures, GridFramesTakeTheirCells)
{
    managers.Add(EngineTextures(), L"GRID", 100, 90);
    using R = Engine::RECTANGLE<float>;
    // Rows are rounded up: 5 frames in 2 columns need 3 rows, so each cell of the 100 by 90
    // texture is 50 by 30. CUT_RAND trims the cells: one value applies to all sides, two mean
    // left/right and top/bottom, three mean left, top and right with the top value reused for the
    // bottom (90 - 2 = 88), and four name each side.
    const GridCase cases[] = {
        {"rows and columns", L"ANZ_FRAMES=\"5\" SPALTEN=\"2\"",
         {R(0, 0, 50, 30), R(50, 0, 100, 30), R(0, 30, 50, 60), R(50, 30, 100, 60), R(0, 60, 50, 90)}},
        {"reverse", L"ANZ_FRAMES=\"5\" SPALTEN=\"2\" REVERSE=\"1\"",
         {R(0, 60, 50, 90), R(50, 30, 100, 60), R(0, 30, 50, 60), R(50, 0, 100, 30), R(0, 0, 50, 30)}},
        {"one cut", L"ANZ_FRAMES=\"2\" SPALTEN=\"2\" CUT_RAND=\"1\"", {R(1, 1, 49, 89), R(51, 1, 99, 89)}},
        {"two cuts", L"ANZ_FRAMES=\"2\" SPALTEN=\"2\" CUT_RAND=\"1 2\"", {R(1, 2, 49, 88), R(51, 2, 99, 88)}},
        {"three cuts", L"ANZ_FRAMES=\"1\" CUT_RAND=\"1 2 3\"", {R(1, 2, 97, 88)}},
        {"four cuts", L"ANZ_FRAMES=\"1\" CUT_RAND=\"1 2 3 4\"", {R(1, 2, 97, 86)}},
        {"no columns reads as one", L"ANZ_FRAMES=\"3\" SPALTEN=\"0\"", {R(0, 0, 100, 30), R(0, 30, 100, 60), R(0, 60, 100, 90)}},
        {"negative columns read as one", L"ANZ_FRAMES=\"1\" SPALTEN=\"-4\"", {R(0, 0, 100, 90)}},
        {"halves round away from zero", L"ANZ_FRAMES=\"1\" RECT_START=\"-33.5 0 33.5 10\"", {R(-34, 0, 34, 10)}},
        {"no frames", L"ANZ_FRAMES=\"0\"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::AnimationManager manager;
        Animation2D animation(L"", manager);
        // FRAMES names no texture here, so the animation's own name, GRID, is what finds it.
        animation.Load(ParseNode(std::wstring(L"<A NAME=\"GRID\"><FRAMES><FRAME_PARAMS ") + c.params +
                                 L"/></FRAMES></A>"));
        ASSERT_EQ(animation.GetFrames().size(), c.rects.size());
        std::vector<std::uint32_t> identity;
        for (std::size_t i = 0; i < c.rects.size(); ++i) {
            identity.push_back(static_cast<std::uint32_t>(i));
            const Animation2D::Frame& frame = animation.GetFrames()[i];
            const Engine::RECTANGLE<float>& rect = frame.parts.at(0).textureRect;
            EXPECT_FLOAT_EQ(rect.L, c.rects[i].L) << "frame " << i;
            EXPECT_FLOAT_EQ(rect.T, c.rects[i].T) << "frame " << i;
            EXPECT_FLOAT_EQ(rect.R, c.rects[i].R) << "frame " << i;
            EXPECT_FLOAT_EQ(rect.B, c.rects[i].B) << "frame " << i;
            EXPECT_EQ(frame.width, static_cast<std::uint32_t>(c.rects[i].R - c.rects[i].L));
        }
        // Without an ORDER node the frames play in the order they were made. REVERSE changes which
        // cell each frame gets, not the play order.
        EXPECT_EQ(animation.GetPlayOrder(), identity);
    }
}

TEST_F(Animation2DTextures, GridFramesAreBoundedAndKeepTheirCells)
{
    managers.Add(EngineTextures(), L"GRID", 100, 90);
    Engine::AnimationManager manager;
    Animation2D animation(L"", manager);
    animation.Load(ParseNode(L"<A NAME=\"GRID\"><FRAMES><FRAME_PARAMS ANZ_FRAMES=\"2000000000\" SPALTEN=\"2\"/></FRAMES>"
                             L"<FRAMES/><FRAME/></A>"));
    // The limit covers the animation's whole frame list, with the explicit frame counted in, so
    // the second FRAMES node has no room left to add anything.
    ASSERT_EQ(animation.GetFrames().size(), 65536u);
    EXPECT_EQ(animation.GetPlayOrder().size(), 65536u);
    // The explicit frame comes first. The cells are those of the grid asked for: two columns
    // of a billion rows.
    EXPECT_TRUE(animation.GetFrames()[0].parts.empty());
    // Index 4 is grid cell 3 after the explicit frame: row 1, column 1, which spans 50 to 100.
    EXPECT_FLOAT_EQ(animation.GetFrames()[4].parts[0].textureRect.L, 50.0f);
    EXPECT_FLOAT_EQ(animation.GetFrames()[4].parts[0].textureRect.R, 100.0f);
    // 90 units divided among a billion rows round to a height of 0.
    EXPECT_EQ(animation.GetFrames()[4].height, 0u);
}

TEST_F(Animation2DTextures, ScaledTexturesCutInTheirOwnUnits)
{
    managers.Add(EngineTextures(), L"HALF", 100, 90, 0.5f, 0.5f);
    Engine::AnimationManager manager;
    Animation2D whole(L"", manager);
    whole.Load(ParseNode(L"<A NAME=\"HALF\"><FRAMES/></A>"));
    ASSERT_EQ(whole.GetFrames().size(), 1u);
    // FRAMES without parameters yields a single frame of the whole texture, and its size is scaled
    // back: 100 / 0.5 = 200 by 90 / 0.5 = 180.
    EXPECT_EQ(whole.GetFrames()[0].width, 200u);
    EXPECT_EQ(whole.GetFrames()[0].height, 180u);

    // A start rectangle and cuts are in node-file units: halved into the texture's.
    Animation2D started(L"", manager);
    started.Load(ParseNode(
        L"<A NAME=\"HALF\"><FRAMES><FRAME_PARAMS ANZ_FRAMES=\"2\" RECT_START=\"0 0 40 20\" CUT_RAND=\"2\"/></FRAMES></A>"));
    ASSERT_EQ(started.GetFrames().size(), 2u);
    // The start rectangle of 40 by 20 becomes 20 by 10 in the texture, and the cut of 2 becomes 1.
    // The second cell lies one cell height below the first, from 10 to 20 before the cut.
    const auto& rect = started.GetFrames()[1].parts[0].textureRect;
    EXPECT_FLOAT_EQ(rect.L, 0.0f + 1.0f);
    EXPECT_FLOAT_EQ(rect.T, 10.0f + 1.0f);
    EXPECT_FLOAT_EQ(rect.R, 20.0f - 1.0f);
    EXPECT_FLOAT_EQ(rect.B, 20.0f - 1.0f);
    // The cut cell is 18 texture units wide, which is 18 / 0.5 = 36 in frame units.
    EXPECT_EQ(started.GetFrames()[1].width, 36u);
}

TEST_F(Animation2DTextures, GridOrderPicksAmongTheNewFrames)
{
    managers.Add(EngineTextures(), L"GRID", 100, 90);
    Engine::AnimationManager manager;
    Animation2D animation(L"", manager);
    animation.Load(ParseNode(L"<A NAME=\"GRID\"><FRAME/><FRAMES><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\">"
                             L"<ORDER> \"|3 - 1|\" </ORDER></FRAME_PARAMS></FRAMES>"
                             L"<ORDER> \"|1 - 3|\" \"|0|\" </ORDER></A>"));
    // An ORDER only affects the play order. The grid's first cell, frame 1, is never shown but
    // stays in the list.
    EXPECT_EQ(animation.GetFrames().size(), 5u);
    // Frame 0 is the explicit frame; the grid's frames are 1 to 4, shown 4, 3, 2; the
    // animation's ORDER then picks among those entries.
    EXPECT_EQ(animation.GetPlayOrder(), (std::vector<std::uint32_t>{4, 3, 2, 0}));
}

TEST_F(Animation2DTextures, MissingGridTextureLogsAndAddsNothing)
{
    // Held for the whole test so that no line is lost to the reporting level.
    TestSupport::AllLogLevels levels;
    managers.Add(EngineTextures(), L"NAMED", 10, 10);
    Engine::AnimationManager manager;
    Engine::LogCapture capture;
    Animation2D animation(L"", manager);
    animation.Load(ParseNode(L"<A NAME=\"NAMED\"><FRAMES TEXTUR=\"NOWHERE\"/><FRAMES/></A>"));

    // The first FRAMES names a texture that does not exist and adds nothing. The second falls back
    // to the name NAMED and still gets its frame, so one failure does not end the loading.
    EXPECT_EQ(animation.GetFrames().size(), 1u);
    EXPECT_EQ(animation.GetPlayOrder(), std::vector<std::uint32_t>{0});
    std::vector<std::wstring> lines = TestSupport::LogMessages(capture);
    // Other classes may log while the animation loads, so only the lines written by Animation2D
    // are compared.
    std::erase_if(lines, [](const std::wstring& line) { return !line.starts_with(L"Engine::Animation2D"); });
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Engine::Animation2D::Load NAMED",
                                         L"Engine::Animation2D::Load Animation: NAMED no Texture assigned!"}));
}

TEST_F(Animation2DTextures, ExplicitFramesScaleTheirParts)
{
    auto half = managers.Add(EngineTextures(), L"HALF", 100, 100, 0.5f, 0.25f);
    auto plain = managers.Add(EngineTextures(), L"PLAIN", 100, 100);
    Engine::AnimationManager manager;
    Animation2D animation(L"", manager);
    animation.Load(ParseNode(L"<A NAME=\"F\"><FRAME FRAME_SIZE=\"30 40\" TEXTUR=\"HALF\">"
                             L"<FRAME_PART TL=\"2 4\" RB=\"-2 -4\" TEX_RECT=\"10 20 30 40\"/>"
                             L"<FRAME_PART TEXTUR=\"PLAIN\" TEX_RECT=\"1 2 3 4\"/>"
                             L"<FRAME_PART TEXTUR=\"NOWHERE\" TL=\"1\"/></FRAME></A>"));
    ASSERT_EQ(animation.GetFrames().size(), 1u);
    const Animation2D::Frame& frame = animation.GetFrames()[0];
    EXPECT_EQ(frame.width, 30u);
    EXPECT_EQ(frame.height, 40u);
    ASSERT_EQ(frame.parts.size(), 3u);

    // A part without TEXTUR uses the texture of its FRAME. Horizontal values are multiplied by 0.5
    // and vertical ones by 0.25, so TEX_RECT 10 20 30 40 becomes 5 5 15 10. FRAME_SIZE is not
    // scaled.
    const auto& scaled = frame.parts[0];
    EXPECT_EQ(scaled.texture.lock(), half);
    EXPECT_FLOAT_EQ(scaled.textureRect.L, 5.0f);
    EXPECT_FLOAT_EQ(scaled.textureRect.T, 5.0f);
    EXPECT_FLOAT_EQ(scaled.textureRect.R, 15.0f);
    EXPECT_FLOAT_EQ(scaled.textureRect.B, 10.0f);
    EXPECT_FLOAT_EQ(scaled.tl[0], 1.0f);
    EXPECT_FLOAT_EQ(scaled.tl[1], 1.0f);
    EXPECT_FLOAT_EQ(scaled.rb[0], -1.0f);
    EXPECT_FLOAT_EQ(scaled.rb[1], -1.0f);
    EXPECT_FLOAT_EQ(scaled.scaleY, 0.25f);

    // The part's own TEXTUR takes precedence over the frame's, and with it the scale: at scale 1
    // the values stay as written.
    EXPECT_EQ(frame.parts[1].texture.lock(), plain);
    EXPECT_FLOAT_EQ(frame.parts[1].textureRect.B, 4.0f);
    // A part whose texture is not found is kept without one. Its offsets stay unscaled, the
    // missing second value of TL reads as 0, and the rectangle is empty.
    EXPECT_TRUE(frame.parts[2].texture.expired());
    EXPECT_FLOAT_EQ(frame.parts[2].tl[0], 1.0f);
    EXPECT_FLOAT_EQ(frame.parts[2].tl[1], 0.0f);
    EXPECT_FLOAT_EQ(frame.parts[2].textureRect.R, 0.0f);
}

TEST_F(Animation2DTextures, TexturesAreSearchedOwnThenManagersThenEngines)
{
    Engine::AnimationManager manager;
    // All the textures are called T and differ in size, so the one that is found tells which
    // manager was asked first.
    auto engines = managers.Add(EngineTextures(), L"T", 10, 10);
    Animation2D fromEngine(L"", manager);
    fromEngine.Load(ParseNode(L"<A NAME=\"T\"><FRAMES/></A>"));
    EXPECT_EQ(fromEngine.GetFrames().at(0).parts.at(0).texture.lock(), engines);

    // The search made the manager's texture manager.
    const std::shared_ptr<Engine::TextureManager> managersTextures = manager.GetTextureManager(false).lock();
    ASSERT_NE(managersTextures, nullptr);
    // The local variable hides the fixture member of the same name from here on, hence the this->
    // in its own initializer.
    auto managers = this->managers.Add(*managersTextures, L"T", 20, 20);
    Animation2D fromManager(L"", manager);
    fromManager.Load(ParseNode(L"<A NAME=\"T\"><FRAMES/></A>"));
    EXPECT_EQ(fromManager.GetFrames().at(0).parts.at(0).texture.lock(), managers);

    Animation2D fromOwn(L"", manager);
    fromOwn.Load(ParseNode(L"<A NAME=\"T\"><TEXTURES><TEXTURE NAME=\"T\" SIZE=\"30 30\"/></TEXTURES><FRAMES/></A>"));
    // All three managers now hold a T, and the size of 30 shows that the animation's own comes
    // first.
    EXPECT_EQ(fromOwn.GetFrames().at(0).parts.at(0).texture.lock()->GetUsedSize()[0], 30);
}

TEST_F(Animation2DTextures, UnreadableTextureFilesAreSkipped)
{
    Engine::AnimationManager manager;
    Animation2D animation(L"", manager);
    animation.Load(ParseNode(L"<A NAME=\"FILES\" TEXTURE_FILE=\"missing.tload\">"
                             L"<TEXTURE_FILE FILE_NAME=\"missing too.tload\"/><FRAME/></A>"));
    // The attribute's file hands on an empty tree; the child that cannot be read is skipped.
    EXPECT_EQ(managers.listsLoaded, 1);
    EXPECT_EQ(animation.GetFrames().size(), 1u);

    manager.Load(ParseNode(L"<LIST><TEXTURE_FILES> \"|missing.tload|\" </TEXTURE_FILES>"
                           L"<TEXTURE_FILE FILE_NAME=\"missing.tload\"/></LIST>"));
    // The two unreadable references together add just one to the count.
    EXPECT_EQ(managers.listsLoaded, 2);
}

TEST_F(Animation2DTextures, TheLastCopyReleasesTheOwnTextureManager)
{
    Engine::AnimationManager manager;
    auto animation = std::make_unique<Animation2D>(L"", manager);
    animation->Load(ParseNode(L"<A NAME=\"OWN\"><TEXTURES><TEXTURE NAME=\"OWN\" SIZE=\"8 8\"/></TEXTURES><FRAMES/></A>"));
    // Held weakly, so the test itself does not prolong the manager's life.
    const std::weak_ptr<Engine::TextureManager> own = animation->GetOwnTextureManager();
    ASSERT_FALSE(own.expired());
    const auto releasedBefore = managers.released;

    auto copy = animation->CloneAnimation();
    EXPECT_EQ(copy->GetOwnTextureManager().lock(), own.lock());
    animation.reset();
    // The copy shares ownership of the texture manager, so destroying the original releases
    // nothing and the copy's frames keep their texture.
    EXPECT_EQ(managers.released, releasedBefore);
    EXPECT_FALSE(copy->GetFrames().at(0).parts.at(0).texture.expired());

    copy.reset();
    // With the last owner gone, the manager is released exactly once.
    EXPECT_EQ(managers.released, releasedBefore + 1);
    EXPECT_TRUE(own.expired());
}

} // namespace
