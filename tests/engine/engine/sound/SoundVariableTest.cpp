/*
 * Checks how sound variables drive the volume of playing cues and, on its own, the piecewise
 * linear path class. The cue tests load a small node tree of mixers, cues and variables, play the
 * cues, set a variable, and then read the mixed volume and the lines that RecordingSound put in
 * its log. A fade advances only through Update, so time here is the sum of the steps passed to it.
 * Tests that count mixes need a log cleared after the set-up, otherwise lines written while
 * loading and playing would be counted as well.
 */
#include "engine/engine/sound/IGlobalSoundVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/LinearMultiInterpolation.h"
#include "engine/engine/sound/RecordingSound.h"

namespace {

using SoundTest::MakeNode;
using SoundTest::MakeTextNode;

// Matches by prefix because the value follows on the same line, as in "m volume 0.25". One mix
// writes a volume line and a pitch line, so counting the volume lines alone gives one per mix.
std::size_t Count(const std::vector<std::wstring>& log, const std::wstring& prefix)
{
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::wstring& line) { return line.starts_with(prefix); }));
}

// Two cues: "FADED" goes through a mixer on the variable "V" (volume V / 10), "OTHER" through a
// mixer on another variable. Their waves are "f" and "o".
class GlobalVariableTest : public testing::Test {
protected:
    // V begins at 0, so FADED starts silent and a rise of V shows in its volume. W is not changed
    // by these tests, so a mix of OTHER would mean work done for a cue that does not read V.
    GlobalVariableTest()
    {
        // Maps position 0 to 0 and position 10 to 1, with a straight line between them: a variable
        // at 5 gives 0.5.
        const auto control = [](const std::wstring& variable) {
            return MakeNode(L"VARIABLES", {{L"VARIABLE", variable}},
                            {MakeNode(L"CONTROLPOINT", {{L"DATA", L"0"}, {L"POSITION", L"0"}}),
                             MakeNode(L"CONTROLPOINT", {{L"DATA", L"1"}, {L"POSITION", L"10"}})});
        };
        const auto wave = [](const std::wstring& name) {
            return MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", name}})});
        };
        sound.LoadList(MakeNode(
            L"OPENAL_PARAMS", {},
            {MakeNode(L"MIXER", {{L"NAME", L"FADE"}}, {control(L"V")}),
             MakeNode(L"MIXER", {{L"NAME", L"ELSE"}}, {control(L"W")}),
             MakeNode(L"CUE_ENTRY", {{L"NAME", L"FADED"}}, {wave(L"f"), MakeTextNode(L"MIXER", {L"FADE"})}),
             MakeNode(L"CUE_ENTRY", {{L"NAME", L"OTHER"}}, {wave(L"o"), MakeTextNode(L"MIXER", {L"ELSE"})}),
             MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"V"}, {L"VAR_VALUE", L"0"}}),
             MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"W"}, {L"VAR_VALUE", L"10"}})}));
        sound.PlayCue(L"FADED", -1.0f, {}, 0);
        sound.PlayCue(L"OTHER", -1.0f, {}, 0);
        // lock() gives null if the name was not found. The first test asserts on that, because the
        // ASSERT macros return from their function and cannot be used in a constructor.
        variable = sound.GetGlobalVariable(L"V").lock();
        // Settle what loading left to do.
        sound.Update(0.0f);
        sound.log.clear();
    }

    std::size_t FadedMixes() const { return Count(sound.log, L"f volume"); }
    std::size_t OtherMixes() const { return Count(sound.log, L"o volume"); }

    SoundTest::RecordingSound sound;
    std::shared_ptr<Engine::IGlobalSoundVariable> variable;
};

TEST_F(GlobalVariableTest, AFadeWaitsForItsDelayThenMovesLinearly)
{
    ASSERT_NE(variable, nullptr);
    // With these arguments the value rests at 0 for one second and then needs two seconds to reach
    // 10, which is 5 per second. Nothing moves or mixes before the first Update.
    variable->SetValue(10.0f, 0.5f, 1.0f);
    EXPECT_EQ(variable->GetValue(), 0.0f);
    EXPECT_EQ(FadedMixes(), 0u);

    // The value differs from the step before in four of the seven rows, 1.5 s to 3.0 s, yet six
    // mixes are expected below. A step can therefore count as a move although the value stays the
    // same, as during the delay.
    struct {
        float time, value;
    } steps[] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.5f, 2.5f}, {2.0f, 5.0f}, {2.5f, 7.5f}, {3.0f, 10.0f}, {3.5f, 10.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.time << " s");
        sound.Update(0.5f);
        EXPECT_FLOAT_EQ(variable->GetValue(), step.value);
    }
    EXPECT_FLOAT_EQ(sound.Cue(L"FADED")->GetMixVolume(), 1.0f);
    // Recomputed in every step in which the fade moved, and only the cue whose mixer reads it.
    EXPECT_EQ(FadedMixes(), 6u);
    EXPECT_EQ(OtherMixes(), 0u);
}

TEST_F(GlobalVariableTest, AVariableAddedBetweenStepsMovesFromTheNextStepOn)
{
    // One step runs before the new variable exists, so the test fails if Update handles only the
    // variables known when it first ran.
    sound.Update(0.5f);
    sound.LoadList(MakeNode(L"OPENAL_PARAMS", {}, {MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"X"}, {L"VAR_VALUE", L"0"}})}));
    const std::shared_ptr<Engine::IGlobalSoundVariable> added = sound.GetGlobalVariable(L"X").lock();
    ASSERT_NE(added, nullptr);
    added->SetValue(10.0f, 0.5f, 1.0f);
    variable->SetValue(10.0f, 0.5f, 1.0f);
    for (int i = 0; i < 3; ++i)
        sound.Update(0.5f);
    // Three steps make 1.5 s: one second of delay, then half a second at 5 per second gives 2.5.
    // Both variables must agree, so the later one neither lags nor gets a step twice.
    EXPECT_FLOAT_EQ(added->GetValue(), 2.5f);
    EXPECT_FLOAT_EQ(variable->GetValue(), 2.5f);
}

TEST_F(GlobalVariableTest, AValueGivenAtOnceMixesAtOnceAndOnceMore)
{
    // With 0 for both timing arguments there is no fade: the value is in place before the next
    // Update, and the volume is 5 / 10 = 0.5.
    variable->SetValue(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(variable->GetValue(), 5.0f);
    EXPECT_EQ(FadedMixes(), 1u);
    EXPECT_FLOAT_EQ(sound.Cue(L"FADED")->GetMixVolume(), 0.5f);

    sound.Update(0.5f);
    sound.Update(0.5f);
    // The two steps together add a single mix. A variable that kept mixing after it had settled
    // would give 3 here.
    EXPECT_EQ(FadedMixes(), 2u);

    // The same value again changes nothing at once.
    variable->SetValue(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(FadedMixes(), 2u);
    EXPECT_EQ(OtherMixes(), 0u);
}

TEST_F(GlobalVariableTest, LoadingNamesAndValuesAndKeepsTheFirstOfAName)
{
    sound.LoadGlobalVariables(MakeNode(L"OPENAL_PARAMS", {},
                                       {MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"V"}, {L"VAR_VALUE", L"7"}}),
                                        MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", L"NEW"}, {L"VAR_VALUE", L"3"}})}));
    // Compares pointers, not values: a reload must keep the existing object, since others may hold
    // it, and must leave its value at 0 instead of taking the 7.
    EXPECT_EQ(sound.GetGlobalVariable(L"V").lock(), variable);
    EXPECT_EQ(variable->GetValue(), 0.0f);
    EXPECT_EQ(sound.GetGlobalVariable(L"NEW").lock()->GetValue(), 3.0f);
    // An unknown name gives an expired pointer and no substitute, so a caller has to check the
    // result of lock().
    EXPECT_TRUE(sound.GetGlobalVariable(L"NONE").expired());
    EXPECT_EQ(Engine::IGlobalSoundVariable(sound).GetName(), L"GlobalVar");
}

TEST(CueSoundVariable, LoadsItsDefaultAndKeepsTheFirstOfAName)
{
    SoundTest::RecordingSound sound;
    sound.LoadCueVariables(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"CUE_VARIABLE", {{L"NAME", L"A"}, {L"VAR_VALUE", L"3"}}),
         MakeNode(L"CUE_VARIABLE", {{L"NAME", L"B"}, {L"VAR_VALUE", L"3"}, {L"INIT_VALUE", L"4"}}),
         MakeNode(L"CUE_VARIABLE", {{L"NAME", L"A"}, {L"VAR_VALUE", L"9"}})}));
    // VAR_VALUE is the default unless INIT_VALUE is present, which then wins: B gets 4 and not 3.
    // The second A, with 9, is ignored.
    EXPECT_EQ(sound.GetCueVariable(L"A").lock()->GetDefaultValue(), 3.0f);
    EXPECT_EQ(sound.GetCueVariable(L"B").lock()->GetDefaultValue(), 4.0f);
    EXPECT_EQ(Engine::ICueSoundVariableDefault(sound).GetName(), L"CueVar");
    // Without a cue the default answers; a value stored on nothing is refused.
    const auto a = sound.GetCueVariable(L"A").lock();
    EXPECT_EQ(a->GetValueForCue(static_cast<Engine::ISoundCue*>(nullptr)), 3.0f);
    // The cast makes the argument a raw cue pointer, a form the call takes besides the shared
    // pointer used in the next test.
    EXPECT_FALSE(a->SetValueForCue(1.0f, static_cast<Engine::ISoundCue*>(nullptr)));
}

// A value for one cue changes that cue's mix only: the other cues of the same template keep
// theirs and are not mixed again.
TEST(CueSoundVariable, AValueForOneCueMixesThatCueAlone)
{
    SoundTest::RecordingSound sound;
    sound.LoadList(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"MIXER", {{L"NAME", L"LEVEL"}},
                  {MakeNode(L"VARIABLES", {{L"VARIABLE", L"C"}, {L"CONTROLS", L"VOLUME"}},
                            {MakeNode(L"CONTROLPOINT", {{L"DATA", L"0"}, {L"POSITION", L"0"}}),
                             MakeNode(L"CONTROLPOINT", {{L"DATA", L"1"}, {L"POSITION", L"100"}})})}),
         MakeNode(L"CUE_ENTRY", {{L"NAME", L"MUSIC"}},
                  {MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", L"m"}})}),
                   MakeTextNode(L"MIXER", {L"LEVEL"})}),
         MakeNode(L"CUE_VARIABLE", {{L"NAME", L"C"}, {L"VAR_VALUE", L"100"}})}));
    // Two plays of one entry give two cues with the same wave "m", so the log alone cannot tell
    // them apart. That is why both volumes are read and the whole log is compared.
    const std::shared_ptr<Engine::ISoundCue> first = sound.PlayCue(L"MUSIC", 0.0f, {}, 0).lock();
    const std::shared_ptr<Engine::ISoundCue> second = sound.PlayCue(L"MUSIC", 0.0f, {}, 0).lock();
    const auto variable = sound.GetCueVariable(L"C").lock();
    sound.log.clear();

    // The control points span 0 to 100, so 25 gives a volume of 0.25, while the second cue stays
    // at the default of 100, volume 1.
    EXPECT_TRUE(variable->SetValueForCue(25.0f, first));
    EXPECT_FLOAT_EQ(first->GetMixVolume(), 0.25f);
    EXPECT_FLOAT_EQ(second->GetMixVolume(), 1.0f);
    // One mix, of the first cue's wave.
    EXPECT_EQ(sound.log, (std::vector<std::wstring>{L"m volume 0.25", L"m pitch 0"}));
}

TEST(LinearMultiInterpolation, FindsTheSegmentOfATime)
{
    Engine::LinearMultiInterpolation<float, float> path;
    // A path without points must still answer, with index 0.
    EXPECT_EQ(path.FindSegment(5.0f).index, 0u);
    // The arguments are a value and the time since the previous point. These three points put 0 at
    // time 0, 0 at time 1 and 10 at time 3, hence the total of 3.
    path.AppendPoint(0.0f, 0.0f);
    path.AppendPoint(0.0f, 1.0f);
    path.AppendPoint(10.0f, 2.0f);
    EXPECT_EQ(path.GetTotal(), 3.0f);

    // A time on an inner point belongs to the segment that starts there: 1.0 is index 1, fraction
    // 0. The last point starts no segment, so 3.0 and later times stay at index 1, fraction 1.
    struct {
        float time;
        std::size_t index;
        float fraction;
    } cases[] = {{0.0f, 0, 0.0f}, {0.5f, 0, 0.5f}, {1.0f, 1, 0.0f}, {2.0f, 1, 0.5f}, {3.0f, 1, 1.0f}, {9.0f, 1, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time);
        const auto segment = path.FindSegment(c.time);
        EXPECT_EQ(segment.index, c.index);
        EXPECT_FLOAT_EQ(segment.fraction, c.fraction);
    }
}

TEST(LinearMultiInterpolation, AdvanceReportsMovesAndEndsOnce)
{
    using Path = Engine::LinearMultiInterpolation<float, float>;
    Path path;
    // The value runs from 2 at time 0 to 6 at time 4, so one second in it is 3.
    path.AppendPoint(2.0f, 0.0f);
    path.AppendPoint(6.0f, 4.0f);
    path.SetPosition(0.0f);

    EXPECT_EQ(path.Advance(0.0f), Path::kChanged | Path::kAtStart); // positioned, so reported
    EXPECT_EQ(path.Advance(0.0f), 0u);
    EXPECT_EQ(path.Advance(1.0f), Path::kChanged);
    EXPECT_FLOAT_EQ(path.GetValue(), 3.0f);
    // 1 + 5 would be time 6, but the position stops at the end, time 4. The end is reported on
    // arrival only, so the next forward step returns 0.
    EXPECT_EQ(path.Advance(5.0f), Path::kChanged | Path::kAtEnd);
    EXPECT_FLOAT_EQ(path.GetValue(), 6.0f);
    EXPECT_EQ(path.Advance(1.0f), 0u);
    // Going back beyond the start stops at time 0 in the same way, with the value 2 again.
    EXPECT_EQ(path.Advance(-8.0f), Path::kChanged | Path::kAtStart);
    EXPECT_FLOAT_EQ(path.GetValue(), 2.0f);
}

} // namespace
