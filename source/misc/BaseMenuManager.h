#pragma once

#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

// What the game framework knows of the menus: the name of the active menu, the request to
// change it, and the signal that reports a change. The game's menu manager derives from it.
class BaseMenuManager {
public:
    BaseMenuManager() = default;
    virtual ~BaseMenuManager() = default;
    BaseMenuManager(const BaseMenuManager&) = delete;
    BaseMenuManager& operator=(const BaseMenuManager&) = delete;

    // Makes the menu of that name the active one; speed as the menus take it (negative: the
    // default speed, 0: at once). An unknown name changes nothing.
    virtual void SetActiveMenu(const std::wstring& name, const double& speed) = 0;
    // Empty while no menu is active.
    virtual std::wstring GetActiveMenuName() const = 0;

    // Emitted after every change of the active menu: the new menu's name first, then the old
    // one's (empty when none was active).
    SigSlot::signal2<const std::wstring&, const std::wstring&> SignalMenuChanged;
};

} // namespace Misc
