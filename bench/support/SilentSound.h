#pragma once
// A sound back-end for the sound model's benchmarks: its cues play their play lists as waves
// that only keep the gain and pitch a device's source would get, so what is measured is the
// model's mixing. A benchmark says how its cues are made (PlayCue).

#include <memory>
#include <string>
#include <utility>

#include "engine/engine/sound/ISound.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/engine/sound/ISoundCuePrefab.h"
#include "engine/engine/sound/ISoundCueWaveListToPlayEntry.h"
#include "engine/engine/sound/IWave.h"

namespace BenchSupport {

class SilentWave final : public Engine::IWave {
public:
    explicit SilentWave(Engine::ISound* sound)
        : Engine::IWave(L"wave", sound)
    {
    }

    float gain = 0.0f;
    float frequency = 0.0f;

protected:
    void pauseImpl(bool) override {}
    bool stopImpl() override { return true; }
    bool playImpl() override { return true; }
    void setVolumeImpl(float volume) override { gain = volume; }
    void setPitchImpl(float pitch) override { frequency = pitch; }
};

class SilentCue final : public Engine::ISoundCue {
public:
    SilentCue(Engine::ISound& sound, std::shared_ptr<const Engine::ISoundCuePrefab> prefab)
        : Engine::ISoundCue(sound, std::move(prefab))
    {
        AdvanceWave();
    }
    void SetVariable(const float&, const std::wstring&) override {}
    void SetPosition(const Engine::SoundVector&) override {}
    bool SelectNextWave() override
    {
        std::shared_ptr<Engine::ISoundCueWaveListToPlayEntry> entry;
        if (!GetPlayList().Next(entry))
            return false;
        SetCurrentWave(std::make_shared<SilentWave>(&GetSound()));
        return true;
    }
};

class SilentSound : public Engine::ISound {
public:
    explicit SilentSound(const std::wstring& name)
        : Engine::ISound(name, nullptr)
    {
    }

    void Update(const float& elapsed) override { UpdateGlobalVariables(elapsed); }
    bool Init() override { return true; }
    std::weak_ptr<Engine::IWave> PlayWave(const std::wstring&, const float&, std::int32_t, std::int32_t) override
    {
        return {};
    }
    void PauseAll() override {}
    void ResumeAll() override {}
    void SetFocus(const bool&) override {}
    CueList GetAllCues() override { return cues; }

    CueList cues;

protected:
    // A silent cue of the prefab, counted among the cues and mixed.
    std::shared_ptr<SilentCue> MakeCue(std::shared_ptr<const Engine::ISoundCuePrefab> prefab)
    {
        auto cue = std::make_shared<SilentCue>(*this, std::move(prefab));
        cues.push_back(cue);
        UpdateCueMixing(cue);
        return cue;
    }
};

} // namespace BenchSupport
