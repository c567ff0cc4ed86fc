/*
 * Drives cues through a recording back-end and compares its log of wave calls and the cue's own
 * signals with what is expected. A cue plays its waves one at a time: Play starts the first, a
 * finished wave brings on the next, and the end of the last one stops the cue. State changes of a
 * wave pass up to the cue, while mix values pass down through the cue's template and mixer. Tests
 * that check signals attach their log before calling Play, so that it catches the start.
 */
#include "engine/engine/sound/ISoundCue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/sound/ICueSoundVariable.h"
#include "engine/engine/sound/IWave.h"
#include "engine/engine/sound/RecordingSound.h"

namespace {

using Lines = std::vector<std::wstring>;
using SoundTest::MakeNode;
using SoundTest::MakeTextNode;

// Writes every signal of a cue.
Engine::XML::Node OneWave(const std::wstring& wave)
{
    // One step of a cue's wave list; an entry with two of these plays two waves in turn.
    return MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", wave}})});
}

// Lines of the log that are play, stop and pause calls.
Lines StateCalls(const Lines& log)
{
    Lines calls;
    for (const std::wstring& line : log) {
        if (line.find(L" volume ") == std::wstring::npos && line.find(L" pitch ") == std::wstring::npos)
            calls.push_back(line);
    }
    return calls;
}

class CueTest : public testing::Test {
protected:
    CueTest()
    {
        // TWO runs through its list twice, EMPTY has no waves, and SHAPED alters the mix on its
        // way to the wave.
        sound.LoadList(MakeNode(
            L"OPENAL_PARAMS", {},
            {MakeNode(L"CUE_ENTRY", {{L"NAME", L"TWO"}, {L"LOOP", L"2"}}, {OneWave(L"a"), OneWave(L"b")}),
             MakeNode(L"CUE_ENTRY", {{L"NAME", L"EMPTY"}}),
             MakeNode(L"CUE_ENTRY",
                      {{L"NAME", L"SHAPED"},
                       {L"VOLUME_OFFSET", L"0.1"},
                       {L"VOLUME_MULTIPLIER", L"2"},
                       {L"PITCH_OFFSET", L"0.5"},
                       {L"PITCH_MULTIPLIER", L"3"}},
                      {OneWave(L"s")})}));
    }

    std::shared_ptr<SoundTest::RecordingCue> Play(const std::wstring& name)
    {
        // With these arguments the cue is made but not started, which lets a test attach its log
        // and call Play itself.
        sound.PlayCue(name, -1.0f, {}, 0);
        return sound.Cue(name);
    }

    SoundTest::RecordingSound sound;
};

TEST_F(CueTest, PlaysItsWavesOneAfterTheOtherAndStopsAfterTheLast)
{
    const auto cue = Play(L"TWO");
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->GetType(), Engine::ISoundPlayableType::CUE);
    SoundTest::SignalLog signals(*cue);

    EXPECT_TRUE(cue->Play(0.0f));
    // Four waves play in all, two passes of two, so three finishes leave the last one running. The
    // newest wave is at the back and has to be looked up afresh for each finish.
    for (int i = 0; i < 3; ++i)
        sound.waves.back()->Finish();

    EXPECT_EQ(StateCalls(sound.log), (Lines{L"a play", L"b play", L"a play", L"b play"}));
    EXPECT_EQ(signals.lines, Lines{L"Started 0"});
    sound.waves.back()->Finish();
    EXPECT_EQ(signals.lines, (Lines{L"Started 0", L"Stopped 0"}));
    EXPECT_TRUE(cue->IsStopped());
    EXPECT_EQ(cue->GetPaused(), 1);
    EXPECT_FALSE(cue->IsPlaying());
}

TEST_F(CueTest, StopPauseAndResumeReachTheWaveAndAreReportedOnce)
{
    const auto cue = Play(L"TWO");
    SoundTest::SignalLog signals(*cue);
    cue->Play(0.0f);
    cue->Pause(true);
    cue->Pause(false);
    EXPECT_TRUE(cue->Stop());

    EXPECT_EQ(StateCalls(sound.log), (Lines{L"a play", L"a pause", L"a resume", L"a stop"}));
    EXPECT_EQ(signals.lines, (Lines{L"Started 0", L"Paused 0", L"Resumed 0", L"Stopped 0"}));
    // The stop was the cue's own: it does not go on to the next wave.
    EXPECT_EQ(sound.waves.size(), 1u);
}

TEST_F(CueTest, FollowsItsWavesStateChangesFromTheDevice)
{
    const auto cue = Play(L"TWO");
    SoundTest::SignalLog signals(*cue);
    cue->Play(0.0f);
    const auto wave = sound.waves.back();
    // The device reports the same pause twice, but only the change becomes a signal.
    wave->DevicePause(true);
    wave->DevicePause(true);
    wave->DevicePause(false);

    EXPECT_EQ(signals.lines, (Lines{L"Started 0", L"Paused 0", L"Resumed 0"}));
    EXPECT_TRUE(cue->IsRunning());
}

TEST_F(CueTest, ACueWithoutWavesNeverPlays)
{
    const auto cue = Play(L"EMPTY");
    SoundTest::SignalLog signals(*cue);
    EXPECT_EQ(cue->GetCurrentWave(), nullptr);
    EXPECT_FALSE(cue->Play(0.0f));
    EXPECT_FALSE(cue->AdvanceWave());
    cue->Pause(true);
    EXPECT_TRUE(signals.lines.empty());
    EXPECT_TRUE(sound.log.empty());
}

TEST_F(CueTest, TheMixReachesEachWaveThroughTheTemplatesOffsetsAndMultipliers)
{
    const auto cue = Play(L"SHAPED");
    sound.log.clear();
    // The offset comes first, then the multiplier: volume (0.5 + 0.1) * 2 = 1.2 and pitch (0.1 +
    // 0.5) * 3 = 1.8. The cue keeps the mix values as given; only the wave gets the results.
    cue->ApplyMix(0.5f, 0.1f);
    EXPECT_EQ(cue->GetMixVolume(), 0.5f);
    EXPECT_EQ(cue->GetMixPitch(), 0.1f);
    EXPECT_EQ(sound.log, (Lines{L"s volume 1.2", L"s pitch 1.8"}));
    const std::shared_ptr<Engine::IWave> wave = cue->GetCurrentWave();
    EXPECT_FLOAT_EQ(wave->GetVolume(), 1.2f);
    EXPECT_FLOAT_EQ(wave->GetPitch(), 1.8f);
}

// A cue variable read by a mixer that the cue's template names.
class CueVariableTest : public testing::Test {
protected:
    CueVariableTest()
    {
        // The two control points make a straight line from 0 to 1, so the mixer passes the
        // variable's value on unchanged and the volume in the log can be read as that value.
        sound.LoadList(MakeNode(
            L"OPENAL_PARAMS", {},
            {MakeNode(L"MIXER", {{L"NAME", L"M"}},
                      {MakeNode(L"VARIABLES", {{L"VARIABLE", L"INTENSITY"}, {L"CALC_LENGTH_BY_POSITION", L"1"}},
                                {MakeNode(L"CONTROLPOINT", {{L"DATA", L"0"}, {L"POSITION", L"0"}}),
                                 MakeNode(L"CONTROLPOINT", {{L"DATA", L"1"}, {L"POSITION", L"1"}})})}),
             MakeNode(L"CUE_ENTRY", {{L"NAME", L"C"}}, {OneWave(L"w"), MakeTextNode(L"MIXER", {L"M"})}),
             MakeNode(L"CUE_VARIABLE", {{L"NAME", L"INTENSITY"}, {L"INIT_VALUE", L"0.25"}})}));
        sound.PlayCue(L"C", -1.0f, {}, 0);
        cue = sound.Cue(L"C");
        variable = sound.GetCueVariable(L"INTENSITY").lock();
        // Drops what making the cue logged, so that each test sees only its own mix.
        sound.log.clear();
    }

    SoundTest::RecordingSound sound;
    std::shared_ptr<SoundTest::RecordingCue> cue;
    std::shared_ptr<Engine::ICueSoundVariable> variable;
};

TEST_F(CueVariableTest, AStoreThatComesBackThroughTheBackEndIsMadeOnceAndMixedOnce)
{
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetValueForCue(cue.get()), 0.25f);

    EXPECT_TRUE(variable->SetValueForCue(0.75f, cue));

    // The store reaches the cue once. When it comes back to the variable it must change nothing,
    // or the two would keep calling each other.
    EXPECT_EQ(cue->setVariableCalls, 1);
    EXPECT_EQ(cue->GetVariableValue(L"INTENSITY"), 0.75f);
    EXPECT_EQ(cue->GetVariableValue(variable->GetID()), 0.75f);
    EXPECT_EQ(variable->GetValueForCue(cue.get()), 0.75f);
    EXPECT_EQ(sound.log, (Lines{L"w volume 0.75", L"w pitch 0"}));
}

TEST_F(CueVariableTest, TheBackEndsSetVariableStoresOnceAndMixesOnce)
{
    cue->SetVariable(0.5f, L"INTENSITY");

    // The test's own call plus the one that the store sends back to the cue; it ends there, with a
    // single mix.
    EXPECT_EQ(cue->setVariableCalls, 2);
    EXPECT_EQ(cue->GetVariableValue(variable->GetID()), 0.5f);
    EXPECT_EQ(sound.log, (Lines{L"w volume 0.5", L"w pitch 0"}));
}

} // namespace
