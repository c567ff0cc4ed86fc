#include "misc/Resolution.h"

#include <vector>

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/gui/GUISlider.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "misc/OptionWindow.h"

namespace Misc {
namespace {

// The display's usable modes, and the current mode with its index among them (-1: not listed).
struct DisplayModes {
    std::vector<Engine::DisplayMode> listed;
    Engine::DisplayMode current;
    std::int32_t index = -1;
};

DisplayModes ReadModes(const Engine::Display& display)
{
    DisplayModes modes;
    modes.listed = display.GetDisplayModes();
    if (!display.GetCurrentModeIndex(modes.current, modes.index))
        modes.index = -1;
    return modes;
}

std::uint32_t NearestIndex(float position)
{
    return position > 0.0f ? static_cast<std::uint32_t>(position + 0.5f) : 0u;
}

} // namespace

template <class Profil>
Resolution<Profil>::Resolution(const std::wstring& sliderName)
    : ValueManager<std::uint32_t, Profil>(L"RESOLUTION", 0)
{
    const auto slider = FindOptionWindow<Engine::GUISlider>(sliderName);
    if (!slider)
        return;
    m_slider = slider;
    slider->signalChanged.connect(this, &Resolution::OnSliderChanged, SigSlot::kDefaultPriority);
    if (Engine::Display* display = FindEnginePart(&Engine::MyEngine::GetDisplay)) {
        display->ModeChangedSignal.connect(this, &Resolution::OnDisplayModeChanged, SigSlot::kDefaultPriority);
        OnDisplayModeChanged(display->GetCurrentMode());
    }
}

template <class Profil>
Resolution<Profil>::~Resolution()
{
    // The display outlives the option only while the engine runs; the slot reads the slider.
    this->disconnect_all();
}

template <class Profil>
int Resolution<Profil>::OnSliderChanged(Engine::GUISlider&, float value)
{
    this->SetValueFromWidget(NearestIndex(value));
    return 0;
}

template <class Profil>
int Resolution<Profil>::OnDisplayModeChanged(const Engine::DisplayModeFullscreen&)
{
    // The mode changes on the main thread, while the loops may be at the slider.
    const OptionWindowsLock frame;
    const auto slider = m_slider.lock();
    Engine::Display* display = FindEnginePart(&Engine::MyEngine::GetDisplay);
    if (!slider || display == nullptr)
        return 0;
    const DisplayModes modes = ReadModes(*display);
    const auto count = static_cast<float>(modes.listed.size());
    // Not listed: one position past the list stands for the current mode.
    const float maximum = modes.index >= 0 ? count - 1.0f : count;
    const float position = modes.index >= 0 ? static_cast<float>(modes.index) : count;
    slider->SetMaxValue(maximum);
    if (slider->GetValue() > maximum)
        slider->SetValue(maximum);
    else
        slider->PositionSlider();
    slider->SetValue(position);
    // A slider that stood there already did not signal: the value follows it here.
    this->SetValueQuietly(NearestIndex(slider->GetValue()));
    Apply();
    return 0;
}

template <class Profil>
Engine::DisplayMode Resolution<Profil>::GetSelectedDisplayMode() const
{
    Engine::DisplayMode mode(1024, 768, Engine::TextureFormat::UNKNOWN, 0.0);
    if (Engine::Display* display = FindEnginePart(&Engine::MyEngine::GetDisplay)) {
        const DisplayModes modes = ReadModes(*display);
        mode = this->GetValue() < modes.listed.size() ? modes.listed[this->GetValue()] : modes.current;
    }
    return mode;
}

template <class Profil>
void Resolution<Profil>::Apply()
{
    const auto slider = m_slider.lock();
    if (!slider)
        return;
    const Engine::DisplayMode mode = GetSelectedDisplayMode();
    const Engine::GUIWindow::Ptr label = slider->GetLabelWindow();
    if (label && label->GetActualState().Options().GetCanChangeText(0)) {
        Engine::GUIText& text = label->GetText();
        try {
            if (const auto format = Engine::MyEngine::Instance().GetTextManager()->GetText(text.GetTextId()))
                text.SetText(format->Format(mode.width, mode.height, mode.refreshRate), false);
        } catch (const Engine::error&) {
            // No text manager: the label keeps its text.
        }
    }
    slider->SetValue(static_cast<float>(this->GetValue()));
}

template class Resolution<BaseProfil>;

} // namespace Misc
