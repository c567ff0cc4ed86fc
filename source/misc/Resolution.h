#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/rendering/DisplayMode.h"
#include "misc/ValueManager.h"

namespace Engine {
class GUISlider;
}

namespace Misc {

// The screen resolution the player picks: an index into the display's list of usable modes,
// shown by a slider whose label reads the mode's width, height and refresh rate. When the
// display's current mode is not in the list, the slider has one position more, standing for
// the current mode. The display itself is changed by the game when the player applies the
// options (GetSelectedDisplayMode). Without the slider the option does nothing.
template <class Profil>
class Resolution : public ValueManager<std::uint32_t, Profil> {
public:
    explicit Resolution(const std::wstring& sliderName);
    ~Resolution() override;

    // The label's text formatted with the selected mode, then the slider.
    void Apply() override;

    // The listed mode at the index, else the display's current mode.
    Engine::DisplayMode GetSelectedDisplayMode() const;

    // Slot of the slider's signalChanged: the nearest index. Returns 0.
    int OnSliderChanged(Engine::GUISlider& slider, float value);
    // Slot of the display's mode signal: the slider's range follows the list and the slider
    // moves to the current mode. Returns 0.
    int OnDisplayModeChanged(const Engine::DisplayModeFullscreen& mode);

private:
    std::weak_ptr<Engine::GUISlider> m_slider;
};

extern template class Resolution<BaseProfil>;

} // namespace Misc
