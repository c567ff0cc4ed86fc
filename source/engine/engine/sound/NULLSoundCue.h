#pragma once

#include <memory>
#include <utility>

#include "engine/engine/sound/ISoundCue.h"

namespace NullS {

// A cue of the null back-end: starts and stops without a wave and never gets one.
class NULLSoundCue final : public Engine::ISoundCue {
public:
    NULLSoundCue(Engine::ISound& sound, std::shared_ptr<const Engine::ISoundCuePrefab> prefab)
        : Engine::ISoundCue(sound, std::move(prefab))
    {
    }

    void SetVariable(const float&, const std::wstring&) override {}
    void SetPosition(const Engine::SoundVector&) override {}
    bool SelectNextWave() override { return false; }

protected:
    void pauseImpl(bool) override {}
    bool stopImpl() override { return true; }
    bool playImpl() override { return true; }
};

} // namespace NullS
