#pragma once

#include <string>

#include "engine/engine/sound/ISoundPlayAble.h"

namespace Engine {

// One piece of sound data that a back-end plays, with a volume (1.0) and a pitch (0.0: the
// wave's own pitch). The setters keep the value and hand it to the back-end's primitive.
class IWave : public ISoundPlayAble {
public:
    void SetVolume(float volume)
    {
        m_volume = volume;
        setVolumeImpl(volume);
    }
    void SetPitch(float pitch)
    {
        m_pitch = pitch;
        setPitchImpl(pitch);
    }
    float GetVolume() const { return m_volume; }
    float GetPitch() const { return m_pitch; }

protected:
    IWave(const std::wstring& name, ISound* sound)
        : ISoundPlayAble(name, ISoundPlayableType::WAVE, sound)
    {
    }

    virtual void setVolumeImpl(float volume) = 0;
    virtual void setPitchImpl(float pitch) = 0;

private:
    float m_volume = 1.0f;
    float m_pitch = 0.0f;
};

} // namespace Engine
