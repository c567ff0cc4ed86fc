/*
 * Checks the OpenAL back end from start to teardown: starting, loading sound lists, finding and
 * playing cues, volumes, the listener, pausing and its ties to the sound manager. Many tests build
 * a list of XML nodes in memory, load it into a back end on a loopback device and play by name, so
 * sound is produced only when a test renders it. The play calls hand back weak pointers, and an
 * expired one means that nothing was made. Init has to come before load, because loading needs a
 * context.
 */
#include "engine/plugins/openal/OALSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OALTestSupport.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/IWave.h"
#include "engine/engine/sound/SoundManager.h"
#include "engine/plugins/openal/OALSoundCue.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace {

using OALTest::CueEntry;
using OALTest::GlobalVariable;
using OALTest::MakeNode;
using TestSupport::Sine;
using TestSupport::WavFile;

// The line that holds the text, or empty.
std::wstring LineWith(const Engine::LogCapture& capture, const std::wstring& text)
{
    for (const std::wstring& line : capture.Lines()) {
        if (line.find(text) != std::wstring::npos)
            return line;
    }
    return {};
}

// A variable that does not exist reads as NaN, which equals nothing, itself included. A missing
// name therefore fails its EXPECT_EQ instead of passing as 0, a value the focus check really
// expects.
float Variable(OpenAL::OALSound& sound, const std::wstring& name)
{
    const auto variable = sound.GetGlobalVariable(name).lock();
    return variable ? variable->GetValue() : std::nanf("");
}

// A short tone every bank of these tests can play.
TestSupport::Bytes Beep()
{
    return WavFile(Sine(0.05, 440.0, 0.5));
}

Engine::XML::Node Bank(const std::wstring& name, std::initializer_list<Engine::XML::Node> children)
{
    Engine::XML::Node bank = MakeNode(L"WAVE_BANK", {{L"NAME", name}}, children);
    return bank;
}

Engine::XML::Node BeepEntry()
{
    return MakeNode(L"WAVE_ENTRY", {{L"NAME", L"beep"}, {L"FILE_NAME", L"beep.wav"}});
}

class OALSoundTest : public testing::Test, public OALTest::LoopbackFixture {
protected:
    OALSoundTest() { AddFile(L"beep.wav", Beep()); }
};

TEST_F(OALSoundTest, ASoundListWithoutOpenALParamsLeavesAWorkingBackEndWithoutBanks)
{
    // This list parses and has a child, but not OPENAL_PARAMS, so the first case gets past reading
    // the file and fails only at the lookup.
    AddFile(L"empty.snd", Engine::XML::NodeFile::ToBytes(MakeNode(L"SOUNDLIST", {}, {MakeNode(L"SOMETHING")}), false));
    struct {
        const char* what;
        Engine::XML::Node description;
    } cases[] = {
        {"a list without OPENAL_PARAMS", MakeNode(L"SOUNDPARAMS", {{L"FILE_NAME", L"empty.snd"}})},
        {"a missing list", MakeNode(L"SOUNDPARAMS", {{L"FILE_NAME", L"missing.snd"}})},
        {"a description that names no file", MakeNode(L"SOUNDPARAMS")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::SoundBaseParams baseParams;
        baseParams.GetSoundParams() = c.description;
        auto backEnd = std::make_shared<OpenAL::OALSound>(nullptr, baseParams);
        backEnd->UseLoopbackDevice(OALTest::kRate);
        Engine::LogCapture capture;

        EXPECT_TRUE(backEnd->Init());

        const std::wstring line = LineWith(capture, L"OpenAL::OALSound::Init OPENAL_PARAMS not found!");
        EXPECT_NE(line.find(L" WAR "), std::wstring::npos) << line;
        EXPECT_FALSE(LineWith(capture, L"OpenAL::OALSound::Init OALSound Initialized!").empty());
        // No bank was loaded, so both names lead nowhere although beep.wav exists: a wave is found
        // through its bank entry, not through its file.
        EXPECT_TRUE(backEnd->PlayCue(L"MATCH", 0.0f, {}, 0).expired());
        EXPECT_TRUE(backEnd->PlayWave(L"beep", 0.0f, 0, 0).expired());
        EXPECT_EQ(backEnd->GetDefaultWavebank(), nullptr);
    }
}

TEST_F(OALSoundTest, InitReadsTheListTheSoundParametersName)
{
    const Engine::XML::Node list = MakeNode(
        L"SOUNDLIST", {},
        {MakeNode(L"OPENAL_PARAMS", {}, {Bank(L"SFX", {BeepEntry(), CueEntry(L"MATCH", L"beep", L"SFX")})})});
    AddFile(L"sounds.snd", Engine::XML::NodeFile::ToBytes(list, false));
    Engine::SoundBaseParams baseParams;
    baseParams.GetSoundParams() = MakeNode(L"SOUNDPARAMS", {{L"FILE_NAME", L"sounds.snd"}});
    auto backEnd = std::make_shared<OpenAL::OALSound>(nullptr, baseParams);
    backEnd->UseLoopbackDevice(OALTest::kRate);

    ASSERT_TRUE(backEnd->Init());
    ASSERT_TRUE(backEnd->Init()) << "a second start does nothing";

    const std::shared_ptr<Engine::ISoundCue> cue = backEnd->PlayCue(L"MATCH", 0.0f, {}, 0).lock();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->GetName(), L"MATCH");
    EXPECT_TRUE(cue->IsRunning());
    EXPECT_EQ(backEnd->GetWavebank(L"SFX"), backEnd->GetDefaultWavebank());
    EXPECT_EQ(backEnd->GetAllCues().size(), 1u);
}

TEST_F(OALSoundTest, LoadNeedsAContext)
{
    Engine::SoundBaseParams baseParams;
    // Made but never initialised, so load has no context to work in and must refuse by itself,
    // with a false result and a logged reason.
    OpenAL::OALSound unstarted(nullptr, baseParams);
    Engine::LogCapture capture;

    EXPECT_FALSE(unstarted.load(MakeNode(L"OPENAL_PARAMS")));

    EXPECT_FALSE(LineWith(capture, L"OpenAL::OALSound::load no OpenAL Context found!").empty());
}

TEST(OALSoundDevice, WithoutADeviceTheSoundManagerRunsSilentOnTheNullBackEnd)
{
    Engine::SoundManager manager;
    auto backEnd = std::make_shared<OpenAL::OALSound>(nullptr, manager.GetBaseParams());
    // A device that cannot be opened makes the back end's own Init fail. The manager's Init still
    // returns true, because the manager puts the null back end in its place.
    backEnd->SelectDevice("Verdalune: no such device");
    manager.InstallSound(backEnd);
    Engine::LogCapture capture;

    EXPECT_TRUE(manager.Init());

    EXPECT_EQ(manager.GetSound()->GetName(), L"NULLSOUND");
    const std::wstring line = LineWith(capture, L"OpenAL::OALSound::Init alcOpenDevice Failed!");
    // The first ten characters hold the category padded with blanks, here five letters and five
    // spaces. If no line was found, substr on the empty string gives an empty string, and the
    // check fails without throwing.
    EXPECT_EQ(line.substr(0, 10), L"SOUND     ");
    EXPECT_NE(line.find(L" ERR "), std::wstring::npos) << line;
}

// The device opened ahead on another thread (as while the window starts) is silent until Init,
// which reports it once and reads the list; a failure ahead leaves Init to try and report.
TEST_F(OALSoundTest, ADeviceOpenedAheadIsReportedAndCompletedByInit)
{
    const Engine::XML::Node list = MakeNode(
        L"SOUNDLIST", {},
        {MakeNode(L"OPENAL_PARAMS", {}, {Bank(L"SFX", {BeepEntry(), CueEntry(L"MATCH", L"beep", L"SFX")})})});
    AddFile(L"sounds.snd", Engine::XML::NodeFile::ToBytes(list, false));
    for (const bool deviceExists : {true, false}) {
        SCOPED_TRACE(deviceExists);
        Engine::SoundManager manager;
        manager.GetBaseParams().GetSoundParams() = MakeNode(L"SOUNDPARAMS", {{L"FILE_NAME", L"sounds.snd"}});
        auto backEnd = std::make_shared<OpenAL::OALSound>(nullptr, manager.GetBaseParams());
        if (deviceExists)
            backEnd->UseLoopbackDevice(OALTest::kRate);
        else
            backEnd->SelectDevice("Verdalune: no such device");
        manager.InstallSound(backEnd);
        Engine::LogCapture capture;

        // Joined at once, so the early open runs on another thread but never beside Init or the
        // reads of the log. The change of thread is tested, not a race.
        std::thread([&manager] { manager.PrepareInit(); }).join();
        EXPECT_TRUE(LineWith(capture, L"OpenAL::OALSound").empty());

        ASSERT_TRUE(manager.Init());
        const std::wstring report = deviceExists ? L"OALSound Initialized!" : L"alcOpenDevice Failed!";
        std::size_t reports = 0;
        for (const std::wstring& line : capture.Lines())
            reports += line.find(report) != std::wstring::npos;
        EXPECT_EQ(reports, 1u);
        EXPECT_EQ(manager.GetSound()->GetName(), deviceExists ? L"OALSound" : L"NULLSOUND");
        // One check serves both rounds: with a device the cue exists and true meets true; without
        // one the null back end gives an expired pointer and false meets false.
        EXPECT_EQ(!manager.GetSound()->PlayCue(L"MATCH", 0.0f, {}, 0).expired(), deviceExists);
    }
}

TEST(OALSoundDevice, OnTheNullDriverACuePlaysAndEndsInRealTime)
{
    Engine::SoundManager manager;
    auto backEnd = std::make_shared<OpenAL::OALSound>(nullptr, manager.GetBaseParams());
    manager.InstallSound(backEnd);
    // There is no fixture here to supply files, so the test registers its own file system. The
    // registry is shared by the whole process, which is why the same pointer is removed at the
    // end; otherwise later tests could still find this beep.wav.
    auto files = CoreTest::MemoryFileSystem::Make(-1000, {{L"beep.wav", Beep()}});
    Engine::FileSystems::Instance().Add(files);
    ASSERT_TRUE(manager.Init());
    ASSERT_EQ(manager.GetSound(), backEnd.get()) << "ALSOFT_DRIVERS=null gives a device";
    ASSERT_TRUE(backEnd->load(MakeNode(L"OPENAL_PARAMS", {}, {Bank(L"SFX", {BeepEntry(), CueEntry(L"KLICK", L"beep", L"SFX")})})));

    const std::shared_ptr<Engine::ISoundCue> cue = backEnd->PlayCue(L"KLICK", 0.0f, {}, 0).lock();
    ASSERT_TRUE(cue);
    EXPECT_TRUE(cue->IsRunning());
    // The 50 ms tone ends on the device's own clock; the update finds it ended and drops it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline turns a cue that never ends into a failed check after five seconds instead of a
    // hang. Each pass sleeps 20 ms and passes the matching 0.02 s to Update.
    while (!cue->IsStopped() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        backEnd->Update(0.02f);
    }
    EXPECT_TRUE(cue->IsStopped());
    EXPECT_TRUE(backEnd->GetAllCues().empty());
    Engine::FileSystems::Instance().Remove(files);
    manager.UninstallSound(backEnd);
}

TEST_F(OALSoundTest, TheFirstBankOfANameStays)
{
    Engine::LogCapture capture;
    // A repeated name does not make load fail. The second SFX is dropped whole, not merged into
    // the first, so its cue SECOND cannot be found afterwards.
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {Bank(L"SFX", {BeepEntry(), CueEntry(L"FIRST", L"beep", L"SFX")}),
         Bank(L"SFX", {BeepEntry(), CueEntry(L"SECOND", L"beep", L"SFX")})})));

    EXPECT_FALSE(LineWith(capture, L"OpenAL::OALSound::load OALWavebank SFX already exists! SKIP loading").empty());
    EXPECT_FALSE(sound->PlayCue(L"FIRST", -1.0f, {}, 0).expired());
    EXPECT_TRUE(sound->PlayCue(L"SECOND", -1.0f, {}, 0).expired());
}

TEST_F(OALSoundTest, CuesComeFromTheDefaultBankFirstThenFromBanksByName)
{
    // "Z" is made first, "A" sorts first; both hold the cue "BOTH", "A" and "M" hold "OTHERS".
    const auto list = [](const std::wstring& defaultBank) {
        Engine::XML::Node node =
            MakeNode(L"OPENAL_PARAMS", {},
                     {Bank(L"Z", {BeepEntry(), CueEntry(L"BOTH", L"beep", L"Z")}),
                      Bank(L"M", {BeepEntry(), CueEntry(L"OTHERS", L"beep", L"M")}),
                      Bank(L"A", {BeepEntry(), CueEntry(L"BOTH", L"beep", L"A"), CueEntry(L"OTHERS", L"beep", L"A")})});
        if (!defaultBank.empty())
            node.AddAttribute(Engine::XML::Attribute(L"DEFAULT_WAVEBANK", defaultBank));
        return node;
    };
    // BOTH is in Z and A. Without a usable default Z wins, being made first, although A sorts
    // before it; with A named, A wins. OTHERS is not in Z, so the search goes on by name and meets
    // A before M, although M was made earlier.
    struct {
        const char* what;
        std::wstring defaultBank, cue, expectedBank;
    } cases[] = {
        {"no default: the first bank made", L"", L"BOTH", L"Z"},
        {"a default that names no bank", L"NONE", L"BOTH", L"Z"},
        {"the named default", L"A", L"BOTH", L"A"},
        {"not in the default: the first bank by name", L"", L"OTHERS", L"A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::SoundBaseParams baseParams;
        // A fresh back end for each case keeps the banks of an earlier case from winning as
        // duplicates. The cue below is declared later and so released first, while the back end
        // still lives.
        OpenAL::OALSound backEnd(nullptr, baseParams);
        backEnd.UseLoopbackDevice(OALTest::kRate);
        ASSERT_TRUE(backEnd.Init());
        ASSERT_TRUE(backEnd.load(list(c.defaultBank)));

        const auto cue = std::dynamic_pointer_cast<OpenAL::OALSoundCue>(backEnd.PlayCue(c.cue, -1.0f, {}, 0).lock());

        ASSERT_TRUE(cue);
        EXPECT_EQ(cue->GetBank().GetName(), c.expectedBank);
    }
}

TEST_F(OALSoundTest, VolumesAndFocusSetTheirGlobalVariables)
{
    // Set before load, when no variable exists yet. The variables start at 0, 0 and 50, which the
    // next three checks do not expect, so 30, 40 and 100 show that load applied the stored state.
    // MUSIC_VOLUME_VARIABLE sends the music volume to the variable named MUSIC.
    params.SetSoundVolume(30.0f);
    params.SetMusicVolume(40.0f);
    ASSERT_TRUE(sound->load(MakeNode(L"OPENAL_PARAMS", {{L"MUSIC_VOLUME_VARIABLE", L"MUSIC"}},
                                     {GlobalVariable(L"SOUND_VOLUME", L"0"), GlobalVariable(L"MUSIC", L"0"),
                                      GlobalVariable(L"SOUND_FOCUS", L"50")})));
    // The list applies the stored volumes and the focus (no engine: focused).
    EXPECT_EQ(Variable(*sound, L"SOUND_VOLUME"), 30.0f);
    EXPECT_EQ(Variable(*sound, L"MUSIC"), 40.0f);
    EXPECT_EQ(Variable(*sound, L"SOUND_FOCUS"), 100.0f);

    sound->SetSoundVolume(70.0f);
    sound->SetMusicVolume(20.0f);
    EXPECT_EQ(Variable(*sound, L"SOUND_VOLUME"), 70.0f);
    EXPECT_EQ(Variable(*sound, L"MUSIC"), 20.0f);
    EXPECT_EQ(params.GetSoundVolume(), 70.0f);
    EXPECT_EQ(params.GetMusicVolume(), 20.0f);

    sound->SetFocus(false);
    EXPECT_EQ(Variable(*sound, L"SOUND_FOCUS"), 0.0f);
    sound->SetFocus(true);
    EXPECT_EQ(Variable(*sound, L"SOUND_FOCUS"), 100.0f);
}

TEST_F(OALSoundTest, TheListenerLooksAtItsTargetAndKeepsItsLastValidView)
{
    using Vector = Engine::SoundVector;
    // The cases share one back end and run in order: the last three expect the view left by the
    // third, so moving or inserting a case can change what they must expect. The third looks from
    // (1, 2, 3) to (4, 2, 3), a step of (3, 0, 0) that is scaled to (1, 0, 0). In the second, the
    // up vector (0, 2, 0.5) loses its part along z and becomes (0, 2, 0), then (0, 1, 0).
    struct {
        const char* what;
        Engine::ListenerParams params;
        Vector at, up;
    } cases[] = {
        {"looking along z", {{0, 0, 0}, {0, 0, 5}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 1}, {0, 1, 0}},
        {"an up that leans is straightened", {{0, 0, 0}, {0, 0, 5}, {0, 2, 0.5f}, {0, 0, 0}}, {0, 0, 1}, {0, 1, 0}},
        {"looking along x", {{1, 2, 3}, {4, 2, 3}, {0, 1, 0}, {0, 0, 0}}, {1, 0, 0}, {0, 1, 0}},
        {"the target at the position keeps the last view", {{4, 2, 3}, {4, 2, 3}, {0, 1, 0}, {0, 0, 0}}, {1, 0, 0},
         {0, 1, 0}},
        {"an up along the view keeps the last view", {{0, 0, 0}, {0, 0, 5}, {0, 0, 1}, {0, 0, 0}}, {1, 0, 0},
         {0, 1, 0}},
        {"no number keeps the last view", {{0, 0, 0}, {std::nanf(""), 0, 5}, {0, 1, 0}, {0, 0, 0}}, {1, 0, 0},
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sound->SetListenerParams(c.params);
        const OpenAL::OALSound::ListenerState state = sound->GetListenerState();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(state.at[i], c.at[i], 1e-6f);
            EXPECT_NEAR(state.up[i], c.up[i], 1e-6f);
            EXPECT_FALSE(std::isnan(state.position[i]));
        }
        sound->Update(0.0f);
        ALfloat position[3] = {-1, -1, -1};
        alGetListener3f(AL_POSITION, &position[0], &position[1], &position[2]);
        // OpenAL packs the orientation as six floats, the looking direction first and then up.
        // These comparisons are exact because the update passes the state's numbers on unchanged,
        // while the tolerance above leaves room for rounding in the scaling.
        ALfloat orientation[6] = {};
        alGetListenerfv(AL_ORIENTATION, orientation);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(position[i], state.position[i]) << "the update gives OpenAL the listener";
            EXPECT_EQ(orientation[i], state.at[i]);
            EXPECT_EQ(orientation[i + 3], state.up[i]);
        }
    }
}

TEST_F(OALSoundTest, AnUpdateGivesOpenALTheListenerOnlyWhenItChanged)
{
    sound->SetListenerParams({{1, 2, 3}, {1, 2, 8}, {0, 1, 0}, {0, 0, 0}});
    sound->Update(0.0f);
    // Set behind the back-end's back: an update with nothing changed leaves it.
    alListener3f(AL_POSITION, 7.0f, 7.0f, 7.0f);
    sound->Update(0.0f);
    ALfloat position[3] = {};
    alGetListener3f(AL_POSITION, &position[0], &position[1], &position[2]);
    EXPECT_EQ(position[0], 7.0f);

    // Both views look along z, by (0, 0, 5) and (0, 0, 3), so the direction is (0, 0, 1) each
    // time. The changed position alone has to make the update write to OpenAL.
    sound->SetListenerParams({{4, 5, 6}, {4, 5, 9}, {0, 1, 0}, {0, 0, 0}});
    sound->Update(0.0f);
    alGetListener3f(AL_POSITION, &position[0], &position[1], &position[2]);
    EXPECT_EQ(position[0], 4.0f);
    EXPECT_EQ(position[1], 5.0f);
    EXPECT_EQ(position[2], 6.0f);
}

TEST_F(OALSoundTest, PauseAllAndResumeAllReachEveryActiveWave)
{
    // Two seconds outlast the frames rendered here, so silence can only come from the pause and
    // not from the end of the tone.
    AddFile(L"long.wav", WavFile(Sine(2.0, 440.0, 0.5)));
    ASSERT_TRUE(sound->load(MakeNode(
        L"OPENAL_PARAMS", {},
        {Bank(L"SFX", {MakeNode(L"WAVE_ENTRY", {{L"NAME", L"long"}, {L"FILE_NAME", L"long.wav"}}),
                       CueEntry(L"LONG", L"long", L"SFX")})})));
    const auto cue = sound->PlayCue(L"LONG", 0.0f, {}, 0).lock();
    const auto wave = sound->PlayWave(L"long", 0.0f, 0, 0).lock();
    ASSERT_TRUE(cue && wave);
    Render(4410);

    sound->PauseAll();
    EXPECT_GT(wave->GetPaused(), 0);
    EXPECT_GT(cue->GetPaused(), 0) << "the cue follows its wave";
    Render(OALTest::kMixerDelay);
    EXPECT_TRUE(OALTest::Listen(Render(4410)).Silent());
    // An update must not take a paused source for an ended one; if it did, the cue would be
    // stopped and ResumeAll could not bring it back.
    sound->Update(0.1f);
    EXPECT_FALSE(cue->IsStopped());

    sound->ResumeAll();
    EXPECT_TRUE(wave->IsRunning());
    EXPECT_TRUE(cue->IsRunning());
    EXPECT_FALSE(OALTest::Listen(Render(4410)).Silent());
}

TEST(OALSoundLifetime, ABackEndThatOutlivesItsManagerLetsGoOfTheManagersParameters)
{
    std::shared_ptr<OpenAL::OALSound> kept;
    {
        Engine::SoundManager manager;
        kept = std::make_shared<OpenAL::OALSound>(nullptr, manager.GetBaseParams());
        manager.InstallSound(kept);
        manager.GetBaseParams().SetSoundVolume(35.0f);
        Engine::XML::Node saved(L"SOUND");
        manager.Save(saved);
        EXPECT_NE(saved.GetChild(L"OALSoundParams"), nullptr) << "registered while the manager holds it";
    }
    // The manager and its parameters are destroyed by now, so these calls must work on something
    // the back end owns: it keeps the 35 set through the manager, then takes 45. The reset at the
    // end runs the destructor under the same condition.
    EXPECT_EQ(kept->GetSoundVolume(), 35.0f);
    kept->SetSoundVolume(45.0f);
    EXPECT_EQ(kept->GetSoundVolume(), 45.0f);
    kept.reset();
}

TEST(OALSoundLifetime, UninstallingTheBackEndUnregistersItsParameters)
{
    Engine::SoundManager manager;
    auto backEnd = std::make_shared<OpenAL::OALSound>(nullptr, manager.GetBaseParams());
    manager.InstallSound(backEnd);

    // The local pointer keeps the back end alive past this call, so the node is missing from the
    // saved settings because of the uninstall and not because of the destructor.
    ASSERT_TRUE(manager.UninstallSound(backEnd));

    Engine::XML::Node saved(L"SOUND");
    manager.Save(saved);
    EXPECT_EQ(saved.GetChild(L"OALSoundParams"), nullptr);
}

} // namespace
