#pragma once

#include <memory>

#include "engine/engine/sound/ISound.h"

namespace Engine {
class ISoundCuePrefab;
}

namespace NullS {

// The back-end that plays nothing, "NULLSOUND": installed until a real one replaces it, and
// standing in for one that cannot start, so the game runs silent. Its cues and waves are made
// and dropped at once; volumes, the listener and the sound model work as in every back-end.
class NULLSound : public Engine::ISound {
public:
    explicit NULLSound(Engine::SoundBaseParams* params = nullptr);
    ~NULLSound() override;

    void Update(const float&) override {}
    bool Init() override { return true; }
    // A cue of the default template, whatever the name; nothing keeps it, so the pointer has
    // expired when the caller gets it.
    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring& name, const float& delay,
                                             const Engine::SoundVector& position, std::int32_t option) override;
    // A "NULLWave", expired in the same way.
    std::weak_ptr<Engine::IWave> PlayWave(const std::wstring& name, const float& delay, std::int32_t waveOption,
                                          std::int32_t option) override;
    void PauseAll() override {}
    void ResumeAll() override {}
    void SetFocus(const bool&) override {}
    CueList GetAllCues() override { return {}; }

private:
    std::shared_ptr<Engine::ISoundCuePrefab> m_defaultPrefab;
};

} // namespace NullS
