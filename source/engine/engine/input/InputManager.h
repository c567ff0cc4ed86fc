#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/input/IJoyInput.h"
#include "engine/engine/input/IKeyInput.h"
#include "engine/engine/input/IMouseInput.h"
#include "engine/engine/input/InputBaseParams.h"
#include "engine/engine/input/internal/PluginRegistry.h"

namespace Engine {

// Holds the input plug-ins by name and one selected key, mouse and joystick plug-in. The
// joystick selection starts with the null plug-in, which stays registered.
class InputManager : public Object {
public:
    InputManager();
    ~InputManager() override;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Reads the input settings from an "INPUT" node.
    bool Load(const XML::Node& node) override;
    // Writes the input settings into the "INPUT" node of the configuration.
    void Save(XML::Node& node) const override;
    InputBaseParams& GetBaseParams() { return m_params; }

    // Starts the selected mouse, key and joystick plug-ins; true when all three start. Throws
    // Engine::error "No MouseInput Plugin attached!", "No KeyInput Plugin attached!" or
    // "No JoyInput Plugin attached!" for a missing one, before starting any.
    bool Init();
    // The input step of every registered plug-in.
    void Update(const float& step);

    // Registers the plug-in under its name and selects it when nothing, or only the null
    // plug-in, is selected. A name that is taken throws Engine::error.
    void AddKeyInput(const std::shared_ptr<IKeyInput>& plugin);
    void AddMouseInput(const std::shared_ptr<IMouseInput>& plugin);
    void AddJoyInput(const std::shared_ptr<IJoyInput>& plugin);
    // Unregisters the plug-in; a selected key or mouse plug-in leaves nothing selected, a
    // selected joystick plug-in gives way to the null one.
    void RemoveKeyInput(const std::shared_ptr<IKeyInput>& plugin);
    void RemoveMouseInput(const std::shared_ptr<IMouseInput>& plugin);
    void RemoveJoyInput(const std::shared_ptr<IJoyInput>& plugin);

    // The selected plug-ins; throw Engine::error "No KeyInput assigned", "No MouseInput
    // assigned" or "No JoyInput assigned" when none is selected.
    IKeyInput* GetKeyInput() const;
    IMouseInput* GetMouseInput() const;
    IJoyInput* GetJoyInput() const;

private:
    mutable std::recursive_mutex m_lock;
    InputBaseParams m_params;
    Internal::PluginRegistry<IKeyInput> m_keyInputs;
    Internal::PluginRegistry<IMouseInput> m_mouseInputs;
    Internal::PluginRegistry<IJoyInput> m_joyInputs;
    const std::shared_ptr<IJoyInput> m_nullJoyInput;
    std::shared_ptr<IKeyInput> m_keyInput;
    std::shared_ptr<IMouseInput> m_mouseInput;
    std::shared_ptr<IJoyInput> m_joyInput;
};

} // namespace Engine
