#include "mahjongg/shell/WidgetsScreen.h"

#include <cmath>

#include "engine/engine/gui/GUIProgressbar.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/gui/GUISystem.h"

namespace Mahjongg {

WidgetsScreen::~WidgetsScreen()
{
    // The slot reads the bar pointer: no slider may reach it once destruction began.
    disconnect_all();
}

bool WidgetsScreen::Connect(Engine::GUISystem& gui)
{
    const auto slider = std::dynamic_pointer_cast<Engine::GUISlider>(gui.FindWindow(L"WIDGETS_SLIDER"));
    const auto bar = std::dynamic_pointer_cast<Engine::GUIProgressbar>(gui.FindWindow(L"WIDGETS_PROGRESS"));
    if (!slider || !bar)
        return false;
    m_bar = bar;
    bar->SetPercent(Fraction(*slider, slider->GetValue()), true);
    slider->signalChanged.connect(this, &WidgetsScreen::onSliderChanged, 0x7FFFFFFFu);
    return true;
}

int WidgetsScreen::onSliderChanged(Engine::GUISlider& slider, float value)
{
    if (const std::shared_ptr<Engine::GUIProgressbar> bar = m_bar.lock())
        bar->SetPercent(Fraction(slider, value), false);
    return 0;
}

float WidgetsScreen::Fraction(const Engine::GUISlider& slider, float value)
{
    const float fraction = (value - slider.GetMinValue()) / (slider.GetMaxValue() - slider.GetMinValue());
    return std::isfinite(fraction) ? fraction : 0.0f;
}

} // namespace Mahjongg
