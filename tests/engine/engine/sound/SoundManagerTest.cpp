#include "engine/engine/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundPlayAble.h"
#include "engine/engine/sound/NULLSound.h"
#include "engine/engine/sound/SoundBaseParams.h"
#include "support/ErrorOf.h"
#include "support/LogLines.h"

namespace {

// A back-end whose start succeeds or fails as the test chooses. Everything it doesn't override
// comes from the null back-end, so no device is needed, and the recorded calls show whether the
// manager reached this object or another one.
class FakeSound : public NullS::NULLSound {
public:
    FakeSound(const std::wstring& name, bool starts)
        : m_starts(starts)
    {
        // The null base brings its own name, so it is replaced here; the log lines name the
        // back-end by it.
        SetName(name);
    }

    bool Init() override
    {
        // Counted before the result is known, so a failed start counts as well.
        ++initCalls;
        return m_starts;
    }
    void SetFocus(const bool& hasFocus) override { focus.push_back(hasFocus); }

    int initCalls = 0;
    std::vector<bool> focus;

private:
    bool m_starts;
};

using TestSupport::ErrorOf;

// Lets the INF lines of detail 2 through while it lives.
class InfoDetail2 {
public:
    // The exchange sets the new level and returns the old one in one step, so the destructor can
    // put it back. The level is shared by the whole process and would otherwise leak into later
    // tests.
    InfoDetail2()
        : m_previous(Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).exchange(Engine::LogLevel::L1))
    {
    }
    ~InfoDetail2() { Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).store(m_previous); }

private:
    std::int32_t m_previous;
};

// An object that a back-end registers with the sound parameters.
class RecordedParams : public Engine::Object {
public:
    // The object's name is also the name of the child node it is loaded from and saved to.
    RecordedParams()
        : Engine::Object(L"OALSoundParams")
    {
    }
    bool Load(const Engine::XML::Node& node) override
    {
        node.GetAttribute(value, L"VALUE");
        return true;
    }
    void Save(Engine::XML::Node& node) const override
    {
        node.AddAttribute(Engine::XML::Attribute(L"VALUE", value));
    }

    std::wstring value;
};

} // namespace

TEST(SoundManager, StartsWithTheNullBackEndInstalled)
{
    // The manager installs the null back-end in its constructor, so the log level and the capture
    // must both be in place before it is created, or the line would be missed.
    InfoDetail2 detail2;
    Engine::LogCapture capture;
    Engine::SoundManager manager;

    EXPECT_EQ(manager.GetName(), L"SOUNDMANAGER");
    EXPECT_EQ(manager.GetSound()->GetName(), L"NULLSOUND");
    EXPECT_TRUE(manager.IsNullSoundInstalled());
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Engine::SoundManager::InstallSound NULLSOUND installed!"});
}

TEST(SoundManager, OnlyTheNullBackEndCanBeReplaced)
{
    Engine::SoundManager manager;
    auto first = std::make_shared<FakeSound>(L"OALSound", true);
    auto second = std::make_shared<FakeSound>(L"Other", true);
    InfoDetail2 detail2;
    // Opened after the manager exists, so its own NULLSOUND line isn't captured and only the
    // installs below can show up.
    Engine::LogCapture capture;

    // Null is refused even while the null back-end could still be replaced. The second back-end is
    // refused because the first one now holds the place. Neither refusal writes a line, so the
    // capture holds just one.
    EXPECT_FALSE(manager.InstallSound(nullptr));
    EXPECT_TRUE(manager.InstallSound(first));
    EXPECT_FALSE(manager.IsNullSoundInstalled());
    EXPECT_FALSE(manager.InstallSound(second));

    EXPECT_EQ(manager.GetSound(), first.get());
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Engine::SoundManager::InstallSound OALSound installed!"});
}

TEST(SoundManager, UninstallingLeavesNoBackEnd)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<FakeSound>(L"OALSound", true);
    auto stranger = std::make_shared<FakeSound>(L"Stranger", true);
    manager.InstallSound(sound);
    Engine::LogCapture capture;

    // Only the installed object itself can be uninstalled. Another back-end or null is refused and
    // leaves the installed one in place.
    EXPECT_FALSE(manager.UninstallSound(stranger));
    EXPECT_FALSE(manager.UninstallSound(nullptr));
    EXPECT_EQ(manager.GetSound(), sound.get());
    EXPECT_TRUE(manager.UninstallSound(sound));

    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Engine::SoundManager::UninstallSound OALSound uninstalled! -> No Sound assigned"});
    // After uninstalling, the manager doesn't return to the null back-end by itself: GetSound and
    // Init report an error, so callers get no null pointer to test for.
    EXPECT_EQ(ErrorOf([&] { manager.GetSound(); }), L"No Sound assigned");
    EXPECT_EQ(ErrorOf([&] { manager.Init(); }), L"No Sound Plugin attached!");
    // With none installed, a back-end may come again.
    EXPECT_TRUE(manager.InstallSound(stranger));
}

TEST(SoundManager, InitStartsTheInstalledBackEnd)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<FakeSound>(L"OALSound", true);
    manager.InstallSound(sound);

    EXPECT_TRUE(manager.Init());
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(sound->initCalls, 1);
    // The call goes through the manager and is recorded by the fake, which shows that GetSound
    // still returns the installed object after Init.
    manager.GetSound()->SetFocus(false);
    EXPECT_EQ(sound->focus, std::vector<bool>{false});
}

TEST(SoundManager, ABackEndThatCannotStartLeavesTheGameSilentOnTheNullBackEnd)
{
    Engine::SoundManager manager;
    auto sound = std::make_shared<FakeSound>(L"OALSound", false);
    manager.InstallSound(sound);
    Engine::LogCapture capture;

    EXPECT_TRUE(manager.Init());
    EXPECT_TRUE(manager.IsInitialised());
    ASSERT_NE(dynamic_cast<NullS::NULLSound*>(manager.GetSound()), nullptr);
    EXPECT_EQ(manager.GetSound()->GetName(), L"NULLSOUND");
    manager.GetSound()->SetFocus(true);
    EXPECT_TRUE(sound->focus.empty());
    EXPECT_EQ(TestSupport::LogMessages(capture),
              std::vector<std::wstring>{L"Engine::SoundManager::Init OALSound failed to start; NULLSOUND stands in, "
                                        L"the game runs silent"});
    // The stand-in shares the manager's volumes.
    manager.GetSound()->SetSoundVolume(12.0f);
    EXPECT_EQ(manager.GetBaseParams().GetSoundVolume(), 12.0f);

    // Releasing the back-end leaves no sound at all, the stand-in included.
    manager.UninstallSound(sound);
    EXPECT_EQ(ErrorOf([&] { manager.GetSound(); }), L"No Sound assigned");
    EXPECT_FALSE(manager.IsInitialised());
}

TEST(SoundBaseParams, LoadsTheSoundPartAndSavesItBack)
{
    Engine::SoundManager manager;
    // A reference into the manager, so the checks below see what manager.Load changes.
    Engine::SoundBaseParams& params = manager.GetBaseParams();
    EXPECT_FALSE(params.GetUse3D());
    EXPECT_EQ(params.GetSoundVolume(), 50.0f);
    EXPECT_EQ(params.GetMusicVolume(), 50.0f);

    // The engine loads the sound parameter file into the description.
    manager.GetSoundParams().AddAttribute(Engine::XML::Attribute(L"FILE_NAME", std::wstring(L"sounds.snd")));
    // SOUND_VOLUME is left out on purpose: it keeps its 50 while MUSIC_VOLUME changes to 30. The
    // config has no "SOUNDPARAMSFILE" child either, so the description set above survives the
    // load.
    Engine::XML::Node config(L"SOUND");
    config.AddAttribute(Engine::XML::Attribute(L"USE_3D", std::wstring(L"1")));
    config.AddAttribute(Engine::XML::Attribute(L"MUSIC_VOLUME", std::wstring(L"30")));
    EXPECT_TRUE(manager.Load(config));
    EXPECT_TRUE(params.GetUse3D());
    EXPECT_EQ(params.GetSoundVolume(), 50.0f);
    EXPECT_EQ(params.GetMusicVolume(), 30.0f);

    Engine::XML::Node saved(L"SOUND");
    manager.Save(saved);
    // The description is saved as a child node, whereas the 3D flag and the volumes become
    // attributes of the node itself.
    const Engine::XML::Node* file = saved.GetChild(L"SOUNDPARAMSFILE");
    ASSERT_NE(file, nullptr);
    std::wstring fileName;
    EXPECT_TRUE(file->GetAttribute(fileName, L"FILE_NAME"));
    EXPECT_EQ(fileName, L"sounds.snd");
    std::wstring use3D, soundVolume, musicVolume;
    EXPECT_TRUE(saved.GetAttribute(use3D, L"USE_3D"));
    EXPECT_TRUE(saved.GetAttribute(soundVolume, L"SOUND_VOLUME"));
    EXPECT_TRUE(saved.GetAttribute(musicVolume, L"MUSIC_VOLUME"));
    // The flag is written as 1 and whole volumes without decimals, so the saved text has the form
    // the loader reads.
    EXPECT_EQ(use3D + L" " + soundVolume + L" " + musicVolume, L"1 50 30");

    // A later "SOUNDPARAMSFILE" replaces the description.
    Engine::XML::Node other(L"SOUND");
    Engine::XML::Node otherFile(L"SOUNDPARAMSFILE");
    otherFile.AddAttribute(Engine::XML::Attribute(L"FILE_NAME", std::wstring(L"other.snd")));
    other.AddChild(otherFile);
    manager.Load(other);
    EXPECT_TRUE(manager.GetSoundParams().GetAttribute(fileName, L"FILE_NAME"));
    EXPECT_EQ(fileName, L"other.snd");
}

TEST(SoundBaseParams, RegisteredObjectsLoadFromTheirChildEvenWhenRegisteredLater)
{
    Engine::SoundBaseParams params;
    Engine::XML::Node config(L"SOUND");
    Engine::XML::Node child(L"OALSoundParams");
    child.AddAttribute(Engine::XML::Attribute(L"VALUE", std::wstring(L"kept")));
    config.AddChild(child);
    // Nothing is registered yet, so the child has no taker at this point. RegisterParams below
    // must still find it and load the object from it at once.
    params.Load(config);

    auto registered = std::make_shared<RecordedParams>();
    params.RegisterParams(registered);
    EXPECT_EQ(registered->value, L"kept");

    Engine::XML::Node saved(L"SOUND");
    params.Save(saved);
    ASSERT_NE(saved.GetChild(L"OALSoundParams"), nullptr);
    std::wstring value;
    EXPECT_TRUE(saved.GetChild(L"OALSoundParams")->GetAttribute(value, L"VALUE"));
    EXPECT_EQ(value, L"kept");
    // The empty description is not written.
    EXPECT_EQ(saved.GetChild(L"SOUNDPARAMSFILE"), nullptr);

    // From here on the object is no longer saved, and the child from the loaded config isn't
    // written back in its place.
    params.UnregisterParams(registered.get());
    Engine::XML::Node without(L"SOUND");
    params.Save(without);
    EXPECT_EQ(without.GetChild(L"OALSoundParams"), nullptr);
}

TEST(ISound, SetVolumeMovesBothVolumesToTheMean)
{
    // Without the both flag, the two volumes move by the same amount until their mean is the given
    // volume, which keeps their distance. For 20/40 the mean is 30, so 60 adds 30 to each and
    // gives 50/70; 40/80 already has the mean 60 and stays. With the flag, both become 60.
    struct {
        float volume;
        bool both;
        float sound, music;
        float expectedSound, expectedMusic;
    } cases[] = {
        {60.0f, false, 40.0f, 80.0f, 40.0f, 80.0f},
        {60.0f, false, 20.0f, 40.0f, 50.0f, 70.0f},
        {60.0f, true, 20.0f, 40.0f, 60.0f, 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << (c.both ? " both" : " mean") << " " << c.sound << "/" << c.music);
        NullS::NULLSound sound;
        sound.SetSoundVolume(c.sound);
        sound.SetMusicVolume(c.music);
        sound.SetVolume(c.volume, c.both);
        EXPECT_EQ(sound.GetSoundVolume(), c.expectedSound);
        EXPECT_EQ(sound.GetMusicVolume(), c.expectedMusic);
    }
}

TEST(ISound, GetVolumeByMode)
{
    NullS::NULLSound sound;
    sound.SetSoundVolume(20.0f);
    sound.SetMusicVolume(40.0f);
    // Mode 1 is the sound volume, 2 the music volume and 0 their mean: (20 + 40) / 2 = 30.
    EXPECT_EQ(sound.GetVolume(1), 20.0f);
    EXPECT_EQ(sound.GetVolume(2), 40.0f);
    EXPECT_EQ(sound.GetVolume(0), 30.0f);
}

TEST(NULLSound, PlaysNothingAndKeepsTheListener)
{
    NullS::NULLSound sound;
    EXPECT_TRUE(sound.Init());
    // The result is a weak pointer, so "nothing was played" shows as an expired one, which callers
    // must expect when they lock it.
    EXPECT_TRUE(sound.Play(L"MATCH", 0.0f).expired());
    EXPECT_TRUE(sound.PlayCue(L"MATCH", 0.0f, {}, 0).expired());
    EXPECT_TRUE(sound.GetAllCues().empty());

    Engine::ListenerParams listener;
    listener.Position = {1.0f, 2.0f, 3.0f};
    sound.SetListenerParams(listener);
    EXPECT_EQ(sound.GetListenerParams(), listener);
    EXPECT_EQ(Engine::ListenerParams().Target, (Engine::SoundVector{0.0f, 0.0f, 1.0f}));
}

TEST(ISound, OperationsWaitForTheLockHeldByAnotherThread)
{
    NullS::NULLSound sound;
    std::atomic<bool> done{false};
    // Taken before the thread starts, so the thread can't slip through its calls first.
    std::unique_lock held(sound.GetLock());
    std::thread caller([&] {
        sound.SetVolume(70.0f, true);
        sound.Play(L"KLICK", 0.0f);
        // Set after both calls, so it stays false as long as either of them waits. It is atomic
        // because the test reads it while the thread may be running.
        done = true;
    });
    // Gives the thread time to reach the lock. On a slow machine it may not get that far, but then
    // done is false as well, so the wait can't make the test fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    // Must come before the join: the thread needs this lock to finish, and joining first would
    // wait forever.
    held.unlock();
    caller.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(sound.GetSoundVolume(), 70.0f);
}
