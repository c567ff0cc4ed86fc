#pragma once

#include "engine/engine/sound/ISound.h"

namespace Engine {
class MyEngine;
class SoundBaseParams;
} // namespace Engine

namespace OpenAL {

// The OpenAL sound back-end. Made by the back-end registration, started by the sound manager.
class OALSound final : public Engine::ISound {
public:
    OALSound(Engine::MyEngine* engine, Engine::SoundBaseParams& baseParams);

    // No device is opened yet in this build: fails, logged, and the sound manager lets the null
    // back-end stand in.
    bool Init() override;
    // Nothing plays yet: no cue or wave is found, and there is nothing to update or pause.
    void Update(const float&) override {}
    std::weak_ptr<Engine::ISoundCue> PlayCue(const std::wstring&, const float&, const Engine::SoundVector&,
                                             std::int32_t) override
    {
        return {};
    }
    std::weak_ptr<Engine::IWave> PlayWave(const std::wstring&, const float&, std::int32_t, std::int32_t) override
    {
        return {};
    }
    void PauseAll() override {}
    void ResumeAll() override {}
    void SetFocus(const bool&) override {}
    CueList GetAllCues() override { return {}; }

private:
    [[maybe_unused]] Engine::MyEngine* m_engine;
    [[maybe_unused]] Engine::SoundBaseParams& m_baseParams;
};

} // namespace OpenAL
