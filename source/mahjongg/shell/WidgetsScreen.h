#pragma once

#include <memory>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class GUIProgressbar;
class GUISlider;
class GUISystem;
}

namespace Mahjongg {

// The widgets screen's one piece of wiring until the menus come: its progress bar shows the
// slider's share of its range, at once when connected and then on every change.
class WidgetsScreen : public SigSlot::has_slots {
public:
    // Connects the slider "WIDGETS_SLIDER" to the bar "WIDGETS_PROGRESS" of the GUI system; false,
    // connecting nothing, when either is missing or of another kind.
    bool Connect(Engine::GUISystem& gui);
    ~WidgetsScreen() override;

    // Slot of the slider's signalChanged; returns 0 so the emission goes on.
    int onSliderChanged(Engine::GUISlider& slider, float value);

    // The bar's fraction for a slider value: its share of the slider's range, 0 for an empty
    // range.
    static float Fraction(const Engine::GUISlider& slider, float value);

private:
    // The bar is the GUI system's; it may go first.
    std::weak_ptr<Engine::GUIProgressbar> m_bar;
};

} // namespace Mahjongg
