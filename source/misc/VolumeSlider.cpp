/*
 * Ties one volume value to two outputs, a slider and a sound variable, either of which may be
 * missing. The constructor looks both up and applies the value; from then on the slider's signal
 * brings changes back through SetValueFromWidget.
 */
#include "misc/VolumeSlider.h"

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/IGlobalSoundVariable.h"
#include "engine/engine/sound/ISound.h"
#include "misc/OptionWindow.h"

namespace Misc {

template <class Profil>
VolumeSlider<Profil>::VolumeSlider(const std::wstring& variableName, const std::wstring& sliderName,
                                   const std::wstring& soundVariableName, float defaultValue)
    : ValueManager<float, Profil>(variableName, defaultValue)
{
    if (const auto slider = FindOptionWindow<Engine::GUISlider>(sliderName)) {
        m_slider = slider;
        slider->signalChanged.connect(this, &VolumeSlider::OnSliderChanged, SigSlot::kDefaultPriority);
    }
    try {
        m_soundVariable = Engine::MyEngine::Instance().GetSound()->GetGlobalVariable(soundVariableName);
    } catch (const Engine::error&) {
        // No sound back-end: the volume is kept and shown only.
    }
    // Comes last, since Apply reaches both outputs only through the pointers set above.
    this->Apply();
}

template <class Profil>
void VolumeSlider<Profil>::Apply()
{
    // Copied: the slider's answer may replace the value.
    const float value = this->GetValue();
    if (const auto slider = m_slider.lock())
        slider->SetValue(value);
    // Read again, so the sound gets what the slider made of the value: if it answers 105 with 100,
    // 100 is sent.
    if (const auto variable = m_soundVariable.lock())
        variable->SetValue(this->GetValue(), 0.0f, 0.0f);
}

template <class Profil>
int VolumeSlider<Profil>::OnSliderChanged(Engine::GUISlider&, float value)
{
    this->SetValueFromWidget(value);
    return 0;
}

template class VolumeSlider<BaseProfil>;

} // namespace Misc
