/*
 * Keeps a boolean option, a check box and the display's mode in step. The box's state at
 * construction becomes the first value, later box and mode changes arrive through signals, and
 * Apply writes the value back to the box. The box is held weakly, so updates skip it once it is
 * gone.
 */
#include "misc/FullscreenWindow.h"

#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUICheckBoxButton.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/resources/MyEngine.h"
#include "misc/OptionWindow.h"

namespace Misc {

template <class Profil>
FullscreenWindow<Profil>::FullscreenWindow(const std::wstring& variableName, const std::wstring& checkBoxName)
    : ValueManager<bool, Profil>(variableName, true)
{
    const auto box = FindOptionWindow<Engine::GUICheckBoxButton>(checkBoxName);
    if (!box)
        return;
    m_box = box;
    this->SetValueQuietly(box->IsChecked());
    box->signalChanged.connect(this, &FullscreenWindow::OnCheckBoxChanged, SigSlot::kDefaultPriority);
    // Without a display the box keeps its state.
    if (Engine::Display* display = FindEnginePart(&Engine::MyEngine::GetDisplay)) {
        display->ModeChangedSignal.connect(this, &FullscreenWindow::OnDisplayModeChanged, SigSlot::kDefaultPriority);
        // Comes after the box's signal is connected, so that a differing display mode can reach
        // the value through that slot; otherwise the Apply below would put the old value back into
        // the box.
        box->SetChecked(display->GetCurrentMode().fullscreen);
    }
    Apply();
}

template <class Profil>
FullscreenWindow<Profil>::~FullscreenWindow()
{
    this->disconnect_all();
}

template <class Profil>
int FullscreenWindow<Profil>::OnDisplayModeChanged(const Engine::DisplayModeFullscreen& mode)
{
    // The mode changes on the main thread, while the loops may be at the box.
    const OptionWindowsLock frame;
    if (const auto box = m_box.lock())
        box->SetChecked(mode.fullscreen);
    Apply();
    return 0;
}

template <class Profil>
void FullscreenWindow<Profil>::Apply()
{
    if (const auto box = m_box.lock())
        box->SetChecked(this->GetValue());
}

template class FullscreenWindow<BaseProfil>;

} // namespace Misc
