#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/input/IJoyInput.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputBaseParams.h"

namespace Engine {

// Holds the input plug-ins of each kind by name and selects one of each kind. Made with the
// null plug-ins selected; a real plug-in added later takes over from the null one. Plug-ins are
// added, removed and selected on the main thread while the engine starts and ends; Update runs
// in the input step, on the main thread or the input worker. Log: "Logs\Inputmanager.log".
class InputManager : public Object {
public:
    InputManager();
    ~InputManager() override;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // The "INPUT" node of the configuration, through the settings.
    bool Load(const XML::Node& node) override;
    void Save(XML::Node& node) const override;
    InputBaseParams& GetBaseParams() { return m_params; }

    // Selects the configured plug-ins (MOUSE_INPUT, KEY_INPUT, JOY_INPUT) and starts the
    // selected mouse, key and joystick plug-ins, each even when one before failed; true when
    // all three start, and then their names become the configured ones. Throws Engine::error
    // "No MouseInput Plugin attached!" ("No KeyInput ...", "No JoyInput ...") when nothing of a
    // kind is selected.
    bool Init();
    // The input step of every registered plug-in: mouse, key, then joystick plug-ins, each kind
    // in name order.
    void Update(const float& elapsed);

    // Registers the plug-in under its name; false for none. Selects it when nothing is selected,
    // and when the null plug-in is, also configures its name. A taken name throws Engine::error
    // "IMouseInput <name> already exists" and changes nothing.
    bool AddMouseInput(const std::shared_ptr<IMouseInput>& input);
    // Unregisters it; a selected one leaves nothing selected. False for none.
    bool RemoveMouseInput(const std::shared_ptr<IMouseInput>& input);
    // The selected one; throws Engine::error "No MouseInput assigned" when there is none.
    IMouseInput* GetMouseInput() const;
    std::shared_ptr<IMouseInput> FindMouseInput(const std::wstring& name) const;
    // Selects the registered plug-in of that name, without starting it; store also makes it the
    // configured one. False, keeping the selection, when there is none of that name.
    bool SetMouseInput(const std::wstring& name, const bool& store);

    bool AddKeyInput(const std::shared_ptr<IKeyInput>& input);
    bool RemoveKeyInput(const std::shared_ptr<IKeyInput>& input);
    IKeyInput* GetKeyInput() const;
    std::shared_ptr<IKeyInput> FindKeyInput(const std::wstring& name) const;
    bool SetKeyInput(const std::wstring& name, const bool& store);

    // Joystick plug-ins are never removed.
    bool AddJoyInput(const std::shared_ptr<IJoyInput>& input);
    IJoyInput* GetJoyInput() const;
    std::shared_ptr<IJoyInput> FindJoyInput(const std::wstring& name) const;
    bool SetJoyInput(const std::wstring& name, const bool& store);

    bool IsInitialised() const;

    // The plug-ins of one kind and the selected one.
    template <class T>
    struct Kind {
        std::map<std::wstring, std::shared_ptr<T>> inputs;
        std::shared_ptr<T> selected;
    };

private:
    void RebuildUpdateOrder();

    mutable std::recursive_mutex m_lock;
    Kind<IMouseInput> m_mouse;
    Kind<IKeyInput> m_key;
    Kind<IJoyInput> m_joy;
    InputBaseParams m_params;
    bool m_initialised = false;
    // What Update walks, replaced whenever a plug-in comes or goes so the step copies nothing.
    std::shared_ptr<const std::vector<std::shared_ptr<IInput>>> m_updateOrder;
};

} // namespace Engine
