#pragma once

#include <memory>
#include <string>

#include "misc/ValueManager.h"

namespace Engine {
class DisplayModeFullscreen;
class GUICheckBoxButton;
}

namespace Misc {

// Fullscreen or window, as the player picks it in a check box that follows the display's current
// state. The display itself is changed by the game when the player applies the options. Without
// the check box the option keeps its default.
template <class Profil>
class FullscreenWindow : public ValueManager<bool, Profil> {
public:
    FullscreenWindow(const std::wstring& variableName, const std::wstring& checkBoxName);
    ~FullscreenWindow() override;

    // The check box shows the value.
    void Apply() override;

    // Slot of the display's mode signal: the box and the value take the mode's state. Returns 0.
    int OnDisplayModeChanged(const Engine::DisplayModeFullscreen& mode);

private:
    std::weak_ptr<Engine::GUICheckBoxButton> m_box;
};

extern template class FullscreenWindow<BaseProfil>;

} // namespace Misc
