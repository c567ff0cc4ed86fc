#pragma once

#include "engine/engine/sound/IWave.h"

namespace NullS {

// A wave of the null back-end, "NULLWave": starts and stops without a sound.
class NULLWave final : public Engine::IWave {
public:
    explicit NULLWave(Engine::ISound* sound = nullptr)
        : Engine::IWave(L"NULLWave", sound)
    {
    }

protected:
    void pauseImpl(bool) override {}
    bool stopImpl() override { return true; }
    bool playImpl() override { return true; }
    void setVolumeImpl(float) override {}
    void setPitchImpl(float) override {}
};

} // namespace NullS
