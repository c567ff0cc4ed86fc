// What the OpenAL back-end plays, rendered through a loopback device.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "OALTestSupport.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/IWave.h"
#include "engine/plugins/openal/ALError.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALSoundCue.h"
#include "engine/plugins/openal/OALStreamWave.h"
#include "engine/plugins/openal/OALWave.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace {

using OALTest::CueEntry;
using OALTest::GlobalVariable;
using OALTest::Listen;
using OALTest::MakeNode;
using TestSupport::Sine;
using TestSupport::WavFile;

constexpr int kQuarterSecond = OALTest::kRate / 4;

// The optional settings, such as volume and pitch factors, come in through the last parameter; the
// name and the file are added to them.
Engine::XML::Node WaveEntry(const std::wstring& name, const std::wstring& file, OALTest::Attributes more = {})
{
    Engine::XML::Node entry = MakeNode(L"WAVE_ENTRY", more);
    entry.AddAttribute(Engine::XML::Attribute(L"NAME", name));
    entry.AddAttribute(Engine::XML::Attribute(L"FILE_NAME", file));
    return entry;
}

// Supplies two tones, 0.25 and 0.1 seconds long, to a back-end that plays into a loopback device.
// The files are added in the constructor, before a test loads its bank, because an entry whose
// file is missing gives no wave.
class OALPlaybackTest : public testing::Test, public OALTest::LoopbackFixture {
protected:
    OALPlaybackTest()
    {
        AddFile(L"match.wav", WavFile(Sine(0.25, 440.0, 0.5)));
        AddFile(L"short.wav", WavFile(Sine(0.1, 440.0, 0.5)));
    }

    // "MATCH" goes through a mixer that maps "SOUND_VOLUME" 0..100 onto the volume 0..1.
    void LoadMatch()
    {
        // A failed ASSERT_ leaves only this helper; the calling test runs on.
        ASSERT_TRUE(started);
        ASSERT_TRUE(sound->load(MakeNode(
            L"OPENAL_PARAMS", {},
            {OALTest::VolumeMixer(L"SOUND_MIXER", L"SOUND_VOLUME"),
             MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}},
                      {WaveEntry(L"match", L"match.wav"), CueEntry(L"MATCH", L"match", L"SFX", {L"SOUND_MIXER"})}),
             GlobalVariable(L"SOUND_VOLUME", L"100")})));
    }

    // Plays "MATCH" at the sound volume and renders half a second with updates.
    OALTest::Heard PlayMatch(float volume)
    {
        sound->SetSoundVolume(volume);
        // PlayCue returns a weak pointer, and the sound object keeps the cue alive. EXPECT_ is
        // used because ASSERT_ needs a function that returns void.
        EXPECT_FALSE(sound->PlayCue(L"MATCH", 0.0f, {}, 0).expired());
        // Twice the length of the wave, so that updates also run after its end and the finished
        // cue can be dropped.
        const OALTest::Heard heard = Listen(RenderWithUpdates(2 * kQuarterSecond, 1024, [] { return false; }));
        EXPECT_TRUE(sound->GetAllCues().empty()) << "the ended cue is dropped";
        return heard;
    }
};

TEST_F(OALPlaybackTest, MatchIsHeardForItsLengthAndFollowsTheSoundVolume)
{
    LoadMatch();

    const OALTest::Heard full = PlayMatch(100.0f);
    EXPECT_NEAR(full.Span(), kQuarterSecond, 32);
    EXPECT_LE(full.longestGap, 2) << "no more than a zero crossing";
    EXPECT_GT(full.peak, 3000);

    const OALTest::Heard half = PlayMatch(50.0f);
    // Half the volume means half the peak, give or take 2 percent of the full one: a full peak of
    // 5000 allows 2400 to 2600.
    EXPECT_NEAR(half.peak, full.peak / 2, full.peak / 50);
    EXPECT_NEAR(half.Span(), kQuarterSecond, 32);

    EXPECT_TRUE(PlayMatch(0.0f).Silent());
}

TEST_F(OALPlaybackTest, AfterTheWaveTheOutputIsSilent)
{
    LoadMatch();
    ASSERT_FALSE(sound->PlayCue(L"MATCH", 0.0f, {}, 0).expired());

    // The added delay lets the tail of the tone leave the mixer, so that none of it falls into the
    // stretch that must be silent.
    const OALTest::Heard sounding = Listen(Render(kQuarterSecond + OALTest::kMixerDelay));
    const OALTest::Heard after = Listen(Render(kQuarterSecond));

    EXPECT_FALSE(sounding.Silent());
    EXPECT_TRUE(after.Silent()) << "peak " << after.peak;
}

TEST_F(OALPlaybackTest, GainAndPitchTakeTheWaveSettings)
{
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}},
                  {WaveEntry(L"tuned", L"short.wav",
                             {{L"VOLUME_OFFSET", L"0"}, {L"VOLUME_MULTIPLIER", L"0.8"}, {L"PITCH_OFFSET", L"0.5"},
                              {L"PITCH_MULTIPLIER", L"2"}})})})));
    // A start time of -1 makes the wave without playing it. The cast gives access to its OpenAL
    // source.
    const auto wave = std::dynamic_pointer_cast<OpenAL::OALWave>(sound->PlayWave(L"tuned", -1.0f, 0, 0).lock());
    ASSERT_TRUE(wave);

    wave->SetVolume(0.5f);
    wave->SetPitch(0.0f);

    ALfloat gain = 0.0f;
    ALfloat pitch = 0.0f;
    alGetSourcef(wave->GetSource(), AL_GAIN, &gain);
    alGetSourcef(wave->GetSource(), AL_PITCH, &pitch);
    // The gain comes to (0.5 + 0) * 0.8 = 0.4. A pitch of 0 stands for the natural pitch 1, so the
    // source gets (1 + 0.5) * 2 = 3.
    EXPECT_FLOAT_EQ(gain, 0.4f);
    EXPECT_FLOAT_EQ(pitch, 3.0f);
}

TEST_F(OALPlaybackTest, PlayAndStopFailWhenOpenALRefusesAndTheFlagsStay)
{
    ASSERT_TRUE(sound->load(
        MakeNode(L"OPENAL_PARAMS", {}, {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}}, {WaveEntry(L"short", L"short.wav")})})));
    // One wave is sounding and one has only been made, so Stop and Play are each tried from a
    // state in which they would normally succeed.
    const auto playing = sound->PlayWave(L"short", 0.0f, 0, 0).lock();
    const auto fresh = sound->PlayWave(L"short", -1.0f, 0, 0).lock();
    ASSERT_TRUE(playing && fresh);
    // The sources vanish behind the waves' backs.
    for (const auto& wave : {playing, fresh}) {
        // Once its source is deleted, the wave holds a stale name, and OpenAL answers later calls
        // on it with AL_INVALID_NAME, which is 0xA001 or 40961 in decimal.
        const ALuint source = std::static_pointer_cast<OpenAL::OALWave>(wave)->GetSource();
        alDeleteSources(1, &source);
    }

    // Capturing starts only now, so the lines hold nothing from loading; the two refused calls
    // must add one line each.
    Engine::LogCapture capture;

    EXPECT_FALSE(fresh->Play(0.0f));
    // A refused Play leaves the wave as it was made, neither playing nor stopped.
    EXPECT_FALSE(fresh->IsPlaying());
    EXPECT_FALSE(fresh->IsStopped());

    EXPECT_FALSE(playing->Stop());
    EXPECT_TRUE(playing->IsRunning());

    const std::vector<std::wstring> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(L" ERR 0  OpenAL::OALWave::playImpl OpenAL Error occured: AL_INVALID_NAME Nr: 40961"),
              std::wstring::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(L"OpenAL::OALWave::stopImpl OpenAL Error occured: AL_INVALID_NAME Nr: 40961"),
              std::wstring::npos)
        << lines[1];
}

// 0xA006 lies just past the last known code and gets the fallback text. EXPECT_STREQ compares the
// characters, where EXPECT_EQ would compare pointers.
TEST(ALError, Names)
{
    struct {
        std::int32_t error;
        const wchar_t* name;
    } cases[] = {
        {0, L"AL_NO_ERROR"},          {0xA001, L"AL_INVALID_NAME"},      {0xA002, L"AL_INVALID_ENUM"},
        {0xA003, L"AL_INVALID_VALUE"}, {0xA004, L"AL_INVALID_OPERATION"}, {0xA005, L"AL_OUT_OF_MEMORY"},
        {0xA006, L"no such error code"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OpenAL::ALErrorName(c.error), c.name);
}

TEST_F(OALPlaybackTest, ACueWithoutAWaveToPlayIsStoppedAsItIsMade)
{
    // There are four ways to have nothing to play: no bank named, an unknown bank, an unknown
    // wave, and endless looping without a bank. The last would never stop if a failed start simply
    // moved on to the next round.
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}},
                  {WaveEntry(L"short", L"short.wav"), CueEntry(L"NO_BANK", L"short", L""),
                   CueEntry(L"OTHER_BANK", L"short", L"NONE"), CueEntry(L"NO_WAVE", L"missing", L"SFX"),
                   CueEntry(L"ENDLESS_NO_BANK", L"short", L"", {}, {{L"LOOP", L"-1"}})})})));
    for (const wchar_t* name : {L"NO_BANK", L"OTHER_BANK", L"NO_WAVE", L"ENDLESS_NO_BANK"}) {
        SCOPED_TRACE(testing::Message() << name);
        const auto cue = sound->PlayCue(name, 0.0f, {}, 0).lock();
        ASSERT_TRUE(cue);
        EXPECT_TRUE(cue->IsStopped());
        EXPECT_FALSE(cue->GetCurrentWave());
    }
    // The stopped cues still belong to the sound object; the update is what removes them.
    sound->Update(0.0f);
    EXPECT_TRUE(sound->GetAllCues().empty());
}

TEST_F(OALPlaybackTest, ACuePlaysItsWavesOneAfterTheOtherAndStopsOnce)
{
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}},
                  {WaveEntry(L"short", L"short.wav"), CueEntry(L"TWICE", L"short", L"SFX", {}, {{L"LOOP", L"2"}})})})));
    const auto cue = sound->PlayCue(L"TWICE", 0.0f, {}, 0).lock();
    ASSERT_TRUE(cue);
    OALTest::StopCounter stops;
    // The counter has to watch before anything is rendered, or the one stop could pass unseen.
    stops.Watch(*cue);

    // Rendering ends at the first stop, with one second as the limit in case none comes.
    const std::vector<std::int16_t> left =
        RenderWithUpdates(OALTest::kRate, 512, [&] { return stops.count > 0; });
    // Further updates would bring out a second stop notification if there were one.
    RenderWithUpdates(4096, 512, [] { return false; });

    EXPECT_EQ(stops.count, 1);
    // At a rate of 44100, two plays of 0.1 seconds are 8820 frames and the limit below is 7938; a
    // single play has about 4410 and fails.
    int audible = 0;
    for (const std::int16_t sample : left)
        audible += std::abs(sample) > OALTest::kAudible ? 1 : 0;
    // Two tenths of a second of tone, less the quiet samples near its zero crossings.
    EXPECT_GT(audible, 2 * OALTest::kRate / 10 * 9 / 10);
}

TEST_F(OALPlaybackTest, PlaysFromAnotherThreadMeetTheUpdate)
{
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}}, {WaveEntry(L"short", L"short.wav"), CueEntry(L"C", L"short", L"SFX")})})));
    std::atomic<bool> done{false};
    // The locals are captured by reference, so the thread must be joined before they go. No
    // ASSERT_ may stand between here and the join, since destroying a thread that is still
    // joinable calls std::terminate.
    std::thread player([&] {
        for (int i = 0; i < 100; ++i)
            sound->PlayCue(L"C", 0.0f, {}, 0);
        done = true;
    });
    int peak = 0;
    // At least one pass runs, even if the player has already finished. The short steps of 256
    // frames give updates and new cues many chances to meet.
    do {
        peak = std::max(peak, Listen(RenderWithUpdates(256, 256, [] { return false; })).peak);
    } while (!done);
    player.join();
    // The player may get the lock only late; whatever it started is heard by now.
    peak = std::max(peak, Listen(RenderWithUpdates(OALTest::kRate / 2, 1024, [] { return false; })).peak);

    EXPECT_GT(peak, OALTest::kAudible);
    // Half a second of updates is five times the length of the wave, so the cues have ended and
    // left both the sound object and the bank's list of active waves.
    EXPECT_TRUE(sound->GetAllCues().empty());
    EXPECT_TRUE(sound->GetWavebank(L"SFX")->GetActiveWaves().empty());
}

TEST_F(OALPlaybackTest, ACueMovesTheSourceOfItsWave)
{
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}}, {WaveEntry(L"short", L"short.wav"), CueEntry(L"C", L"short", L"SFX")})})));
    // With a start time of -1 the cue already has its wave but does not play it, so the new
    // position must reach the source before playback.
    const auto cue = std::dynamic_pointer_cast<OpenAL::OALSoundCue>(sound->PlayCue(L"C", -1.0f, {}, 0).lock());
    ASSERT_TRUE(cue);

    cue->SetPosition({1.0f, 2.0f, 3.0f});

    const auto wave = std::dynamic_pointer_cast<OpenAL::OALWave>(cue->GetCurrentWave());
    ASSERT_TRUE(wave);
    ALfloat position[3] = {0, 0, 0};
    alGetSource3f(wave->GetSource(), AL_POSITION, &position[0], &position[1], &position[2]);
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[1], 2.0f);
    EXPECT_EQ(position[2], 3.0f);
    EXPECT_EQ(cue->GetPlacement().Position, (Engine::SoundVector{1.0f, 2.0f, 3.0f}));
}

TEST_F(OALPlaybackTest, BankEntriesByFileNameAndKind)
{
    // One byte is enough for the streamed entries: their waves exist although the file holds
    // nothing to decode, while an empty file gives no wave. "broken.wav" has only the first four
    // bytes of a wave file and cannot be read.
    AddFile(L"MUSIC.MP3", {0xFF});
    AddFile(L"x.mp3.wav", {0xFF});
    AddFile(L"stream.bin", {0xFF});
    AddFile(L"empty.mp3", {});
    AddFile(L"broken.wav", {'R', 'I', 'F', 'F'});
    // As "MUSIC.MP3" and "x.mp3.wav" show, ".mp3" in the file name makes an entry streamed, in
    // capitals or before another ending too; STREAM_WAVE_ENTRY needs no such name. Of the two
    // entries called "both", the WAVE_ENTRY that comes first is kept.
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(
            L"WAVE_BANK", {{L"NAME", L"SFX"}, {L"AUTO_CREATE_CUES", L"1"}},
            {MakeNode(L"DEFAULT_CUE", {{L"NAME", L"AUTO"}},
                      {MakeNode(L"WAVES_TO_PLAY", {}, {MakeNode(L"WAVE", {{L"WAVE", L"placeholder"}})})}),
             WaveEntry(L"wav", L"short.wav"),
             WaveEntry(L"upper", L"MUSIC.MP3"), WaveEntry(L"inside", L"x.mp3.wav"),
             MakeNode(L"STREAM_WAVE_ENTRY", {{L"NAME", L"any"}, {L"FILE_NAME", L"stream.bin"}}),
             WaveEntry(L"empty", L"empty.mp3"), WaveEntry(L"broken", L"broken.wav"),
             WaveEntry(L"missing", L"missing.wav"), WaveEntry(L"both", L"short.wav"),
             MakeNode(L"STREAM_WAVE_ENTRY", {{L"NAME", L"both"}, {L"FILE_NAME", L"stream.bin"}}),
             CueEntry(L"wav", L"upper", L"SFX")})})));
    const std::shared_ptr<OpenAL::OALWavebank> bank = sound->GetWavebank(L"SFX");
    ASSERT_TRUE(bank);

    struct {
        const wchar_t* wave;
        bool exists;
        bool streamed;
    } cases[] = {
        {L"wav", true, false},     {L"upper", true, true},    {L"inside", true, true},   {L"any", true, true},
        {L"both", true, false},    {L"empty", false, false},  {L"broken", false, false}, {L"missing", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wave);
        EXPECT_EQ(bank->HasWave(c.wave), c.exists);
        EXPECT_EQ(bank->HasCue(c.wave), c.exists) << "an automatic cue for every wave read";
        if (!c.exists)
            continue;
        const auto wave = sound->PlayWave(c.wave, -1.0f, 0, 0).lock();
        if (c.streamed) {
            // These files hold no sound: a stream is still made (and ends once played).
            EXPECT_TRUE(std::dynamic_pointer_cast<OpenAL::OALStreamWave>(wave));
        } else {
            ASSERT_TRUE(wave);
            EXPECT_FALSE(std::dynamic_pointer_cast<OpenAL::OALStreamWave>(wave));
        }
    }
    // The "CUE_ENTRY" named like a wave replaces that wave's automatic cue.
    const auto cue = sound->PlayCue(L"wav", -1.0f, {}, 0).lock();
    ASSERT_TRUE(cue && cue->GetCurrentWave());
    // The name tells the two cues apart, since the automatic one would play "wav".
    EXPECT_EQ(cue->GetCurrentWave()->GetName(), L"upper");
}

TEST_F(OALPlaybackTest, WithoutADefaultCueNoCueIsMadeForTheWaves)
{
    // The attribute alone creates nothing: automatic cues need a DEFAULT_CUE in the bank, and this
    // one has none.
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {MakeNode(L"WAVE_BANK", {{L"NAME", L"SFX"}, {L"AUTO_CREATE_CUES", L"1"}}, {WaveEntry(L"wav", L"short.wav")})})));

    EXPECT_TRUE(sound->GetWavebank(L"SFX")->HasWave(L"wav"));
    EXPECT_FALSE(sound->GetWavebank(L"SFX")->HasCue(L"wav"));
}

} // namespace
