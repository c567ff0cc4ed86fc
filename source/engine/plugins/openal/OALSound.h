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
    // Nothing plays yet, so there is nothing to pause.
    void SetFocus(const bool&) override {}

private:
    [[maybe_unused]] Engine::MyEngine* m_engine;
    [[maybe_unused]] Engine::SoundBaseParams& m_baseParams;
};

} // namespace OpenAL
