#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine::XML {
class Node;
}

namespace Misc {

// What the game framework knows of the menus: the active menu and the requests to change it,
// the signals that report changes and events, and the default speed of a change. The game's
// menu manager derives from it.
//
// Speed, as every menu change takes it: a positive value divides every delay and multiplies
// every blend speed, a negative value stands for the default speed, 0 makes the change
// immediate.
class BaseMenuManager {
public:
    BaseMenuManager() = default;
    virtual ~BaseMenuManager() = default;
    BaseMenuManager(const BaseMenuManager&) = delete;
    BaseMenuManager& operator=(const BaseMenuManager&) = delete;

    // Reads "THROW_GLOBAL_EVENTS" only; the menu manager reads its files its own way.
    virtual void Load(const Engine::XML::Node& node);
    // Nothing here.
    virtual void Update(double step);
    virtual bool HasMenu(const std::wstring& name) const = 0;
    // An unknown name changes nothing.
    virtual void SetActiveMenu(const std::wstring& name, const double& speed) = 0;
    // Empty while no menu is active.
    virtual std::wstring GetActiveMenuName() const = 0;
    // Activate or deactivate one menu without making it the active one.
    virtual void ActivateMenu(const std::wstring& name, const double& speed) = 0;
    virtual void DeactivateMenu(const std::wstring& name, const double& speed) = 0;
    // Walks the history by steps, passing over the names to skip; the active menu's name
    // afterwards.
    virtual std::wstring UndoLastActiveMenu(std::int32_t steps, std::vector<std::wstring> skipNames,
                                            const double& speed) = 0;
    // SignalMenuEvent, and the engine's event signal from "MENU_MANAGER" when global events
    // are on.
    virtual void ThrowEvent(const std::wstring& event);

    double GetDefaultSpeed() const { return m_defaultSpeed; }
    bool IsThrowingGlobalEvents() const { return m_globalEvents; }

    // Before the active menu changes: (new name, old name, allow); a slot that clears allow
    // vetoes the change.
    SigSlot::signal3<const std::wstring&, const std::wstring&, bool&> SignalMenuChangeRequest;
    // Emitted after every change of the active menu: the new menu's name first, then the old
    // one's (empty when none was active).
    SigSlot::signal2<const std::wstring&, const std::wstring&> SignalMenuChanged;
    SigSlot::signal1<const std::wstring&> SignalMenuEvent;
    // Before a menu action starts its children: (action name, allow).
    SigSlot::signal2<const std::wstring&, bool&> SignalActionStartRequest;

protected:
    double m_defaultSpeed = 1.0;
    bool m_globalEvents = false;
};

} // namespace Misc
