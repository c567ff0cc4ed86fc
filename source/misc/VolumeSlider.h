#pragma once

#include <memory>
#include <string>

#include "misc/ValueManager.h"

namespace Engine {
class GUISlider;
class IGlobalSoundVariable;
}

namespace Misc {

// A volume from 0 to 100: shown and set by a slider, and given at once to a global variable of
// the sound back-end ("SOUND_VOLUME", "MUSIC_VOLUME"), which the mixers read. Applied at
// construction.
template <class Profil>
class VolumeSlider : public ValueManager<float, Profil> {
public:
    VolumeSlider(const std::wstring& variableName, const std::wstring& sliderName, const std::wstring& soundVariableName,
                 float defaultValue);

    // The slider (which clamps and snaps it) and the sound variable, when they exist.
    void Apply() override;

    // Slot of the slider's signalChanged. Returns 0.
    int OnSliderChanged(Engine::GUISlider& slider, float value);

private:
    // The GUI system's and the sound back-end's; either may go first.
    std::weak_ptr<Engine::GUISlider> m_slider;
    std::weak_ptr<Engine::IGlobalSoundVariable> m_soundVariable;
};

extern template class VolumeSlider<BaseProfil>;

} // namespace Misc
